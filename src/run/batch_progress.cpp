/*
 * Keeps one progress line on the terminal and routes the batch's warnings past it. shown_ mirrors
 * the text now on the terminal, which lets draw skip an unchanged text and clear know how much to
 * blank. A start call must come before warnings or byte counts, which use the name it stores.
 */
#include "run/batch_progress.h"

#include "base/os.h"
#include "output/batch_lines.h"
#include "run/run_failure.h"

BatchProgress::BatchProgress(int32_t runs) : runs_(runs), showing_(os::isTerminal(2)) {}

void BatchProgress::startRun(int32_t run, const std::string& settings, const RunState& current) {
  run_ = run;
  settings_ = &settings;
  current_ = &current;
  size_ = -2;
}

void BatchProgress::startFile(int32_t run, const std::string& name) {
  run_ = run;
  settings_ = &name;
  current_ = nullptr;
  size_ = -1;
}

void BatchProgress::particleFileSize(int64_t size) { size_ = size; }

void BatchProgress::realizationClosed(int32_t /*realization*/, int32_t /*count*/, bool /*last*/) {}

void BatchProgress::warn(const Warning& warning) {
  clear();
  const std::string line = batchWarningLine(*settings_, warning);
  writeToStandardError(line);
  warnings_.push_back(line.substr(0, line.size() - 1));
}

void BatchProgress::particleBytesRead(int64_t bytes) {
  if (!showing_) return;
  // Asked at the first byte count, since at startRun the particle file is not open yet.
  if (size_ == -2 && current_ != nullptr) size_ = os::fileSize(current_->particleFd);
  draw(progressText(run_, runs_, *settings_, bytes, size_));
}

void BatchProgress::clear() {
  if (shown_.empty()) return;
  writeToStandardError("\r" + std::string(shown_.size(), ' ') + "\r");
  shown_.clear();
}

void BatchProgress::draw(const std::string& text) {
  if (text == shown_) return;
  // Blanks over the end of a longer line drawn before.
  std::string line = "\r" + text;
  // A text of 28 characters over one of 30 gets two blanks.
  if (shown_.size() > text.size()) line.append(shown_.size() - text.size(), ' ');
  writeToStandardError(line);
  shown_ = text;
}
