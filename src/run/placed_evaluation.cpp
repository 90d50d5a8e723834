#include "run/placed_evaluation.h"

#include <limits>

PlacedEvaluation::PlacedEvaluation(const DoseTable& table, ModelCode modelCode, float a, float b,
                                   DoseUnit stored)
    : table_(table),
      modelCode_(modelCode),
      a_(a),
      b_(b),
      stored_(stored),
      failedAt_(std::numeric_limits<int32_t>::max()) {}

void PlacedEvaluation::realizationPlaced(int32_t realization, int32_t count) {
  if (realization < 1) return;
  const auto index = static_cast<std::size_t>(realization - 1);
  Slot* slot = nullptr;
  try {
    const std::lock_guard<std::mutex> hold(lock_);
    if (realization > failedAt_) return;
    const std::size_t chunk = index / chunkSize;
    if (chunks_.size() <= chunk) chunks_.resize(chunk + 1);
    if (!chunks_[chunk]) chunks_[chunk].reset(new Chunk());
    slot = &chunks_[chunk]->slots[index % chunkSize];
  } catch (...) {
    return;  // left to the run, which evaluates it after the read
  }
  slot->count = count;
  try {
    slot->result =
        evaluateColumn({dosesOf(table_, realization), count, weightsOf(table_, realization)},
                       realization, modelCode_, a_, b_, stored_);
    slot->outcome = Outcome::Evaluated;
  } catch (...) {
    slot->outcome = Outcome::Failed;
    const std::lock_guard<std::mutex> hold(lock_);
    if (realization < failedAt_) {
      failedAt_ = realization;
      failure_ = std::current_exception();
    }
  }
}

bool PlacedEvaluation::take(int32_t realization, int32_t count, RealizationResult& result,
                            std::exception_ptr& failure) const {
  const std::lock_guard<std::mutex> hold(lock_);
  if (realization < 1) return false;
  const auto index = static_cast<std::size_t>(realization - 1);
  const std::size_t chunk = index / chunkSize;
  if (chunk >= chunks_.size() || !chunks_[chunk]) return false;
  const Slot& slot = chunks_[chunk]->slots[index % chunkSize];
  if (slot.outcome == Outcome::None || slot.count != count) return false;
  if (slot.outcome == Outcome::Evaluated) {
    result = slot.result;
    return true;
  }
  // Only the first failure's exception is kept; a later one is raised again
  // by its evaluation, should it ever be reached.
  if (realization != failedAt_) return false;
  failure = failure_;
  return true;
}
