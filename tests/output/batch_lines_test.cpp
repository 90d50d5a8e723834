/*
 * Pins the exact text of a batch's one-line messages: a finished run's result, a failed run, a
 * warning and the progress display. Small builders make the run figures, either with a summary
 * over several realizations or with a single RED, and tables pair inputs with whole expected
 * texts. The progress text alone has no line end.
 */
#include "output/batch_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The total is a floor where the sizes differ: 299 to 300 over 5 realizations gives 1495. The
// expected lines show the range, not this total.
RedFigures figures(int32_t realizations, int32_t minimum, int32_t maximum) {
  RedFigures f;
  f.realizations = realizations;
  f.minParticles = minimum;
  f.maxParticles = maximum;
  // Widened before multiplying, so that a large product does not overflow 32 bits.
  f.particles = int64_t{minimum} * realizations;
  return f;
}

RedFigures withSummary(RedFigures f, float mean, float halfWidth) {
  f.summary = RunSummary{f.realizations, mean, 0.5f, 0.25f, 2.7705f, halfWidth};
  return f;
}

// Leaves the summary unset, so the line gives this RED alone, without a +- part.
RedFigures withRed(RedFigures f, float red) {
  f.firstRed = red;
  return f;
}

TEST(RunLine, GivesCountsAndTheRedAsTheReportRoundsIt) {
  const float infinity = std::numeric_limits<float>::infinity();
  const struct {
    RedFigures figures;
    // 1 shows the RED in mJ/cm^2, 2 in J/m^2.
    int32_t model;
    const char* line;
  } cases[] = {
      {withSummary(figures(5, 299, 300), 0x1.a9b7dcp+3f, 0x1.87983ap-2f), 1,
       "ms2.txt: 5 realizations of 299 to 300 particles: RED 13.304 mJ/cm^2 +- 0.38242 (95%)\n"},
      {withSummary(figures(20, 2500, 2500), 100.0f, 1.25f), 2,
       "ms2.txt: 20 realizations of 2500 particles: RED 100 J/m^2 +- 1.25 (95%)\n"},
      // Five significant digits from the exact float: 123456 and 1.0000049.
      {withSummary(figures(2, 1, 1), 123456.0f, 0x1.000052p+0f), 2,
       "ms2.txt: 2 realizations of 1 particle: RED 1.2346e+05 J/m^2 +- 1 (95%)\n"},
      {withRed(figures(1, 300, 300), 0x1.bd6872p+3f), 1,  // 13.919
       "ms2.txt: 1 realization of 300 particles: RED 13.919 mJ/cm^2\n"},
      {withRed(figures(1, 1, 1), infinity), 2,
       "ms2.txt: 1 realization of 1 particle: RED Infinity J/m^2\n"},
      {withRed(figures(1, 2, 2), -std::numeric_limits<float>::quiet_NaN()), 1,
       "ms2.txt: 1 realization of 2 particles: RED NaN mJ/cm^2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(runLine("ms2.txt", c.figures, ModelCode{c.model}), c.line);
}

TEST(RunLine, OfAFailedRunNamesTheKind) {
  EXPECT_EQ(failedRunLine("t1uv.txt", "math error"), "t1uv.txt: failed: math error\n");
}

TEST(BatchWarningLine, NamesTheSettingsFileThenTheFileAndLineWhereThereAreThey) {
  EXPECT_EQ(batchWarningLine("steady.txt", {"realization 3 holds 1 particle", "", 0}),
            "uvred: steady.txt: warning: realization 3 holds 1 particle\n");
  EXPECT_EQ(batchWarningLine("ms2.txt", {"the 0x1A line ends the file", "/d/p.dpm", 7}),
            "uvred: ms2.txt: warning: /d/p.dpm: line 7: the 0x1A line ends the file\n");
  // Line number 0 stands for none: the file is still named, without a line part.
  EXPECT_EQ(batchWarningLine("ms2.txt", {"the header names 15 columns", "/d/p.dpm", 0}),
            "uvred: ms2.txt: warning: /d/p.dpm: the header names 15 columns\n");
}

// The size picks the unit, moving up at 10000 of the smaller one: 9999 stays in bytes, 10000
// becomes 10 kB. Amounts and percentages are cut, not rounded, and the percentage comes from the
// bytes: 1999 of 10000 shows 1 of 10 kB but 19%. It stops at 100, and a size of 0 has none.
TEST(ProgressText, ShowsTheSizeInTheUnitThatFitsIt) {
  // 54 characters, over the limit of 40: the text keeps the last 37 after "...", here three a's,
  // the slash and the rest.
  const std::string longName = std::string(20, 'a') + "/" + std::string(29, 'b') + ".txt";
  const struct {
    int32_t run, runs;
    std::string settings;
    int64_t bytesRead, size;
    std::string text;
  } cases[] = {
      {2, 5, "ms2.txt", 312000000, 1024000000, "[2/5] ms2.txt  312 of 1024 MB (30%)"},
      {1, 1, "a.txt", 0, 2000, "[1/1] a.txt  0 of 2000 bytes (0%)"},
      {1, 1, "a.txt", 2000, 2000, "[1/1] a.txt  2000 of 2000 bytes (100%)"},
      {1, 1, "a.txt", 9999, 9999, "[1/1] a.txt  9999 of 9999 bytes (100%)"},
      {1, 1, "a.txt", 1999, 10000, "[1/1] a.txt  1 of 10 kB (19%)"},
      {1, 1, "a.txt", 5000000, 9999999, "[1/1] a.txt  5000 of 9999 kB (50%)"},
      {1, 1, "a.txt", 5000000, 10000000, "[1/1] a.txt  5 of 10 MB (50%)"},
      {3, 12, "a.txt", 123456789012, 20000000000, "[3/12] a.txt  123 of 20 GB (100%)"},
      {1, 1, "a.txt", 0, 0, "[1/1] a.txt  0 of 0 bytes"},
      // A size that cannot be had: the bytes read alone.
      {1, 2, "a.txt", 5000000000, -1, "[1/2] a.txt  5000 MB"},
      // A long name keeps its end, the part that tells the cases apart.
      {1, 2, longName, 0, 100,
       "[1/2] ..." + longName.substr(longName.size() - 37) + "  0 of 100 bytes (0%)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progressText(c.run, c.runs, c.settings, c.bytesRead, c.size), c.text);
  // Forty characters are shown whole.
  EXPECT_EQ(progressText(1, 2, std::string(40, 'n'), 0, -1),
            "[1/2] " + std::string(40, 'n') + "  0 bytes");
}

}  // namespace
