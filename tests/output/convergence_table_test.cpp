/*
 * Checks the CSV table of how a run's precision changes with its number of particles, and the
 * sentence that tells a reader how many particles are needed. One made-up run in two sizes feeds
 * both: the table tests compare records built from it, and the sentence test strips its counts one
 * at a time to reach each wording.
 */
#include "output/convergence_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace {

// A run of 5 realizations in two sizes: itself and its first halves.
Convergence twoSizes() {
  // The counts agree with each other (two realizations of 299 and three of 300 make 1498), but the
  // statistics are just distinct values, so that a swapped column shows.
  Convergence convergence;
  convergence.realizations = 5;
  convergence.precision = 1.0;
  ConvergenceLevel run;
  run.level = 0;
  run.particles = 1498;
  run.minParticles = 299;
  run.maxParticles = 300;
  run.meanRed = 13.5f;
  run.summary = RunSummary{5, 13.5f, 0.25f, 0.125f, 2.7705f, 0.34375f};
  run.tExact = 2.776445f;
  run.ci95Exact = 0.347f;
  run.deltaSd = 0.5f;
  run.deltaSe = 0.25f;
  run.deltaCi95 = 0.49f;
  ConvergenceLevel half = run;
  half.level = 1;
  half.particles = 750;
  half.minParticles = 150;
  half.maxParticles = 150;
  // The copy still holds the run's tExact and ci95Exact, yet its row must leave those columns
  // empty too: without a summary, only the mean RED remains of the statistics.
  half.summary.reset();  // say a RED was not finite there
  // NaN here must come out as an empty field, not as "nan".
  half.deltaSd = half.deltaSe = half.deltaCi95 = std::numeric_limits<float>::quiet_NaN();
  convergence.levels = {run, half};
  convergence.needed = ParticlesNeeded{48213.0, 2};
  convergence.neededByDelta = ParticlesNeeded{25001.0, 2};
  return convergence;
}

TEST(ConvergenceTable, EverySizeARowAndTheRunsOwnRowTheCounts) {
  EXPECT_EQ(convergenceHeader(false),
            "settings,unit,halvings,particles,min_particles,max_particles,mean_red,sd_red,se_red,"
            "t,ci95,t_exact,ci95_exact,delta_sd,delta_se,delta_ci95,precision,particles_needed,"
            "particles_needed_delta\r\n");
  // The precision and both counts belong to the whole run, so they stand on the row of 0 halvings
  // alone.
  EXPECT_EQ(convergenceRecords("ms2.txt", ModelCode::Quadratic, twoSizes(), std::nullopt, false),
            "ms2.txt,mJ/cm^2,0,1498,299,300,13.5,0.25,0.125,2.7705,0.34375,2.776445,0.347,0.5,"
            "0.25,0.49,1,48213,25001\r\n"
            "ms2.txt,mJ/cm^2,1,750,150,150,13.5,,,,,,,,,,,,\r\n");
}

TEST(ConvergenceTable, TheBootstrapOnTheRunsOwnRow) {
  // The first two numbers have no column; the last three are the low end, the high end and the
  // standard error.
  const BootstrapInterval bootstrap{1000, 7, 13.2f, 13.75f, 0.125f};
  // Stepping back 2 skips the shorter header's CR LF, so the comparison starts where the added
  // columns do.
  EXPECT_EQ(convergenceHeader(true).substr(convergenceHeader(false).size() - 2),
            ",bootstrap_low,bootstrap_high,bootstrap_se\r\n");
  const std::string records =
      convergenceRecords("qbeta.txt", ModelCode::Linear, twoSizes(), bootstrap, true);
  EXPECT_NE(records.find("J/m^2,0,"), std::string::npos);
  EXPECT_NE(records.find(",48213,25001,13.2,13.75,0.125\r\n"), std::string::npos);
  EXPECT_NE(records.find(",,,,,,\r\n"), std::string::npos);  // the half size: none
  // A run given no bootstrap, in a table of runs that have one, leaves it empty.
  EXPECT_NE(convergenceRecords("a.txt", ModelCode::Linear, twoSizes(), std::nullopt, true)
                .find(",48213,25001,,,\r\n"),
            std::string::npos);
}

// Counts from 100 up are rounded to two significant digits, halves upward: 48500 gives 49,000.
// Rounding may add a digit, as 9.96e9 becomes 10,000,000,000.
TEST(ConvergenceTable, CountsSaidAsPeopleSayThem) {
  const struct {
    double count;
    const char* said;
  } rows[] = {{7, "about 7"},
              {99, "about 99"},
              {149, "about 150"},
              {48213, "about 48,000"},
              {48500, "about 49,000"},
              {1234567, "about 1,200,000"},
              {9.96e9, "about 10,000,000,000"}};
  for (const auto& row : rows) EXPECT_EQ(aboutCount(row.count), row.said) << row.count;
}

// The console's line keeps to ASCII, the page writes the sign.
TEST(ConvergenceTable, TheCountSaidPlainly) {
  for (const auto& [plusMinus, sign] :
       {std::pair{PlusMinus::Ascii, "+-"}, std::pair{PlusMinus::Sign, "±"}}) {
    SCOPED_TRACE(sign);
    // Built anew for each sign, since the steps below change it and each builds on the one before.
    Convergence convergence = twoSizes();
    EXPECT_EQ(particlesNeededSentence("ms2.txt", convergence, plusMinus),
              std::string("ms2.txt: about 48,000 particles in each of its 5 realizations for a 95% "
                          "half-width of ") +
                  sign + "1% of the RED (by the delta method: about 25,000)");
    // With this count gone, the delta method's becomes the main figure and is named at the end
    // instead of in brackets.
    convergence.needed.reset();
    convergence.realizations = 1;
    convergence.precision = 0.5;
    EXPECT_EQ(particlesNeededSentence("one.txt", convergence, plusMinus),
              std::string("one.txt: about 25,000 particles in its one realization for a 95% "
                          "half-width of ") +
                  sign + "0.5% of the RED, by the delta method");
    // Neither count is left now, so the sentence gives the possible reasons instead of a number.
    convergence.neededByDelta.reset();
    EXPECT_EQ(particlesNeededSentence("flat.txt", convergence, plusMinus),
              std::string("flat.txt: no count of particles for a 95% half-width of ") + sign +
                  "0.5% of the RED: the REDs do not vary, or the RED is 0 or not finite");
  }
}

}  // namespace
