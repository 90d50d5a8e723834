// A run kept as a record (study_results.h) told to a batch's outputs
// (batch_output.h) as any ended run is: a study's organism on the file it
// has just read, described once for all its organisms, or a run that a
// merge has read back from a results file. The outputs cannot tell it from
// a settings file's run, so a merge writes the bytes of the batch that
// made its records.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dose/dose_columns.h"
#include "dose/dose_unit.h"
#include "run/batch_output.h"
#include "run/command_line.h"
#include "run/study_results.h"

// The key that tells a recorded run's particle files apart in the picture
// and on the page: its full path, size and time of last write, so that two
// machines' files of one path stay two files.
std::string studyFileKey(const StudyFile& file);

// The doses of a study's run, where its file has just been read, for the
// questions after the RED (EndedRun's questions): the file's columns, its
// place among all the study's runs and that of its bias's reference.
struct RecordedDoses {
  const std::vector<DoseColumn>* columns = nullptr;
  const std::vector<DoseColumn>* times = nullptr;  // with a time column
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;
  const BatchOptions* questions = nullptr;
  std::size_t index = 0;
  std::optional<std::size_t> biasReference;
  int threads = 1;
};

// Tells each output that results.runs[run] ended; with `listFile`, it is
// the first run to complete on its file, which the outputs that list files
// then list; with `doses`, its doses are there to be asked. Raises what the
// outputs raise (which ends the batch).
void tellRecordedRun(const std::vector<std::unique_ptr<BatchOutput>>& outputs,
                     const StudyResults& results, std::size_t run, bool listFile,
                     RunsPicture* picture, const RecordedDoses* doses = nullptr);

// Opens every output before any is started (emptied), as a batch does.
void prepareOutputs(const std::vector<std::unique_ptr<BatchOutput>>& outputs);

// Finishes each output, even when another fails: the failures, in order.
std::vector<RunFailure> finishOutputs(const std::vector<std::unique_ptr<BatchOutput>>& outputs,
                                      const FinishedBatch& batch);

// Whether any of the outputs draws the picture, or lists the particle
// files with their hashes.
bool anyDraws(const std::vector<std::unique_ptr<BatchOutput>>& outputs);
bool anyNamesFiles(const std::vector<std::unique_ptr<BatchOutput>>& outputs);
