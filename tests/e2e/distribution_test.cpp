// The dose-distribution table of a batch, byte for byte. The expected rows
// were worked out apart from uvred by tools/distribution_reference.py: the
// RED with the program's single-precision rounding points, percentiles by
// sorting, numbers in the shortest form that reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// Runs batches with --distribution and compares the resulting table with fixed rows. Helpers turn
// lists of doses into particle files, and Folder pairs those files with settings for both models.
// The expected rows follow the settings files in command-line order, one row per realization and
// then an "all" row. Further tests cover the documented example, a failed run inside a batch, the
// table on standard output, and table names that collide with other files of the batch.
const std::string header =
    "settings,realization,particles,dose_min,dose_p05,dose_p10,dose_p50,dose_p90,dose_p95,"
    "dose_max,dose_mean,red,red_to_mean\r\n";

// A particle file of the given doses, realization by realization in file
// order: each realization's first record at the reference position.
std::string particleFile(const std::vector<std::vector<std::string>>& realizations) {
  std::string text = particleHeader;
  // Only the first record of a realization takes the reference position, because that position is
  // what starts a new realization. The later ones vary their third coordinate with p, from 1.5e-01
  // for p = 1.
  for (const auto& doses : realizations)
    for (std::size_t p = 0; p < doses.size(); ++p)
      text +=
          record(p == 0 ? reference : "1.1e-01 2.0e-01 " + std::to_string(p) + ".5e-01", doses[p]);
  return text;
}

std::string decimal(double value) {
  std::string text = std::to_string(value);  // six decimals, then trimmed
  // Trimming stops at the decimal point, so zeros of the whole part survive: 150.500000 becomes
  // 150.5, and 20.000000 becomes "20." and then, without its point, 20.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Realizations of 1, 2, 19, 20 and 21 particles, each of distinct doses in
// a scrambled order, so that every percentile meets its rounding up or its
// exact product, then four equal doses.
std::vector<std::vector<std::string>> boundaryRealizations() {
  std::vector<std::vector<std::string>> realizations = {{"150.5"}, {"210", "90.25"}};
  const struct {
    // The stride must share no factor with the count. Only then does stride * k modulo count visit
    // each rank once and keep the doses distinct.
    int count, step, stride;
    double offset;
  } spreads[] = {{19, 10, 7, 0.5}, {20, 12, 3, 0.25}, {21, 9, 5, 0.1}};
  for (const auto& s : spreads) {
    std::vector<std::string> doses;
    // For 19 particles the ranks run 1, 8, 15, 3 and so on, giving 10.5, 80.5, 150.5, 30.5. A
    // percentile is the dose at rank share * count, rounded up: p05 of 19 is 0.95, so rank 1
    // (10.5); of 20 exactly 1, so rank 1 (12.25); of 21 it is 1.05, so rank 2 (18.1).
    for (int k = 0; k < s.count; ++k)
      doses.push_back(decimal(s.step * ((s.stride * k) % s.count + 1) + s.offset));
    realizations.push_back(doses);
  }
  // With equal doses the RED must come back as the dose itself, and its ratio to the mean as 1.
  realizations.push_back({"123.4", "123.4", "123.4", "123.4"});
  return realizations;
}

// Coefficients are passed as text, so the settings file holds them just as the test writes them.
// Fields not set here keep their defaults.
Settings settingsOf(const std::string& particles, const char* model, const char* a, const char* b,
                    const std::string& report) {
  Settings settings;
  settings.particleFile = particles;
  settings.modelCode = model;
  settings.coefficientA = a;
  settings.coefficientB = b;
  settings.reportFile = report;
  return settings;
}

struct Folder : TemporaryFolder {
  Folder() {
    writeFile(file("output.dpm"), particleFile(boundaryRealizations()));
    writeFile(file("second.dpm"),
              particleFile({{"80", "160", "240"}, {"100", "50", "75", "300", "125"}}));
    writeFile(file("quad.txt"),
              settingsFile(settingsOf("output.dpm", "1", "18.5", "2.0", "quad_report.txt")));
    writeFile(file("lin.txt"),
              settingsFile(settingsOf("output.dpm", "2", "0", "0.01", "lin_report.txt")));
    writeFile(file("other.txt"),
              settingsFile(settingsOf("second.dpm", "2", "0.05", "0.0085", "other_report.txt")));
  }
};

// Model 1 gives its doses as the singles nearest the stored floats over 10
// (9.1 over 10 is 0.91; 18.1 over 10, 1.81000003815, is nearer the single
// 1.8100001 than the single 1.81), model 2 as the stored floats.
const std::string quadRows =
    "quad.txt,1,1,15.05,15.05,15.05,15.05,15.05,15.05,15.05,15.05,15.049999,0.9999999493063486\r\n"
    "quad.txt,2,2,9.025,9.025,9.025,9.025,21,21,21,15.0125,13.068142,0.8704840591011397\r\n"
    "quad.txt,3,19,1.05,1.05,2.05,10.05,18.05,19.05,19.05,10.050000000000002,8.273508,0."
    "823234634019842\r\n"
    "quad.txt,4,20,1.225,1.225,2.425,12.025,21.625,22.825,24.025,12.625,9.896568,0."
    "7838865978883045\r\n"
    "quad.txt,5,21,0.91,1.8100001,2.71,9.91,17.11,18.01,18.91,9.9100001289731,8.148313,0."
    "8222313282158251\r\n"
    "quad.txt,6,4,12.34,12.34,12.34,12.34,12.34,12.34,12.34,12.34000015258789,12.34,1\r\n"
    "quad.txt,all,67,0.91,1.8100001,2.71,11.71,19.05,21,24.025,11.134253780877414,11.129421,0."
    "9995659747979829\r\n";
// The "all" row pools the 67 particles for its percentiles and mean dose, but its RED is the plain
// average of the six realization REDs: 611.736 / 6 = 101.956.
const std::string linRows =
    "lin.txt,1,1,150.5,150.5,150.5,150.5,150.5,150.5,150.5,150.5,150.5,1\r\n"
    "lin.txt,2,2,90.25,90.25,90.25,90.25,210,210,210,150.125,117.680885,0.7838859971020243\r\n"
    "lin.txt,3,19,10.5,10.5,20.5,100.5,180.5,190.5,190.5,100.5,70.24304,0.698935741215796\r\n"
    "lin.txt,4,20,12.25,12.25,24.25,120.25,216.25,228.25,240.25,126.25,80.804,0."
    "6400316899365718\r\n"
    "lin.txt,5,21,9.1,18.1,27.1,99.1,171.1,180.1,189.1,99.10000128973098,69.10855,0."
    "6973617570734769\r\n"
    "lin.txt,6,4,123.4,123.4,123.4,123.4,123.4,123.4,123.4,123.4000015258789,123.4,1\r\n"
    "lin.txt,all,67,9.1,18.1,27.1,117.1,190.5,210,240.25,111.34253780877413,101.95608,0."
    "91569744665591\r\n";
// Model 2 gives a log inactivation of 0.05 + 0.0085 * dose here. Doses 80, 160 and 240 give 0.73,
// 1.41 and 2.09; the surviving fractions average 0.0777, a log of 1.109, which leads back to a
// dose of 124.6.
const std::string otherRows =
    "other.txt,1,3,80,80,80,160,240,240,240,160,124.625336,0.7789083480834961\r\n"
    "other.txt,2,5,50,50,50,100,300,300,300,130,91.328064,0.7025235689603365\r\n"
    "other.txt,all,8,50,50,50,100,300,300,300,141.25,107.9767,0.7644368129493916\r\n";

TEST(DistributionTable, PercentilesAtTheirBoundariesUnderBothModelsOnTwoParticleFiles) {
  Folder folder;
  const RunResult run = runUvredWith(
      folder.path, {"-q", "--distribution", "dist.csv", "quad.txt", "lin.txt", "other.txt"});
  EXPECT_EQ(run.out, "");
  // The realizations of one and two particles are what the split warning
  // looks for, against the largest of 21.
  const std::string warning =
      ": realization 1 holds 1 particle, under a tenth of the largest 21: the reference "
      "position may recur inside a realization\n";
  const std::string second =
      ": realization 2 holds 2 particles, under a tenth of the largest 21: the reference "
      "position may recur inside a realization\n";
  // Both settings files read output.dpm, so its two warnings come once for each. The realization
  // of four is not under a tenth of 21 and draws none, nor does second.dpm.
  EXPECT_EQ(run.err, "uvred: quad.txt: warning" + warning + "uvred: quad.txt: warning" + second +
                         "uvred: lin.txt: warning" + warning + "uvred: lin.txt: warning" + second);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(folder.file("dist.csv")), header + quadRows + linRows + otherRows);
}

TEST(DistributionTable, OfTheExampleBeginsAsItsPageShowsIt) {
  TemporaryFolder folder;
  for (const char* name : {"output.dpm", "ms2.txt", "t1uv.txt", "qbeta.txt"})
    writeFile(folder.file(name), sourceFile(std::string("examples/") + name));
  const RunResult run = runUvredWith(folder.path, {"-q", "--distribution", "distribution.csv",
                                                   "ms2.txt", "t1uv.txt", "qbeta.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string table = readFile(folder.file("distribution.csv"));
  const std::string shown =
      documentedBlock("docs/distribution.md", "settings,realization,", "\r\n");
  // The page shows only the beginning of the table, so the comparison stops at the length of its
  // block.
  EXPECT_EQ(table.substr(0, shown.size()), shown);
  // Each run: five realizations and "all".
  std::size_t records = 0;
  for (std::size_t at = 0; (at = table.find("\r\n", at)) != std::string::npos; at += 2) ++records;
  EXPECT_EQ(records, 1u + 3u * 6u);
}

// The failure in the middle costs only its own rows: the runs before and after it still add
// theirs, and the batch ends with the status of the failure.
TEST(DistributionTable, AFailedRunWritesNoRows) {
  Folder folder;
  writeFile(folder.file("missing.txt"),
            settingsFile(settingsOf("missing.dpm", "2", "0", "0.01", "missing_report.txt")));
  const RunResult run = runUvredWith(
      folder.path, {"-q", "--distribution=dist.csv", "other.txt", "missing.txt", "other.txt"});
  EXPECT_EQ(run.err, runDiagnostic("missing.txt", "file not found", folder.file("missing.dpm"),
                                   "No such file or directory"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("dist.csv")), header + otherRows + otherRows);
}

TEST(DistributionTable, OnStandardOutputTheLinesPerRunStayAway) {
  Folder folder;
  const RunResult run = runUvredWith(folder.path, {"--distribution", "-", "other.txt"});
  // Without -q the per-run lines would normally go to standard output; exact equality shows they
  // do not mix with the table.
  EXPECT_EQ(run.out, header + otherRows);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(DistributionTable, NamedLikeASettingsFileOrTheSummaryTableIsRefused) {
  Folder folder;
  // Kept from before the run, to show that the refused table did not overwrite the settings file.
  const std::string settings = readFile(folder.file("lin.txt"));
  RunResult run = runUvredWith(folder.path, {"--distribution", "lin.txt", "other.txt", "lin.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("lin.txt"), "it is the settings file lin.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("lin.txt")), settings);

  run = runUvredWith(folder.path, {"--summary", "t.csv", "--distribution", "t.csv", "other.txt"});
  EXPECT_EQ(run.err, diagnostic("cannot open", folder.file("t.csv"), "it is the summary table"));
  EXPECT_EQ(run.status, 2);
  // Both refused batches list other.txt, so this one check shows that neither got as far as its
  // report.
  EXPECT_FALSE(fileExists(folder.file("other_report.txt")));
}

TEST(DistributionTable, ReportThatIsTheTableIsRefusedBeforeAnyRun) {
  Folder folder;
  writeFile(folder.file("onto.txt"),
            settingsFile(settingsOf("second.dpm", "2", "0.05", "0.0085", "dist.csv")));
  // The table exists beforehand, so the check after the run can show that neither a report nor
  // rows went into it.
  writeFile(folder.file("dist.csv"), header);
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--distribution", "dist.csv", "onto.txt", "other.txt"});
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("dist.csv"), "it is the distribution table"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("dist.csv")), header);
  // Unlike a missing particle file, this collision stops the whole batch: other.txt, itself in
  // order, does not run either.
  EXPECT_FALSE(fileExists(folder.file("other_report.txt")));
}

}  // namespace
