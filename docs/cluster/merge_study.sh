#!/usr/bin/env bash
# The job that makes one study of the results files of study_array.sh's
# tasks, once they have all ended. Submit it to run after the array:
#
#   array=$(sbatch --parsable --array=0-9 study_array.sh organisms.csv results/ cases/*.dpm)
#   sbatch --dependency=afterok:$array merge_study.sh results/ study
#
# It writes study-summary.csv, study-distribution.csv, study.svg,
# study.html and study.json (every run's results in one file) beside the
# prefix given; UVRED names the program (default: uvred on the PATH).
#SBATCH --job-name=uvred-merge
#SBATCH --output=uvred-merge-%j.out
set -euo pipefail

results=$1 prefix=$2
parts=("$results"/part-*.json)
"${UVRED:-uvred}" --merge -q --summary "$prefix-summary.csv" \
  --distribution "$prefix-distribution.csv" --plot "$prefix.svg" --report "$prefix.html" \
  --json "$prefix.json" "${parts[@]}"
