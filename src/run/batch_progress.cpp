#include "run/batch_progress.h"

#include <algorithm>

#include "base/os.h"
#include "output/batch_lines.h"
#include "run/run_failure.h"

namespace {

// A realization under a tenth of the largest one's particles is no
// realization of a steady sample but a sign that the split's reference
// recurs inside one. The largest, not the median: a file split into many
// fragments has a fragment for its median.
constexpr int namedSuspiciousRealizations = 5;

}  // namespace

std::string suspiciousSplitWarnings(const std::string& settings,
                                    const std::vector<int32_t>& counts) {
  const std::size_t n = counts.size();
  if (n < 2) return "";
  const int32_t largest = *std::max_element(counts.begin(), counts.end());
  std::string warnings;
  int64_t suspicious = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (10 * int64_t{counts[r]} >= largest) continue;
    if (++suspicious <= namedSuspiciousRealizations)
      warnings += splitWarningLine(settings, static_cast<int32_t>(r + 1), counts[r], largest);
  }
  if (suspicious > namedSuspiciousRealizations)
    warnings += moreSplitWarningsLine(settings, suspicious - namedSuspiciousRealizations, largest);
  return warnings;
}

BatchProgress::BatchProgress(int32_t runs) : runs_(runs), showing_(os::isTerminal(2)) {}

void BatchProgress::startRun(int32_t run, const std::string& settings, const RunState& current) {
  run_ = run;
  settings_ = &settings;
  current_ = &current;
  size_ = -2;
  counts_.clear();
}

void BatchProgress::realizationClosed(int32_t /*realization*/, int32_t count, bool last) {
  counts_.push_back(count);
  if (!last) return;
  if (const std::string warnings = suspiciousSplitWarnings(*settings_, counts_);
      !warnings.empty()) {
    clear();
    writeToStandardError(warnings);
    for (std::size_t at = 0; at < warnings.size();) {
      const std::size_t end = std::min(warnings.find('\n', at), warnings.size());
      warnings_.push_back(warnings.substr(at, end - at));
      at = end + 1;
    }
  }
}

void BatchProgress::particleBytesRead(int64_t bytes) {
  if (!showing_) return;
  if (size_ == -2) size_ = os::fileSize(current_->particleFd);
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
  if (shown_.size() > text.size()) line.append(shown_.size() - text.size(), ' ');
  writeToStandardError(line);
  shown_ = text;
}
