#!/usr/bin/env bash
# One task of a Slurm job array of a uvred study: the task's share of the
# particle files, every organism on each, written to its own results file.
# Copy it beside your organisms table and submit it as
#
#   sbatch --array=0-9 study_array.sh organisms.csv results/ cases/*.dpm
#
# with as many tasks as you want nodes busy; the files are shared out in
# order, task 0 taking the first ones, so that merging the results files in
# the order of their names (merge_study.sh) gives the runs in the order of
# one batch over all the files. Options for the reading (--dose, --split,
# --weight, --dose-unit) go in UVRED_OPTIONS; UVRED names the program
# (default: uvred on the PATH).
#SBATCH --job-name=uvred-study
#SBATCH --output=uvred-study-%A_%a.out
set -euo pipefail

organisms=$1 results=$2
shift 2
files=("$@")
tasks=${SLURM_ARRAY_TASK_COUNT:?submit this script with sbatch --array}
task=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))

# A contiguous share: ceil(files / tasks) a task, the last ones fewer.
per=$(((${#files[@]} + tasks - 1) / tasks))
mine=("${files[@]:$((task * per)):per}")
mkdir -p "$results"
if [ ${#mine[@]} -eq 0 ]; then
  echo "task $task: no particle file left for it"
  exit 0
fi
# shellcheck disable=SC2086
"${UVRED:-uvred}" -q ${UVRED_OPTIONS:-} --organisms "$organisms" \
  --json "$results/part-$(printf '%05d' "$task").json" "${mine[@]}"
