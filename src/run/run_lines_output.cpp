#include <memory>

#include "base/console.h"
#include "output/batch_lines.h"
#include "run/batch_outputs.h"

namespace {

class RunLinesOutput final : public BatchOutput {
 public:
  void runEnded(const EndedRun& run) override {
    const SummaryRow& row = run.row();
    writeToStandardOutput(run.completed() ? runLine(run.settings(), *row.figures, row.modelCode)
                                          : failedRunLine(run.settings(), run.failure()->kind));
  }
  void batchFinished(const FinishedBatch& /*batch*/) override {}
};

}  // namespace

std::unique_ptr<BatchOutput> runLinesOutput() { return std::make_unique<RunLinesOutput>(); }
