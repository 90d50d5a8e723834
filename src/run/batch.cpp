#include "run/batch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "input/realization_progress.h"
#include "output/batch_lines.h"
#include "output/run_figures.h"
#include "output/summary_table.h"
#include "run/run_failure.h"
#include "run/settings_run.h"

namespace {

// Standard error is where a batch reports; if writing there fails there is
// nowhere left to say so, and the exit status still tells.
void writeToStandardError(const std::string& text) {
  (void)os::writeAll(2, text.data(), text.size());
}

// A realization under a tenth of the median count is no realization of a
// steady sample but a sign that the reference position recurs inside one.
// The median of an even number of counts is the mean of the two middle
// ones; the comparison is made in integers on twice the median. At most
// this many realizations are named, then how many more there are.
constexpr int namedSuspiciousRealizations = 5;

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

// What a batch run shows while its particle file is read: on a terminal, a
// progress line on standard error, overwritten in place and cleared before
// anything else is written; and, once the file is read, the warning of a
// suspicious split. The reader reports its byte count once per block it
// reads, so the line is redrawn at most once a block and only when its text
// changes.
class BatchProgress final : public RealizationProgress {
 public:
  explicit BatchProgress(int32_t runs) : runs_(runs), showing_(os::isTerminal(2)) {}

  void startRun(int32_t run, const std::string& settings, const SettingsRun& current) {
    run_ = run;
    settings_ = &settings;
    current_ = &current;
    size_ = -2;
    counts_.clear();
  }

  void realizationClosed(int32_t, int32_t count, bool last) override {
    counts_.push_back(count);
    if (!last) return;
    if (const std::string warnings = suspiciousSplitWarnings(*settings_, counts_);
        !warnings.empty()) {
      clear();
      writeToStandardError(warnings);
    }
  }

  void particleBytesRead(int64_t bytes) override {
    if (!showing_) return;
    if (size_ == -2) size_ = os::fileSize(current_->particleFd);
    draw(progressText(run_, runs_, *settings_, bytes, size_));
  }

  void clear() {
    if (shown_.empty()) return;
    writeToStandardError("\r" + std::string(shown_.size(), ' ') + "\r");
    shown_.clear();
  }

 private:
  void draw(const std::string& text) {
    if (text == shown_) return;
    std::string line = "\r" + text;
    if (shown_.size() > text.size()) line.append(shown_.size() - text.size(), ' ');
    writeToStandardError(line);
    shown_ = text;
  }

  int32_t runs_;
  bool showing_;
  int32_t run_ = 0;
  const std::string* settings_ = nullptr;
  const SettingsRun* current_ = nullptr;
  int64_t size_ = -2;  // -2 not asked yet, -1 unknown
  std::vector<int32_t> counts_;
  std::string shown_;  // the text on the terminal, "" when cleared
};

RunFigures figuresOf(const SettingsRun& run) {
  const DoseTable& table = run.tables.doseTable;
  RunFigures figures;
  figures.realizations = table.realizations;
  figures.minParticles = countOf(table, 1);
  figures.maxParticles = countOf(table, 1);
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const int32_t count = countOf(table, r);
    figures.particles += count;
    figures.minParticles = std::min(figures.minParticles, count);
    figures.maxParticles = std::max(figures.maxParticles, count);
  }
  figures.firstRed = run.tables.redList[0];
  figures.summary = run.summary;
  return figures;
}

SummaryRow rowOf(const std::string& settings, const SettingsRun& run,
                 const std::optional<RunFailure>& failure) {
  SummaryRow row;
  row.settings = settings;
  row.settingsRead = run.settingsRead;
  if (run.settingsRead) {
    row.particleFile = trimmedName(run.settings.particleFileName);
    row.reportFile = trimmedName(run.settings.reportFileName);
    row.modelCode = run.settings.modelCode;
    row.coefficientA = run.settings.coefficientA;
    row.coefficientB = run.settings.coefficientB;
  }
  if (!failure) row.figures = figuresOf(run);
  row.status = failure ? failure->kind : "ok";
  return row;
}

// A table named like one of the settings files would destroy it when it is
// emptied: each settings file that opens is compared with it first.
void refuseSettingsFileAsTable(const SummaryTable& table, const BatchOptions& options) {
  if (table.standardOutput) return;
  for (const std::string& settings : options.settingsFiles) {
    const int fd = os::openForReading(settings);
    if (fd < 0) continue;
    const bool same = os::sameFile(fd, table.fd);
    (void)os::closeFile(fd);  // only read: a failed close loses nothing
    if (same)
      throw FatalError{FailureKind::CannotOpen, table.path,
                       "it is the settings file " + settings};
  }
}

void writeToStandardOutput(const std::string& text) {
  if (int error = os::writeAll(1, text.data(), text.size()); error < 0)
    throw FatalError{FailureKind::WriteFailure, "standard output", os::errorText(-error)};
}

}  // namespace

int runBatch(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };

  SummaryTable table;
  const bool tabled = !options.summary.empty();
  if (tabled) {
    if (const auto failure = failureOf([&] {
          table = openSummaryTable(options.summary);
          refuseSettingsFileAsTable(table, options);
          startSummaryTable(table);
        })) {
      failed(*failure);
      return status;
    }
  }
  const bool runLines = !options.quiet && !table.standardOutput;
  std::vector<std::pair<int, std::string>> notReports;
  if (tabled && !table.standardOutput) notReports.emplace_back(table.fd, "it is the summary table");

  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  for (int32_t i = 0; i < runs; ++i) {
    const std::string& settings = options.settingsFiles[static_cast<std::size_t>(i)];
    SettingsRun run;
    progress.startRun(i + 1, settings, run);
    std::optional<RunFailure> failure =
        failureOf([&] { runSettingsFile(settings, RunFace{progress, nullptr, true, notReports}, run); });
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    progress.clear();
    if (failure) failed(*failure);
    if (closing) {
      failed(*closing);
      if (!failure) failure = closing;
    }
    if (const auto outputFailure = failureOf([&] {
          if (tabled) writeSummaryRow(table, rowOf(settings, run, failure));
          if (runLines)
            writeToStandardOutput(failure ? failedRunLine(settings, failure->kind)
                                          : runLine(settings, figuresOf(run), run.settings.modelCode));
        })) {
      failed(*outputFailure);
      return status;
    }
  }
  if (const auto failure = failureOf([&] { closeSummaryTable(table); })) failed(*failure);
  return status;
}
