/*
 * Evaluates realizations on the reading's threads as they are placed, and hands the results to the
 * run afterwards. Each result goes into a slot found from the realization's number; one mutex
 * guards the finding of slots and the record of the earliest failure, while the evaluations
 * themselves run outside it. Once the read has ended, takeOrEvaluate collects the slots in order
 * and has whatever is left evaluated then.
 */
#include "run/placed_evaluation.h"

#include <algorithm>
#include <limits>

// failedAt_ starts at the largest int32_t, so that until something fails the test in
// realizationPlaced lets every realization through.
PlacedEvaluation::PlacedEvaluation(const DoseTable& table, ModelCode modelCode, float a, float b,
                                   DoseUnit stored)
    : table_(table),
      modelCode_(modelCode),
      a_(a),
      b_(b),
      stored_(stored),
      failedAt_(std::numeric_limits<int32_t>::max()) {}

void PlacedEvaluation::realizationPlaced(int32_t realization, int32_t count, int32_t) {
  if (realization < 1) return;
  const auto index = static_cast<std::size_t>(realization - 1);
  Slot* slot = nullptr;
  try {
    const std::lock_guard<std::mutex> hold(lock_);
    if (realization > failedAt_) return;
    const std::size_t chunk = index / chunkSize;
    // Growing the vector moves only the pointers to the chunks, so a slot that another thread is
    // filling stays where it is and needs no lock. Realization 1025 has index 1024 and takes slot
    // 0 of chunk 1.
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
    // Threads can fail out of order and the lowest number wins: if 7 fails before 5, failedAt_
    // goes from 7 to 5 and the exception of 7 is dropped.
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

PlacedEvaluations::PlacedEvaluations(const DoseTable& table, const std::vector<PlacedCurve>& curves,
                                     DoseUnit stored) {
  for (const PlacedCurve& curve : curves)
    curves_.push_back(
        std::make_unique<PlacedEvaluation>(table, curve.modelCode, curve.a, curve.b, stored));
}

void PlacedEvaluations::realizationPlaced(int32_t realization, int32_t count, int32_t part) {
  if (part >= 0 && static_cast<std::size_t>(part) < curves_.size())
    curves_[static_cast<std::size_t>(part)]->realizationPlaced(realization, count, 0);
}

std::size_t takeOrEvaluate(const PlacedEvaluation* placed, const DoseColumn* columns,
                           std::size_t count, int32_t first, ModelCode modelCode, float a, float b,
                           int threads, RealizationResult* results, std::exception_ptr& failure,
                           DoseUnit stored, const ColumnEvaluation& evaluate) {
  // The realizations the read left, before the first it saw fail.
  std::size_t failedEarly = count;
  // from and to enclose the indexes not taken. With count 6, indexes 1 and 3 not taken and 5
  // failed, they end as 1 and 4, and index 2 lies between them although it was taken.
  std::size_t from = count;
  std::size_t to = 0;
  for (std::size_t i = 0; i < count && placed != nullptr; ++i) {
    std::exception_ptr early;
    if (!placed->take(first + static_cast<int32_t>(i), columns[i].count, results[i], early)) {
      from = std::min(from, i);
      to = i + 1;
    } else if (early) {
      failedEarly = i;
      failure = early;
      break;
    }
  }
  if (placed == nullptr) {
    from = 0;
    to = count;
  }
  if (from >= to) return failedEarly;
  ColumnEvaluation some = evaluate;
  // Looks each realization of the range up again, so that one already taken is copied and not
  // evaluated twice.
  if (placed != nullptr && !some) {
    some = [&](const DoseColumn& column, int32_t realization) {
      RealizationResult result;
      std::exception_ptr early;
      if (!placed->take(realization, column.count, result, early))
        return evaluateColumn(column, realization, modelCode, a, b, stored);
      if (early) std::rethrow_exception(early);
      return result;
    };
  }
  std::exception_ptr late;
  const std::size_t failedLate =
      from + evaluateRealizations(columns + from, to - from, first + static_cast<int32_t>(from),
                                  modelCode, a, b, threads, results + from, late, stored, some);
  // Without a failure evaluateRealizations returns the length of the range, which makes failedLate
  // equal to `to`; anything smaller is a failure that comes before the early one and replaces it.
  if (failedLate < to && failedLate < failedEarly) {
    failure = late;
    return failedLate;
  }
  return failedEarly;
}
