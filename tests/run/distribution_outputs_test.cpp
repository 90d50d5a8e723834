/*
 * Hands finished runs, built from literal doses and REDs, to takeCompletedRun and checks what
 * comes of them: the table rows it returns and the picture data it gathers in DistributionOutputs.
 * The switches `table` and `picture` choose which of the two is made. The outputs live on from run
 * to run, which is how later runs find the histogram of a particle file already taken. A run only
 * points at its doses and REDs, so each test keeps them in named variables until the checks are
 * done.
 */
#include "run/distribution_outputs.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// A DoseTable over columns given in full, each realization's doses in order.
struct OwnedTable {
  // The table points into these two vectors. A copy of the struct would still point into the
  // original's, so it is built in place and passed by reference.
  std::vector<float> doses;
  std::vector<int32_t> counts;
  DoseTable table;

  explicit OwnedTable(const std::vector<std::vector<float>>& columns) {
    // At least one slot, even when every column is empty.
    std::size_t slots = 1;
    for (const auto& column : columns) slots = std::max(slots, column.size());
    doses.assign(slots * columns.size(), -1.0f);  // unfilled slots must never be read
    for (std::size_t r = 0; r < columns.size(); ++r) {
      // Each realization starts at a multiple of the longest column: {300, 100, 200} and {50} are
      // stored as 300 100 200 50 -1 -1, with counts 3 and 1.
      std::copy(columns[r].begin(), columns[r].end(),
                doses.begin() + static_cast<std::ptrdiff_t>(r * slots));
      counts.push_back(static_cast<int32_t>(columns[r].size()));
    }
    table.particleSlots = static_cast<int32_t>(slots);
    table.realizationSlots = static_cast<int32_t>(columns.size());
    // The pointers are taken only after both vectors have their final size, since growing one can
    // move its buffer.
    table.doses = doses.data();
    table.counts = counts.data();
    table.realizations = static_cast<int32_t>(columns.size());
  }
};

// Keeps pointers to `table` and `reds`, so both must outlive the run; the summary is worked out
// from the same REDs and agrees with them.
CompletedRun completed(const std::string& settings, const std::string& particles, int32_t model,
                       const OwnedTable& table, const std::vector<float>& reds) {
  CompletedRun run;
  run.settings = settings;
  run.particleName = particles;
  run.particlePath = "/data/" + particles;
  run.modelCode = ModelCode{model};
  run.table = &table.table;
  run.redList = reds.data();
  run.summary = summarizeRealizations(reds.data(), static_cast<int32_t>(reds.size()));
  return run;
}

TEST(TakeCompletedRun, ARowPerRealizationThenAllWithTheMeanRed) {
  // The doses are out of order on purpose: the smallest, ranked and largest values come out right
  // only if they are sorted or selected.
  const OwnedTable table({{300.0f, 100.0f, 200.0f}, {50.0f}});
  const std::vector<float> reds = {18.0f, 5.0f};
  DistributionOutputs outputs;
  outputs.table = true;
  // Model 1: doses in mJ/cm^2; 18 / 20 and 5 / 5 in double. All four: 5 10
  // 20 30, ranks 1 1 2 4 4; mean 65 / 4; the mean RED 11.5.
  EXPECT_EQ(takeCompletedRun(outputs, completed("run.txt", "output.dpm", 1, table, reds)),
            "run.txt,1,3,10,10,10,20,30,30,30,20,18,0.9\r\n"
            "run.txt,2,1,5,5,5,5,5,5,5,5,5,1\r\n"
            "run.txt,all,4,5,5,5,10,30,30,30,16.25,11.5,0.7076923076923077\r\n");
  EXPECT_TRUE(outputs.drawing.files.empty()) << "no picture was asked for";
}

TEST(TakeCompletedRun, OneRealizationGivesItsRedOnTheAllRow) {
  const OwnedTable table({{100.0f, 300.0f}});
  const std::vector<float> reds = {130.0f};
  DistributionOutputs outputs;
  outputs.table = true;
  // Model 2 keeps the doses in J/m^2, so 100 and 300 appear unscaled; the mean is 200 and the
  // ratio 130 / 200 = 0.65.
  EXPECT_EQ(takeCompletedRun(outputs, completed("lin.txt", "output.dpm", 2, table, reds)),
            "lin.txt,1,2,100,100,100,100,300,300,300,200,130,0.65\r\n"
            "lin.txt,all,2,100,100,100,100,300,300,300,200,130,0.65\r\n");
}

TEST(TakeCompletedRun, RunsOnOneParticleFileShareItsHistogram) {
  const OwnedTable first({{100.0f, 200.0f, 300.0f}, {150.0f, 250.0f}});
  const OwnedTable second({{1000.0f, 2000.0f}});
  const std::vector<float> quadratic = {20.0f, 19.0f};
  const std::vector<float> linear = {200.0f, 190.0f};
  const std::vector<float> other = {1500.0f};
  DistributionOutputs outputs;
  outputs.picture = true;
  // No rows come back because `table` is off, yet the run is still added to the drawing.
  EXPECT_EQ(takeCompletedRun(outputs, completed("a.txt", "one.dpm", 1, first, quadratic)), "");
  // The order of these calls matters to the checks below: the first run sets the picture's unit,
  // and files are numbered as they first appear.
  takeCompletedRun(outputs, completed("b.txt", "one.dpm", 2, first, linear));
  takeCompletedRun(outputs, completed("c.txt", "two.dpm", 2, second, other));

  const DosePicture& drawing = outputs.drawing;
  EXPECT_EQ(drawing.unit, DoseUnit::MilliJoulePerSquareCentimetre);  // the first run's
  ASSERT_EQ(drawing.files.size(), 2u);
  EXPECT_EQ(drawing.files[0].name, "one.dpm");
  EXPECT_EQ(drawing.files[0].particles, 5);
  EXPECT_EQ(drawing.files[0].meanDose, 20.0);   // 1000 J/m^2 / 5 in mJ/cm^2
  EXPECT_EQ(drawing.files[1].meanDose, 150.0);  // converted from J/m^2
  ASSERT_EQ(drawing.histograms.linear.files.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const std::vector<int64_t>& counts = drawing.histograms.linear.files[f].counts;
    // The bins must add up to 5 and 2 particles. A sum of 10 for the first file would mean its
    // doses were counted once per run.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), int64_t{0}),
              drawing.files[f].particles);
  }
  ASSERT_EQ(drawing.runs.size(), 3u);
  EXPECT_EQ(drawing.runs[0].file, 0u);
  EXPECT_EQ(drawing.runs[1].file, 0u);
  EXPECT_EQ(drawing.runs[2].file, 1u);
  // A run keeps its own unit and its REDs unconverted, though the picture is in the first run's
  // unit.
  EXPECT_EQ(drawing.runs[1].unit, DoseUnit::JoulePerSquareMetre);
  EXPECT_EQ(drawing.runs[1].reds, linear);
  EXPECT_EQ(drawing.runs[1].meanRed, 195.0f);
  EXPECT_TRUE(drawing.runs[1].halfWidth.has_value());
  // A half width needs a spread, and one realization has none; the run before it has two.
  EXPECT_FALSE(drawing.runs[2].halfWidth.has_value());
  EXPECT_EQ(drawing.runs[2].meanRed, 1500.0f);
}

}  // namespace
