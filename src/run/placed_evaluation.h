// A run's realizations evaluated while its particle file is still read: a
// parallel read hands on each realization as soon as its doses are placed
// (placed_realizations.h), and this evaluates it there and then, on the
// reading's thread, by the very evaluateColumn that the run would call
// after the read, so that every result is the same bits whenever and
// wherever it is worked out. Nothing is shown or written here: the run
// takes the results in realization order once the read has ended well, and
// the first realization whose evaluation failed stops it where it would
// have stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_unit.h"
#include "dose/model_code.h"
#include "dose/realization_result.h"
#include "particles/dose_table.h"
#include "particles/placed_realizations.h"

class PlacedEvaluation final : public PlacedRealizations {
 public:
  PlacedEvaluation(const DoseTable& table, ModelCode modelCode, float a, float b, DoseUnit stored);
  PlacedEvaluation(const PlacedEvaluation&) = delete;
  PlacedEvaluation& operator=(const PlacedEvaluation&) = delete;
  ~PlacedEvaluation() = default;

  void realizationPlaced(int32_t realization, int32_t count, int32_t part) override;

  // Realization r's result, evaluated from `count` doses while the file was
  // read: true with it in `result`, or with what its evaluation raised in
  // `failure`; false where it was not evaluated so (or from another count),
  // and is to be evaluated now. Called once the read has ended.
  bool take(int32_t realization, int32_t count, RealizationResult& result,
            std::exception_ptr& failure) const;

 private:
  enum class Outcome : uint8_t { None, Evaluated, Failed };
  struct Slot {
    RealizationResult result;
    int32_t count = 0;
    Outcome outcome = Outcome::None;
  };
  static constexpr std::size_t chunkSize = 1024;
  struct Chunk {
    Slot slots[chunkSize];
  };

  const DoseTable& table_;
  const ModelCode modelCode_;
  const float a_;
  const float b_;
  const DoseUnit stored_;
  // Slots of realizations 1, 2, ... a chunk at a time, made as the
  // realizations come; each slot is written by the thread that evaluated
  // it, and read once the read has joined its threads.
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  // The first realization whose evaluation failed, and what it raised:
  // those after it are never shown, and are not evaluated.
  int32_t failedAt_ = 0;
  std::exception_ptr failure_;
};

// Several curves' evaluations of each realization while the file is read
// (a study's organisms on one particle file), each curve a part of its own
// (PlacedRealizations::parts), so that they run on several threads at once.
struct PlacedCurve {
  ModelCode modelCode = ModelCode::Quadratic;
  float a = 0.0f;
  float b = 0.0f;
};
class PlacedEvaluations final : public PlacedRealizations {
 public:
  PlacedEvaluations(const DoseTable& table, const std::vector<PlacedCurve>& curves,
                    DoseUnit stored);

  int32_t parts() const override { return static_cast<int32_t>(curves_.size()); }
  void realizationPlaced(int32_t realization, int32_t count, int32_t part) override;

  // The evaluations of curve `curve` (0 to parts - 1).
  const PlacedEvaluation& of(std::size_t curve) const { return *curves_[curve]; }

 private:
  std::vector<std::unique_ptr<PlacedEvaluation>> curves_;
};

// The results of realizations first + i from columns[i], i < count, as
// evaluateRealizations gives them (the index of the first that failed, its
// exception in `failure`, or count): those `placed` evaluated while the
// file was read taken as they were, the others evaluated now on up to
// `threads` threads, by `evaluate` where one is given.
std::size_t takeOrEvaluate(const PlacedEvaluation* placed, const DoseColumn* columns,
                           std::size_t count, int32_t first, ModelCode modelCode, float a, float b,
                           int threads, RealizationResult* results, std::exception_ptr& failure,
                           DoseUnit stored, const ColumnEvaluation& evaluate = {});
