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

void keepRunDoses(StudyFile& file, const RunDoses& doses) {
  if (!file.described) {
    file.described = true;
    file.weighted = doses.weighted;
    file.weight = doses.weight;
    file.rows = doses.rows;
  }
  if (!file.histogram && doses.histogram) file.histogram = doses.histogram;
  std::vector<double>& means = meansIn(file, doses.unit);
  if (!means.empty()) return;
  for (const DoseDistribution& row : doses.rows) means.push_back(row.mean);
}

RunDoses runDosesOf(const StudyFile& file, DoseUnit unit) {
  RunDoses doses;
  doses.unit = unit;
  doses.stored = file.stored;
  doses.weighted = file.weighted;
  doses.weight = file.weight;
  doses.rows = file.rows;
  const std::vector<double>& means = meansIn(file, unit);
  for (std::size_t i = 0; i < doses.rows.size() && i < means.size(); ++i)
    doses.rows[i].mean = means[i];
  doses.histogram = file.histogram;
  return doses;
}
