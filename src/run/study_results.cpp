/*
 * Keeps one distribution per particle file for all its runs and rebuilds a single run's view on
 * request. keepDistribution stores the rows once and the means once per unit; distributionOf then
 * joins them with the run's own REDs.
 */
#include "run/study_results.h"

bool studyColumns(const StudyResults& results) {
  for (const StudyRun& run : results.runs)
    if (!run.row.organism.empty()) return true;
  for (const StudyFile& file : results.files)
    if (file.stored != DoseUnit::JoulePerSquareMetre) return true;
  return false;
}

std::string runLabel(const SummaryRow& row) {
  if (row.organism.empty()) return row.settings;
  return row.organism + " on " + row.particleFile;
}

std::vector<double>& meansIn(StudyFile& file, DoseUnit unit) {
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? file.meansMilli : file.meansJoule;
}

const std::vector<double>& meansIn(const StudyFile& file, DoseUnit unit) {
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? file.meansMilli : file.meansJoule;
}

void keepDistribution(StudyFile& file, const RunDistribution& distribution) {
  if (!file.described) {
    file.described = true;
    file.weighted = distribution.weighted;
    file.weight = distribution.weight;
    file.rows = distribution.rows;
  }
  // Tested apart from `described`, so a later run can still supply a histogram the first one
  // lacked.
  if (!file.histogram && distribution.histogram) file.histogram = distribution.histogram;
  std::vector<double>& means = meansIn(file, distribution.unit);
  if (!means.empty()) return;
  for (const DoseDistribution& row : distribution.rows) means.push_back(row.mean);
}

RunDistribution distributionOf(const StudyFile& file, DoseUnit unit, const StudyRun& run) {
  RunDistribution distribution;
  distribution.unit = unit;
  distribution.stored = file.stored;
  distribution.weighted = file.weighted;
  distribution.weight = file.weight;
  distribution.rows = file.rows;
  const std::vector<double>& means = meansIn(file, unit);
  // The stored rows carry the first describing run's means, so they are replaced with those of
  // `unit`; if none are held, the old means stay.
  for (std::size_t i = 0; i < distribution.rows.size() && i < means.size(); ++i)
    distribution.rows[i].mean = means[i];
  distribution.histogram = file.histogram;
  distribution.reds = run.reds;
  // Needs a completed run with at least one RED. The last entry pairs with the all-particles row:
  // without a summary, REDs {12.5} become {12.5, 12.5}.
  const std::optional<RunSummary>& summary = run.row.figures->summary;
  distribution.reds.push_back(summary ? summary->meanRed : run.reds.at(0));
  return distribution;
}
