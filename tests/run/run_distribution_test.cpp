/*
 * Checks the dose distribution worked out from a completed run: one row per realization, then a
 * row over all of them, and the picture that several runs fill together. OwnedRun builds a run
 * from literal doses and REDs, distributionOfRun is called on it, and the rows are compared as the
 * text records of the distribution table or value by value. When a RunsPicture is passed,
 * successive calls add to the same one, so the order of the runs matters there.
 */
#include "run/run_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "output/distribution_table.h"

namespace {

// A run over columns given in full, each realization's doses in order.
struct OwnedRun {
  // The run's columns and redList point into these two vectors, so they must stay unchanged while
  // the run is used; a copy of the struct would still point into the original's.
  std::vector<std::vector<float>> doses;
  std::vector<float> reds;
  CompletedRun run;

  OwnedRun(const std::string& settings, const std::string& particles, int32_t model,
           std::vector<std::vector<float>> columns, std::vector<float> redList)
      : doses(std::move(columns)), reds(std::move(redList)) {
    run.settings = settings;
    run.particleName = particles;
    run.particlePath = "/data/" + particles;
    // The unit is dereferenced unchecked, so the model must be one that has a unit, such as the 1
    // and 2 used here.
    run.unit = *redUnitOf(ModelCode{model});
    // Taken by reference: the address of a loop copy's doses would dangle after each pass.
    for (const std::vector<float>& column : doses)
      run.columns.push_back({column.data(), static_cast<int32_t>(column.size())});
    run.redList = reds.data();
    run.summary = summarizeRealizations(reds.data(), static_cast<int32_t>(reds.size()));
  }
};

// The distribution table's records of the run.
std::string recordsOf(const RunDistribution& distribution, const std::string& settings) {
  std::string records;
  for (std::size_t row = 0; row < distribution.rows.size(); ++row)
    records +=
        distributionRecord(settings, realizationLabel(distribution, row), distribution.rows[row],
                           distribution.unit, distribution.reds[row]);
  return records;
}

TEST(DistributionOfRun, ARowPerRealizationThenAllWithTheMeanRed) {
  // The first column is out of order on purpose, since ranks need sorted doses. The mean RED
  // weighs realizations equally, (18 + 5) / 2 = 11.5, not by their particles, and its ratio is
  // 11.5 / 16.25.
  const OwnedRun owned("run.txt", "output.dpm", 1, {{300.0f, 100.0f, 200.0f}, {50.0f}},
                       {18.0f, 5.0f});
  // Model 1: doses in mJ/cm^2; 18 / 20 and 5 / 5 in double. All four: 5 10
  // 20 30, ranks 1 1 2 4 4; mean 65 / 4; the mean RED 11.5.
  for (const int threads : {1, 4})
    EXPECT_EQ(recordsOf(distributionOfRun(owned.run, threads), "run.txt"),
              "run.txt,1,3,10,10,10,20,30,30,30,20,18,0.9\r\n"
              "run.txt,2,1,5,5,5,5,5,5,5,5,5,1\r\n"
              "run.txt,all,4,5,5,5,10,30,30,30,16.25,11.5,0.7076923076923077\r\n")
        << threads << " threads";
}

// Model 2 keeps the doses in J/m^2. The median of two doses is the lower one, 100, not their
// midpoint, while the ratio uses the mean: 130 / 200 = 0.65.
TEST(DistributionOfRun, OneRealizationGivesItsRedOnTheAllRow) {
  const OwnedRun owned("lin.txt", "output.dpm", 2, {{100.0f, 300.0f}}, {130.0f});
  EXPECT_EQ(recordsOf(distributionOfRun(owned.run, 1), "lin.txt"),
            "lin.txt,1,2,100,100,100,100,300,300,300,200,130,0.65\r\n"
            "lin.txt,all,2,100,100,100,100,300,300,300,200,130,0.65\r\n");
}

TEST(DistributionOfRun, DosesWithoutRedsHaveNoRatio) {
  OwnedRun owned("s.dpm", "s.dpm", 2, {{100.0f, 300.0f}}, {130.0f});
  // The summary made in the constructor still holds 130, so a RED taken from it for the last row
  // would show up as a number instead of NaN.
  owned.run.redList = nullptr;
  const RunDistribution distribution = distributionOfRun(owned.run, 1);
  ASSERT_EQ(distribution.reds.size(), 2u);
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_TRUE(std::isnan(distribution.reds[row]));
    EXPECT_TRUE(std::isnan(redToMeanDose(distribution.reds[row], distribution.rows[row])));
    EXPECT_EQ(distribution.rows[row].mean, 200.0);
  }
}

TEST(DistributionOfRun, RunsOnOneParticleFileShareItsHistogram) {
  const OwnedRun a("a.txt", "one.dpm", 1, {{100.0f, 200.0f, 300.0f}, {150.0f, 250.0f}},
                   {20.0f, 19.0f});
  const OwnedRun b("b.txt", "one.dpm", 2, {{100.0f, 200.0f, 300.0f}, {150.0f, 250.0f}},
                   {200.0f, 190.0f});
  const OwnedRun c("c.txt", "two.dpm", 2, {{1000.0f, 2000.0f}}, {1500.0f});
  const std::vector<float>& linear = b.reds;
  RunsPicture picture;
  // Run a comes first and sets the drawing's unit; b then finds its particle file already there,
  // and c adds a second one.
  for (const OwnedRun* owned : {&a, &b, &c}) (void)distributionOfRun(owned->run, 2, &picture);

  const DosePicture& drawing = picture.drawing;
  EXPECT_EQ(drawing.unit, DoseUnit::MilliJoulePerSquareCentimetre);  // the first run's
  ASSERT_EQ(drawing.files.size(), 2u);
  EXPECT_EQ(drawing.files[0].name, "one.dpm");
  EXPECT_EQ(drawing.files[0].particles, 5);
  EXPECT_EQ(drawing.files[0].meanDose, 20.0);   // 1000 J/m^2 / 5 in mJ/cm^2
  EXPECT_EQ(drawing.files[1].meanDose, 150.0);  // converted from J/m^2
  ASSERT_EQ(drawing.histograms.linear.files.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    // Each dose is counted once, so one.dpm sums to 5 although two runs were drawn from it.
    const std::vector<int64_t>& counts = drawing.histograms.linear.files[f].counts;
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), int64_t{0}),
              drawing.files[f].particles);
  }
  ASSERT_EQ(drawing.runs.size(), 3u);
  EXPECT_EQ(drawing.runs[0].file, 0u);
  EXPECT_EQ(drawing.runs[1].file, 0u);
  EXPECT_EQ(drawing.runs[2].file, 1u);
  // A run keeps its own unit and unconverted REDs, whatever the unit of the drawing.
  EXPECT_EQ(drawing.runs[1].unit, DoseUnit::JoulePerSquareMetre);
  EXPECT_EQ(drawing.runs[1].reds, linear);
  EXPECT_EQ(drawing.runs[1].meanRed, 195.0f);
  // Two REDs give a half-width; the single RED of the third run gives none, and is its own mean.
  EXPECT_TRUE(drawing.runs[1].halfWidth.has_value());
  EXPECT_FALSE(drawing.runs[2].halfWidth.has_value());
  EXPECT_EQ(drawing.runs[2].meanRed, 1500.0f);
}

}  // namespace
