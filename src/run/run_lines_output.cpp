/*
 * Prints the outcome of a batch's runs as they end: a failed run gives a line with its settings
 * and failure kind, a completed one a line with its figures and model code. runLinesOutput hands
 * the object out as a BatchOutput, since the class itself has no name outside.
 */
#include <memory>
#include <string>

#include "base/console.h"
#include "output/batch_lines.h"
#include "output/convergence_table.h"
#include "run/batch_outputs.h"

namespace {

// One line per run, in one write; with the convergence, a second line saying
// the particles it needs.
class RunLinesOutput final : public BatchOutput {
 public:
  explicit RunLinesOutput(bool convergence) : convergence_(convergence) {}

  bool writesStandardOutput() const override { return true; }
  void runEnded(const EndedRun& run) override {
    const SummaryRow& row = run.row();
    // A failed run leaves here, before its row's figures are dereferenced below.
    if (!run.completed()) {
      writeToStandardOutput(failedRunLine(run.settings(), run.failure()->kind));
      return;
    }
    std::string lines = runLine(run.settings(), *row.figures, row.modelCode);
    if (convergence_)
      lines +=
          particlesNeededSentence(run.settings(), run.convergence().convergence, PlusMinus::Ascii) +
          "\n";
    writeToStandardOutput(lines);
  }
  void batchFinished(const FinishedBatch& /*batch*/) override {}

 private:
  bool convergence_;
};

}  // namespace

std::unique_ptr<BatchOutput> runLinesOutput(bool convergence) {
  return std::make_unique<RunLinesOutput>(convergence);
}
