/*
 * Replays a run recorded in a study's results to the batch outputs, as an EndedRun built from its
 * row, its file and, where given, its doses. The other functions take the same outputs through the
 * rest of their life: prepareOutputs before the first run is told, finishOutputs after the last.
 */
#include "run/recorded_run.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "base/fatal_error.h"

// Path, size and modification time on a line each, so that a file changed in size or time gets
// another key; an unknown time counts as -1.
std::string studyFileKey(const StudyFile& file) {
  return file.shown.path + '\n' + std::to_string(file.shown.size) + '\n' +
         std::to_string(file.shown.modifiedKnown ? file.shown.modified : -1);
}

void tellRecordedRun(const std::vector<std::unique_ptr<BatchOutput>>& outputs,
                     const StudyResults& results, std::size_t index, bool listFile,
                     RunsPicture* picture, const RecordedDoses* doses) {
  const StudyRun& run = results.runs[index];
  const SummaryRow& row = run.row;
  const std::string label = runLabel(row);
  std::optional<RunFailure> failure;
  if (row.status != "ok") failure = RunFailure{"", exitStatusOfKindText(row.status), row.status};
  const StudyFile* file = run.file ? &results.files[*run.file] : nullptr;
  std::optional<RunDistribution> described;
  CompletedRun named;
  const std::optional<DoseUnit> unit = redUnitOf(row.modelCode);
  // A distribution is rebuilt from the file's recorded description only for a run that succeeded,
  // under a model with a unit of its own and a file with means in that unit.
  if (!failure && file != nullptr && file->described && unit && !meansIn(*file, *unit).empty()) {
    described = distributionOf(*file, *unit, run);
    named.settings = label;
    named.particleName = row.particleFile;
    named.particlePath = studyFileKey(*file);
    named.unit = *unit;
    named.redList = run.reds.data();
    named.summary = row.figures->summary;
    named.stored = file->stored;
  }
  // Doses at hand fill the same fields again and add the columns, so this also serves a run
  // without a described file.
  const bool withDoses = !failure && doses != nullptr && doses->columns != nullptr && unit;
  if (withDoses) {
    named.settings = label;
    named.particleName = row.particleFile;
    named.particlePath = file != nullptr ? studyFileKey(*file) : row.particleFile;
    named.unit = *unit;
    named.redList = run.reds.data();
    named.summary = row.figures->summary;
    named.columns = *doses->columns;
    if (doses->times != nullptr) named.times = *doses->times;
    named.stored = doses->stored;
  }
  std::function<CompletedRun()> names;
  // The function refers to the local `named`, and EndedRun is given a pointer to the local
  // `described`, so both are good only until this call returns.
  if (described || withDoses) names = [&named] { return named; };
  EndedRun ended(label, row, failure, names, described ? &*described : nullptr,
                 doses != nullptr ? doses->threads : 1, picture);
  if (doses != nullptr) {
    ended.questions = doses->questions;
    ended.index = doses->index;
    ended.biasReference = doses->biasReference;
  }
  ended.particleKey = file != nullptr ? studyFileKey(*file) : row.particleFile;
  ended.warnings = run.warnings;
  if (listFile && file != nullptr && !failure) {
    ended.listedFile = &file->shown;
    ended.fileWarnings = file->warnings;
  }
  for (const auto& output : outputs) output->runEnded(ended);
}

void prepareOutputs(const std::vector<std::unique_ptr<BatchOutput>>& outputs) {
  // Every output is opened before the first is started, so an open that throws leaves none of them
  // started.
  for (const auto& output : outputs) output->open();
  for (const auto& output : outputs) output->start();
}

std::vector<RunFailure> finishOutputs(const std::vector<std::unique_ptr<BatchOutput>>& outputs,
                                      const FinishedBatch& batch) {
  std::vector<RunFailure> failures;
  // Each output is finished even when one before it failed; the failures are gathered in the order
  // of the outputs.
  for (const auto& output : outputs)
    if (auto failure = failureOf([&] { output->batchFinished(batch); }))
      failures.push_back(std::move(*failure));
  return failures;
}

bool anyDraws(const std::vector<std::unique_ptr<BatchOutput>>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const auto& output) { return output->drawsPicture(); });
}

bool anyNamesFiles(const std::vector<std::unique_ptr<BatchOutput>>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const auto& output) { return output->namesFiles(); });
}
