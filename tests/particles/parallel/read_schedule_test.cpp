// The schedule of a parallel read, stepped by hand: which task comes next,
// and above all when a realization is handed on for evaluation, which must
// be only once every range that holds its doses has been placed, whatever
// order the ranges' scans and places end in.
#include "particles/parallel/read_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RangeScan scan(int64_t records, std::vector<int64_t> closings, bool stopped = false) {
  RangeScan s;
  s.records = records;
  s.lines = records;
  s.closings = std::move(closings);
  s.endOffset = records;
  s.stopped = stopped;
  return s;
}

// A task as the tests name it: "scan 0", "place 1", "evaluate 2-3"
// (realizations 2 and 3), "evaluate 4 last 3" (the last realization, of 3
// doses), "evaluate 2 part 1" (of a realization handed on in parts).
std::string nameOf(const ReadTask& task) {
  switch (task.kind) {
    case ReadTaskKind::Scan: return "scan " + std::to_string(task.range);
    case ReadTaskKind::Place: return "place " + std::to_string(task.range);
    case ReadTaskKind::Evaluate: {
      std::string name = "evaluate " + std::to_string(task.first);
      if (task.end - task.first > 1) name += "-" + std::to_string(task.end - 1);
      if (task.lastCount >= 0) name += " last " + std::to_string(task.lastCount);
      if (task.part > 0) name += " part " + std::to_string(task.part);
      return name;
    }
    case ReadTaskKind::Wait: return "wait";
    case ReadTaskKind::Done: return "done";
  }
  return "";
}

// Takes every task ready, as free threads would, and names them in order,
// up to "wait" or "done".
std::string take(ReadSchedule& schedule, std::vector<ReadTask>& taken) {
  std::string names;
  for (;;) {
    const ReadTask task = schedule.next();
    names += (names.empty() ? "" : ", ") + nameOf(task);
    if (task.kind == ReadTaskKind::Wait || task.kind == ReadTaskKind::Done) return names;
    taken.push_back(task);
  }
}

// Takes every scan and ends them, then every place and ends them, in file
// order.
void scanAndPlaceEvery(ReadSchedule& schedule, std::size_t ranges) {
  std::vector<ReadTask> taken;
  take(schedule, taken);
  for (std::size_t range = 0; range < ranges; ++range) schedule.scanned(range);
  take(schedule, taken);
  for (std::size_t range = 0; range < ranges; ++range) schedule.placed(range);
}

// Four ranges: realization 1 opens in range 0 and closes in range 1 (13
// particles), realization 2 lies in range 1 alone (3), realization 3 runs
// from range 1 through range 2 to range 3 (16), and realization 4, which the
// file's end closes, lies in range 3 (3).
std::vector<RangeScan> fourRanges() {
  return {scan(10, {}), scan(10, {3, 6}), scan(10, {}), scan(5, {2})};
}

TEST(ReadSchedule, HandsARealizationOnOnceEveryRangeOfItsDosesIsPlaced) {
  const std::vector<RangeScan> scans = fourRanges();
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 1);
  std::vector<ReadTask> taken;
  EXPECT_EQ(take(schedule, taken), "scan 0, scan 1, scan 2, scan 3, wait");
  // The prefix waits for range 0; the places follow it in file order.
  EXPECT_FALSE(schedule.scanned(3));
  EXPECT_FALSE(schedule.scanned(1));
  EXPECT_EQ(take(schedule, taken), "wait");
  EXPECT_TRUE(schedule.scanned(0));
  EXPECT_EQ(take(schedule, taken), "place 0, place 1, wait");
  EXPECT_TRUE(schedule.scanned(2));
  EXPECT_EQ(take(schedule, taken), "place 2, place 3, wait");
  EXPECT_EQ(schedule.prefix().closedCounts, (std::vector<int32_t>{13, 3, 16}));
  // Placed out of order: each realization as soon as its last range is.
  schedule.placed(1);
  EXPECT_EQ(take(schedule, taken), "evaluate 2, wait");
  schedule.placed(3);
  EXPECT_EQ(take(schedule, taken), "evaluate 4 last 3, wait");
  schedule.placed(2);
  EXPECT_EQ(take(schedule, taken), "evaluate 3, wait");
  schedule.placed(0);
  EXPECT_EQ(take(schedule, taken), "evaluate 1, wait");
  for (int i = 0; i < 4; ++i) schedule.evaluated();
  EXPECT_EQ(take(schedule, taken), "done");
}

// Handed on in parts (a study's organisms), each realization is a task for
// each part, with the same realizations in every part's task even where
// the run grows between them, so that the file's last realization, ready
// only at the read's end, is evaluated on as many threads as there are
// parts.
TEST(ReadSchedule, HandsEachRealizationOnOnceForEachPart) {
  const std::vector<RangeScan> scans = fourRanges();
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 3);
  std::vector<ReadTask> taken;
  EXPECT_EQ(take(schedule, taken), "scan 0, scan 1, scan 2, scan 3, wait");
  for (std::size_t range = 0; range < scans.size(); ++range) schedule.scanned(range);
  EXPECT_EQ(take(schedule, taken), "place 0, place 1, place 2, place 3, wait");
  schedule.placed(1);
  EXPECT_EQ(nameOf(schedule.next()), "evaluate 2");
  // Realization 3 joins the run of realization 2, whose later parts still
  // take realization 2 alone; the last realization goes first.
  schedule.placed(2);
  schedule.placed(3);
  EXPECT_EQ(take(schedule, taken),
            "evaluate 4 last 3, evaluate 4 last 3 part 1, evaluate 4 last 3 part 2, "
            "evaluate 2 part 1, evaluate 2 part 2, evaluate 3, evaluate 3 part 1, "
            "evaluate 3 part 2, wait");
  schedule.placed(0);
  EXPECT_EQ(take(schedule, taken), "evaluate 1, evaluate 1 part 1, evaluate 1 part 2, wait");
  for (int i = 0; i < 12; ++i) schedule.evaluated();
  EXPECT_EQ(take(schedule, taken), "done");
}

// A place comes before an evaluation, and both before the next scan: they
// free the scan's doses and are what the end of the read waits for.
TEST(ReadSchedule, PlacesAndEvaluatesBeforeItScansFurther) {
  const std::vector<RangeScan> scans = {scan(10, {4, 8}), scan(10, {}), scan(10, {})};
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 1);
  EXPECT_EQ(schedule.next().kind, ReadTaskKind::Scan);
  schedule.scanned(0);
  const ReadTask place = schedule.next();
  EXPECT_EQ(place.kind, ReadTaskKind::Place);
  EXPECT_EQ(place.range, 0u);
  schedule.placed(0);
  std::vector<ReadTask> taken;
  EXPECT_EQ(take(schedule, taken), "evaluate 1-2, scan 1, scan 2, wait");
}

// A stopped range ends the prefix: no range after it is scanned, and the
// realization it leaves open goes on record by record, so it is not handed
// on.
TEST(ReadSchedule, AStoppedRangeEndsThePrefixAndKeepsItsOpenRealization) {
  const std::vector<RangeScan> scans = {scan(10, {4}), scan(3, {1}, true), scan(10, {})};
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 1);
  std::vector<ReadTask> taken;
  EXPECT_EQ(take(schedule, taken), "scan 0, scan 1, scan 2, wait");
  useful.noneAfter(1);
  schedule.scanned(2);
  schedule.scanned(1);
  schedule.scanned(0);
  EXPECT_EQ(take(schedule, taken), "place 0, place 1, wait");
  EXPECT_EQ(schedule.rangesInPrefix(), 2u);
  EXPECT_TRUE(schedule.prefix().stopped);
  schedule.placed(0);
  schedule.placed(1);
  EXPECT_EQ(take(schedule, taken), "evaluate 1-2, wait");
  schedule.evaluated();
  EXPECT_EQ(take(schedule, taken), "done");
  EXPECT_EQ(schedule.prefix().closedCounts, (std::vector<int32_t>{4, 7}));
}

// Realizations beyond the table's extents are left to the refusal that
// follows the read: neither one past the realization capacity nor one of
// more particles than a column holds is handed on.
TEST(ReadSchedule, HandsOnOnlyTheRealizationsTheTableHolds) {
  const std::vector<RangeScan> scans = fourRanges();
  struct Row {
    int32_t particleSlots;
    int32_t realizationSlots;
    const char* handedOn;
  };
  for (const Row& row : {Row{100, 10, "evaluate 4 last 3, evaluate 1-3, done"},
                         Row{15, 10, "evaluate 4 last 3, evaluate 1-2, done"},
                         Row{100, 2, "evaluate 1-2, done"}, Row{12, 3, "evaluate 2, done"}}) {
    SCOPED_TRACE(std::to_string(row.particleSlots) + " x " + std::to_string(row.realizationSlots));
    UsefulRanges useful{{scans.size()}};
    ReadSchedule schedule(scans, useful, 0, row.particleSlots, row.realizationSlots, 1);
    scanAndPlaceEvery(schedule, scans.size());
    std::string handedOn;
    ReadTask task;
    for (; (task = schedule.next()).kind == ReadTaskKind::Evaluate; schedule.evaluated())
      handedOn += nameOf(task) + ", ";
    EXPECT_EQ(handedOn + nameOf(task), row.handedOn);
  }
}

// Realizations come in tasks of evaluationTaskDoses doses or more, but for
// the last of a run; under count:N the prefix's closings are the schedule's.
TEST(ReadSchedule, EvaluatesSmallRealizationsSeveralAtATask) {
  const std::vector<RangeScan> scans = {scan(100000, {})};
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 1000, 1000, 200, 1);
  scanAndPlaceEvery(schedule, scans.size());
  std::vector<ReadTask> taken;
  // 100 realizations of 1000; the file's end closes the 100th.
  EXPECT_EQ(take(schedule, taken), "evaluate 100 last 1000, evaluate 1-66, evaluate 67-99, wait");
}

TEST(ReadSchedule, WithoutEvaluationOnlyScansAndPlaces) {
  const std::vector<RangeScan> scans = fourRanges();
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 0);
  scanAndPlaceEvery(schedule, scans.size());
  std::vector<ReadTask> taken;
  EXPECT_EQ(take(schedule, taken), "done");
}

// A failed report abandons the read: nothing more is given out, and the
// schedule is done once the tasks that run have ended.
TEST(ReadSchedule, AbandonedGivesNoMoreTasksAndEndsWithThoseThatRun) {
  const std::vector<RangeScan> scans = fourRanges();
  UsefulRanges useful{{scans.size()}};
  ReadSchedule schedule(scans, useful, 0, 100, 10, 1);
  std::vector<ReadTask> taken;
  EXPECT_EQ(schedule.next().kind, ReadTaskKind::Scan);
  EXPECT_EQ(schedule.next().kind, ReadTaskKind::Scan);
  schedule.scanned(0);
  schedule.abandon();
  EXPECT_EQ(take(schedule, taken), "wait");
  schedule.scanned(1);
  EXPECT_EQ(take(schedule, taken), "done");
  EXPECT_EQ(schedule.rangesInPrefix(), 1u);
}

}  // namespace
