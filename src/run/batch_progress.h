// What a batch run shows while its particle file is read, and a study
// while each of its particle files is. On a terminal, a progress line on
// standard error ("[2/5] ms2.txt  312 of 1024 MB (30%)", or the particle
// file's name and its place among the study's files),
// overwritten in place and cleared before anything else is written; never
// on a file or a pipe. The reader reports its byte count at most once per
// block it reads on one thread (about once per MB), and once per range read
// whole on several, so the line is redrawn no more often, and only when its
// text changes: the reading loop pays nothing for it. The run's warnings
// go to standard error through it too, the line cleared first, and are
// kept for the report page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/warning.h"
#include "particles/realization_progress.h"
#include "run/settings_file_run.h"

class BatchProgress final : public RealizationProgress {
 public:
  explicit BatchProgress(int32_t runs);

  // Run `run` (from 1) of the settings file, whose particle file `current`
  // will open; both must live until the next startRun.
  void startRun(int32_t run, const std::string& settings, const RunState& current);
  // File `run` (from 1) of a study, shown by its name as given, which must
  // live until the next start; its reader tells its size.
  void startFile(int32_t run, const std::string& name);

  void realizationClosed(int32_t realization, int32_t count, bool last) override;
  void particleBytesRead(int64_t bytes) override;
  void particleFileSize(int64_t size) override;

  // Takes the progress line off the terminal, if it is there.
  void clear();

  // Writes the current run's warning to standard error and keeps it.
  void warn(const Warning& warning);

  // Every warning line written so far, without its line end.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  void draw(const std::string& text);

  int32_t runs_;
  bool showing_;  // standard error is a terminal
  int32_t run_ = 0;
  const std::string* settings_ = nullptr;
  const RunState* current_ = nullptr;
  int64_t size_ = -2;  // of the particle file: -2 not asked yet, -1 unknown
  std::string shown_;  // the text on the terminal, "" when cleared
  std::vector<std::string> warnings_;
};
