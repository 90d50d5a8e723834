#include "run/batch_progress.h"

#include <algorithm>

#include "base/os.h"
#include "output/batch_lines.h"
#include "run/run_failure.h"

namespace {

// A realization under a tenth of the median count is no realization of a
// steady sample but a sign that the reference position recurs inside one.
// The comparison is made in integers, on twice the median.
constexpr int namedSuspiciousRealizations = 5;

}  // namespace

std::string suspiciousSplitWarnings(const std::string& settings,
                                    const std::vector<int32_t>& counts) {
  std::vector<int32_t> sorted = counts;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  if (n < 2) return "";
  const int64_t twiceMedian = n % 2 == 1 ? 2 * int64_t{sorted[n / 2]}
                                         : int64_t{sorted[n / 2 - 1]} + sorted[n / 2];
  const double median = static_cast<double>(twiceMedian) / 2.0;
  std::string warnings;
  int64_t suspicious = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (20 * int64_t{counts[r]} >= twiceMedian) continue;
    if (++suspicious <= namedSuspiciousRealizations)
      warnings += splitWarningLine(settings, static_cast<int32_t>(r + 1), counts[r], median);
  }
  if (suspicious > namedSuspiciousRealizations)
    warnings += moreSplitWarningsLine(settings, suspicious - namedSuspiciousRealizations, median);
  return warnings;
}

BatchProgress::BatchProgress(int32_t runs) : runs_(runs), showing_(os::isTerminal(2)) {}

void BatchProgress::startRun(int32_t run, const std::string& settings,
                             const SettingsFileRun& current) {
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
