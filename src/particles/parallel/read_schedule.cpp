// A realization's doses come from a run of ranges: the one whose record
// closed the realization before it (that record stands in its slot 1), up
// to the one of its own closing record. Range m holds doses of the
// realizations from the one open at its start to the one open at its end,
// closedBefore + 1 to closedAfter + 1, and of no other. So each placed
// range counts one for each of those, and a realization is ready once the
// count reaches its ranges, which the prefix tells as soon as it has passed
// its closing record; a range is placed only after the prefix has passed
// it, so whichever of its ranges is placed last finds that known.
#include "particles/parallel/read_schedule.h"

#include <algorithm>

ReadSchedule::ReadSchedule(const std::vector<RangeScan>& scans, const UsefulRanges& useful,
                           int32_t closeEvery, int32_t particleSlots, int32_t realizationSlots,
                           int32_t evaluationParts)
    : scans_(scans),
      useful_(useful),
      particleSlots_(particleSlots),
      realizationSlots_(realizationSlots),
      parts_(evaluationParts),
      scanned_(scans.size(), 0) {
  prefix_.closeEvery = closeEvery;
  closedBefore_.reserve(scans.size());
  closedAfter_.reserve(scans.size());
  rangesOf_.push_back(0);
  placedOf_.push_back(0);
}

ReadTask ReadSchedule::next() {
  ReadTask task;
  if (!places_.empty()) {
    task.kind = ReadTaskKind::Place;
    task.range = places_.front();
    places_.pop_front();
  } else if (lastReady_ > 0) {
    task.kind = ReadTaskKind::Evaluate;
    task.first = lastReady_;
    task.end = lastReady_ + 1;
    task.lastCount = countOf(lastReady_);
    task.part = lastPart_;
    if (++lastPart_ == parts_) {
      lastReady_ = 0;
      lastPart_ = 0;
    }
  } else if (!evaluations_.empty()) {
    Run& run = evaluations_.front();
    task.kind = ReadTaskKind::Evaluate;
    task.first = run.first;
    if (runPart_ == 0) {
      // The run may grow before its last part is handed on: every part
      // takes the realizations the first took.
      int64_t doses = 0;
      runEnd_ = run.first;
      while (runEnd_ < run.end && doses < evaluationTaskDoses) doses += countOf(runEnd_++);
    }
    task.end = runEnd_;
    task.part = runPart_;
    if (++runPart_ == parts_) {
      runPart_ = 0;
      run.first = runEnd_;
      if (run.first == run.end) evaluations_.pop_front();
    }
  } else if (!abandoned_ && nextScan_ < scans_.size() && useful_.of(nextScan_)) {
    task.kind = ReadTaskKind::Scan;
    task.range = nextScan_++;
  } else {
    task.kind = running_ > 0 ? ReadTaskKind::Wait : ReadTaskKind::Done;
    return task;
  }
  ++running_;
  return task;
}

bool ReadSchedule::scanned(std::size_t range) {
  --running_;
  scanned_[range] = 1;
  bool grew = false;
  for (std::size_t next = rangesInPrefix();
       !abandoned_ && !prefix_.stopped && next < scans_.size() && scanned_[next] != 0; ++next) {
    const auto before = static_cast<int32_t>(prefix_.closedCounts.size());
    extendPrefix(prefix_, scans_[next]);
    const auto after = static_cast<int32_t>(prefix_.closedCounts.size());
    closedBefore_.push_back(before);
    closedAfter_.push_back(after);
    rangesOf_.resize(static_cast<std::size_t>(after) + 1, 0);
    placedOf_.resize(static_cast<std::size_t>(after) + 1, 0);
    for (int32_t r = before + 1; r <= after; ++r) {
      const std::size_t from = r == before + 1 ? openSince_ : next;
      rangesOf_[static_cast<std::size_t>(r - 1)] = static_cast<int32_t>(next - from + 1);
    }
    if (after > before) openSince_ = next;
    if (!prefix_.stopped && next + 1 == scans_.size()) {
      complete_ = true;
      rangesOf_[static_cast<std::size_t>(after)] = static_cast<int32_t>(next - openSince_ + 1);
    }
    places_.push_back(next);
    grew = true;
  }
  return grew;
}

void ReadSchedule::placed(std::size_t range) {
  --running_;
  if (abandoned_) return;
  for (int32_t r = closedBefore_[range] + 1; r <= closedAfter_[range] + 1; ++r) placedIn(r);
}

void ReadSchedule::evaluated() { --running_; }

void ReadSchedule::abandon() {
  abandoned_ = true;
  places_.clear();
  evaluations_.clear();
  runPart_ = 0;
  lastReady_ = 0;
  lastPart_ = 0;
}

void ReadSchedule::placedIn(int32_t realization) {
  const auto index = static_cast<std::size_t>(realization - 1);
  if (++placedOf_[index] == rangesOf_[index]) release(realization);
}

void ReadSchedule::release(int32_t realization) {
  if (parts_ == 0 || realization > realizationSlots_ || countOf(realization) > particleSlots_)
    return;
  if (static_cast<std::size_t>(realization) > prefix_.closedCounts.size()) {
    lastReady_ = realization;
  } else if (!evaluations_.empty() && evaluations_.back().end == realization) {
    ++evaluations_.back().end;
  } else {
    evaluations_.push_back({realization, realization + 1});
  }
}

int32_t ReadSchedule::countOf(int32_t realization) const {
  const auto index = static_cast<std::size_t>(realization - 1);
  return index < prefix_.closedCounts.size() ? prefix_.closedCounts[index] : prefix_.slot - 1;
}
