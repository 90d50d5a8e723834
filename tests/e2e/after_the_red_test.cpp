// The questions after the RED, run as a user runs them: the convergence
// table and the count said plainly, the bias against another settings file,
// the fractions below doses, the histogram as a table, each byte for byte
// where the figures follow from the doses alone, and each refusal with its
// message before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "csv_records.h"
#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

const std::string page = "docs/after-the-red.md";

// The examples' folder, with every file of the batch as it was before.
struct ExampleFolder : TemporaryFolder {
  ExampleFolder() { copyExamples(*this); }
};

// The field `name` of each row after the header.
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows,
                                const std::string& name) {
  std::map<std::string, std::size_t> at;
  for (std::size_t c = 0; c < rows.at(0).size(); ++c) at[rows[0][c]] = c;
  std::vector<std::string> fields;
  for (std::size_t r = 1; r < rows.size(); ++r) fields.push_back(rows[r].at(at.at(name)));
  return fields;
}

TEST(Convergence, TheExamplesGiveTheTableAndTheCountsThePageShows) {
  ExampleFolder folder;
  const RunResult run =
      runUvredWith(folder.path, {"--convergence", "convergence.csv", "--bootstrap", "1000",
                                 "ms2.txt", "t1uv.txt", "qbeta.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, documentedBlock(page, "ms2.txt: 5 realizations"));
  const std::string table = readFile(folder.file("convergence.csv"));
  const std::string shown = documentedBlock(page, "settings,unit,halvings", "\r\n");
  EXPECT_EQ(table.substr(0, shown.size()), shown);
  // Three sizes for each of the three runs: 299, 150 and 75 particles in the
  // smallest realization; 38 would be fewer than 50.
  const auto rows = parseCsv(table);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(column(rows, "halvings"),
            (std::vector<std::string>{"0", "1", "2", "0", "1", "2", "0", "1", "2"}));
  // The run's own row holds the report's figures, as the summary does.
  const RunResult summary =
      runUvredWith(folder.path, {"-q", "--summary", "-", "ms2.txt", "t1uv.txt", "qbeta.txt"});
  const auto summaryRows = parseCsv(summary.out);
  for (const char* name : {"mean_red", "sd_red", "se_red", "t", "ci95"}) {
    const std::vector<std::string> all = column(rows, name);
    EXPECT_EQ((std::vector<std::string>{all[0], all[3], all[6]}), column(summaryRows, name))
        << name;
  }
}

// The bootstrap's draws hang on the seed and the realization alone: the
// tables are the same bytes whatever the threads and on the scalar path
// (UVRED_SIMD=off) as on the processor's vectors; another seed moves the
// interval and nothing else.
TEST(Convergence, TheSameBytesAtOneTwoAndFifteenThreads) {
  ExampleFolder folder;
  std::string first;
  for (const char* threads : {"1", "2", "15", "scalar"}) {
    SCOPED_TRACE(threads);
    const bool scalar = std::string(threads) == "scalar";
    if (scalar) ::setenv("UVRED_SIMD", "off", 1);
    const RunResult run = runUvredWith(
        folder.path, {"-q", "--threads", scalar ? "3" : threads, "--convergence", "c.csv",
                      "--bootstrap", "300", "--plot", "p.svg", "ms2.txt", "qbeta.txt"});
    ::unsetenv("UVRED_SIMD");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string both = readFile(folder.file("c.csv")) + readFile(folder.file("p.svg"));
    if (first.empty()) first = both;
    EXPECT_EQ(both, first);
  }
  runUvredWith(folder.path,
               {"-q", "--convergence", "c.csv", "--bootstrap", "300", "--seed", "2", "ms2.txt"});
  const auto reseeded = parseCsv(readFile(folder.file("c.csv")));
  const auto seeded = parseCsv(first.substr(0, first.find("<?xml")));
  EXPECT_NE(column(reseeded, "bootstrap_low")[0], column(seeded, "bootstrap_low")[0]);
  EXPECT_EQ(column(reseeded, "delta_se")[0], column(seeded, "delta_se")[0]);
}

TEST(Convergence, ThePictureAndThePageShowThePanelAndTheCounts) {
  ExampleFolder folder;
  const RunResult run = runUvredWith(folder.path, {"-q", "--convergence", "c.csv", "--plot",
                                                   "p.svg", "--report", "page.html", "ms2.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = readFile(folder.file("p.svg"));
  EXPECT_NE(svg.find("Particle-count precision"), std::string::npos);
  EXPECT_NE(svg.find("R1 ms2.txt: about 6,200 particles per realization for ±1% (by the delta "
                     "method: about 3,600)"),
            std::string::npos);
  const std::string html = readFile(folder.file("page.html"));
  EXPECT_NE(html.find("<li>ms2.txt: about 6,200 particles in each of its 5 realizations for a 95% "
                      "half-width of ±1% of the RED (by the delta method: about 3,600)</li>"),
            std::string::npos);
  EXPECT_NE(html.find("<table class=\"convergence\">"), std::string::npos);
  // Without --convergence, neither.
  runUvredWith(folder.path, {"-q", "--plot", "p.svg", "--report", "page.html", "ms2.txt"});
  EXPECT_EQ(readFile(folder.file("p.svg")).find("Particle-count precision"), std::string::npos);
  EXPECT_EQ(readFile(folder.file("page.html")).find("convergence"), std::string::npos);
}

// Doses of 10 and 30 mJ/cm^2 under first-order curves of D10 = 20 and
// D10 = 5: REDs of 15.1927462 and 11.5049328 mJ/cm^2 from the formulas
// alone, sensitivities of 20 and 5, a bias of 1.3205419. The reference runs
// after the run set against it, so that row waits for it.
TEST(RedBias, TheConstructedCaseAgainstASettingsFileRunAfterIt) {
  TemporaryFolder folder;
  writeFile(folder.file("doses.dpm"),
            uniformRealizations({{1, "100"}}) + record("1.1e-01 2.0e-01 1.5e-01", "300"));
  Settings d10of20;
  d10of20.particleFile = "doses.dpm";
  d10of20.coefficientB = "0.005";  // per J/m^2: 1 / (10 * 20)
  d10of20.reportFile = "d20.red";
  Settings d10of5 = d10of20;
  d10of5.coefficientB = "0.02";
  d10of5.reportFile = "d5.red";
  writeFile(folder.file("ms2.txt"), settingsFile(d10of20));
  writeFile(folder.file("target.txt"), settingsFile(d10of5));
  const RunResult run = runUvredWith(folder.path, {"-q", "--summary", "-", "--bias-against",
                                                   "target.txt", "ms2.txt", "target.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = parseCsv(run.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][16], "sensitivity");
  EXPECT_EQ(rows[0][17], "red_bias");
  EXPECT_EQ(column(rows, "settings"), (std::vector<std::string>{"ms2.txt", "target.txt"}));
  const auto near = [](const std::string& field, double exact) {
    EXPECT_NEAR(std::stod(field), exact, exact * 3e-7) << field;
  };
  near(column(rows, "mean_red")[0], 151.927462);  // J/m^2
  near(column(rows, "mean_red")[1], 115.049328);
  near(column(rows, "sensitivity")[0], 20.0);
  near(column(rows, "sensitivity")[1], 5.0);
  near(column(rows, "red_bias")[0], 1.32054193);
  EXPECT_EQ(column(rows, "red_bias")[1], "1");
}

// caseA/ms2.txt and caseB/ms2.txt each on the particle file of their case:
// --bias-against ms2.txt takes each as the reference on its own file.
TEST(RedBias, ANameByItsFileNameIsTheReferenceOnEachParticleFile) {
  TemporaryFolder folder;
  for (const char* folderName : {"caseA", "caseB"}) {
    std::filesystem::create_directory(folder.file(folderName));
    writeFile(folder.file(std::string(folderName) + "/output.dpm"),
              uniformRealizations({{2, folderName[4] == 'A' ? "100" : "200"}}));
    Settings ms2;
    ms2.reportFile = "ms2.red";
    writeFile(folder.file(std::string(folderName) + "/ms2.txt"), settingsFile(ms2));
    Settings other = ms2;
    other.coefficientB = "0.02";
    other.reportFile = "other.red";
    writeFile(folder.file(std::string(folderName) + "/other.txt"), settingsFile(other));
  }
  const RunResult run = runUvredWith(
      folder.path, {"-q", "--summary", "-", "--bias-against", "ms2.txt", "caseA/other.txt",
                    "caseA/ms2.txt", "caseB/ms2.txt", "caseB/other.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Uniform doses: the RED is the dose whatever the curve, and its bias 1.
  EXPECT_EQ(column(parseCsv(run.out), "red_bias"), (std::vector<std::string>{"1", "1", "1", "1"}));
}

// Each refusal comes before any run: nothing is written, every earlier file
// is as it was.
TEST(RedBias, AReferenceThatCannotBeHadIsRefusedBeforeAnyRun) {
  TemporaryFolder folder;
  for (const char* folderName : {"a", "b"}) {
    std::filesystem::create_directory(folder.file(folderName));
    writeFile(folder.file(std::string(folderName) + "/output.dpm"),
              uniformRealizations({{2, "100"}}));
    writeFile(folder.file(std::string(folderName) + "/ms2.txt"), settingsFile({}));
    writeFile(folder.file(std::string(folderName) + "/red.txt"), "an earlier report\r\n");
  }
  writeFile(folder.file("s.csv"), "an earlier table\r\n");
  const auto refused = [&](const std::string& name, const std::string& fault) {
    const RunResult run = runUvredWith(
        folder.path, {"--summary", "s.csv", "--bias-against", name, "a/ms2.txt", "b/ms2.txt"});
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.err, "uvred: " + fault + "\nTry 'uvred --help'.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
    EXPECT_EQ(readFile(folder.file("a/red.txt")), "an earlier report\r\n");
    EXPECT_EQ(readFile(folder.file("b/red.txt")), "an earlier report\r\n");
  };
  refused("x.txt",
          "option '--bias-against': 'x.txt' is none of the batch's settings files (a/ms2.txt, "
          "b/ms2.txt)");
  // A run on another particle file than any run of the name.
  refused("a/ms2.txt", "option '--bias-against': no run of a/ms2.txt reads " +
                           shownPath(folder.file("b/output.dpm")) +
                           ", the particle file of b/ms2.txt, to set its RED against");
  // Two settings files of one file name on one particle file: which is meant?
  Settings ontoA;
  ontoA.particleFile = "\"../a/output.dpm\"";
  ontoA.reportFile = "red2.txt";
  writeFile(folder.file("b/ms2.txt"), settingsFile(ontoA));
  refused("ms2.txt",
          "option '--bias-against': 'ms2.txt' names both a/ms2.txt and b/ms2.txt, which read one "
          "particle file, " +
              shownPath(folder.file("a/output.dpm")));
  EXPECT_FALSE(fileExists(folder.file("b/red2.txt")));
}

// A study's organisms are asked the same questions as settings files: the
// same convergence rows, fractions and bias, run for run, against the
// organism --bias-against names on each file.
TEST(RedBias, AStudysOrganismsAnswerAsTheirSettingsFilesDo) {
  ExampleFolder folder;
  writeFile(folder.file("organisms.csv"), sourceFile("examples/organisms.csv"));
  const std::vector<std::string> questions = {"-q",   "--convergence",  "c.csv", "--bootstrap",
                                              "200",  "--distribution", "d.csv", "--below",
                                              "5,20", "--summary",      "s.csv"};
  std::vector<std::string> batch = questions;
  batch.insert(batch.end(), {"--bias-against", "t1uv.txt", "ms2.txt", "t1uv.txt", "qbeta.txt"});
  ASSERT_EQ(runUvredWith(folder.path, batch).status, 0);
  const auto batchRows = [&](const char* name) { return parseCsv(readFile(folder.file(name))); };
  const auto convergence = batchRows("c.csv");
  const auto distribution = batchRows("d.csv");
  const auto summary = batchRows("s.csv");
  std::vector<std::string> study = questions;
  study.insert(study.end(),
               {"--organisms", "organisms.csv", "--bias-against", "T1UV", "output.dpm"});
  const RunResult run = runUvredWith(folder.path, study);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"mean_red", "delta_se", "particles_needed", "bootstrap_low"})
    EXPECT_EQ(column(batchRows("c.csv"), name), column(convergence, name)) << name;
  for (const char* name : {"below_5", "below_20"})
    EXPECT_EQ(column(batchRows("d.csv"), name), column(distribution, name)) << name;
  EXPECT_EQ(column(batchRows("s.csv"), "red_bias"), column(summary, "red_bias"));
  EXPECT_EQ(column(summary, "red_bias")[1], "1");
  // An organism the table lacks.
  study.back() = "output.dpm";
  study[study.size() - 2] = "T4";
  const RunResult unknown = runUvredWith(folder.path, study);
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.err,
            "uvred: option '--bias-against': 'T4' is none of the organisms of organisms.csv (MS2, "
            "T1UV, Qbeta)\nTry 'uvred --help'.\n");
}

// Three particles at 10 mJ/cm^2 in realization 1, two at 30 in realization
// 2: below 10, none (10 itself is not below it); below 20, realization 1
// whole, 3 of the 5 in all.
TEST(Below, TheFractionsBelowEachDoseInTheTableAndOnThePage) {
  GoodRunFolder folder;
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--distribution", "-", "--below", "10,20,30.5", "good.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = parseCsv(run.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(rows[0].end() - 3, rows[0].end()),
            (std::vector<std::string>{"below_10", "below_20", "below_30.5"}));
  EXPECT_EQ(column(rows, "below_10"), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(column(rows, "below_20"), (std::vector<std::string>{"1", "0", "0.6"}));
  EXPECT_EQ(column(rows, "below_30.5"), (std::vector<std::string>{"1", "1", "1"}));
  runUvredWith(folder.path, {"-q", "--report", "page.html", "--below", "20", "good.txt"});
  EXPECT_NE(readFile(folder.file("page.html")).find("<th>share below 20 mJ/cm²</th>"),
            std::string::npos);
}

// Doses of 100 (three) and 300 J/m^2 (two) on 3 bins of a linear axis: the
// middle bin empty; the edges those the picture draws.
TEST(Histogram, TheBinsAskedForInTheTableAndThePicture) {
  GoodRunFolder folder;
  const RunResult run = runUvredWith(folder.path, {"-q", "--histogram", "h.csv", "--plot", "p.svg",
                                                   "--bins", "3", "--axis", "linear", "good.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = parseCsv(readFile(folder.file("h.csv")));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"particle_file", "unit", "bin", "dose_low", "dose_high",
                                      "particles", "fraction", "cumulative"}));
  EXPECT_EQ(column(rows, "particles"), (std::vector<std::string>{"3", "0", "2"}));
  EXPECT_EQ(column(rows, "fraction"), (std::vector<std::string>{"0.6", "0", "0.4"}));
  EXPECT_EQ(column(rows, "cumulative"), (std::vector<std::string>{"0.6", "0.6", "1"}));
  EXPECT_EQ(column(rows, "unit")[0], "J/m^2");
  EXPECT_EQ(column(rows, "dose_low")[0], "100");
  EXPECT_NEAR(std::stod(column(rows, "dose_low")[1]), 100.0 + 200.0 / 3.0, 1e-9);
  EXPECT_NEAR(std::stod(column(rows, "dose_high")[2]), 300.0, 1e-9);
  EXPECT_EQ(run.err, "");
}

// A logarithmic axis asked for where a dose is 0: the linear one, said on
// standard error and on the page.
TEST(Histogram, ALogarithmicAxisThatCannotBeDrawnIsWarnedOf) {
  TemporaryFolder folder;
  writeFile(folder.file("good.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "0"}, {2, "300"}}));
  const RunResult run = runUvredWith(folder.path, {"-q", "--histogram", "h.csv", "--report",
                                                   "page.html", "--axis", "log", "good.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string warning =
      "uvred: warning: --axis log: a particle file holds a dose of 0 or below, which a "
      "logarithmic axis cannot show: the histogram is drawn on a linear axis";
  EXPECT_EQ(run.err, warning + "\n");
  EXPECT_NE(readFile(folder.file("page.html")).find("<li>" + warning + "</li>"), std::string::npos);
  EXPECT_EQ(column(parseCsv(readFile(folder.file("h.csv"))), "dose_low")[0], "0");
}

// A run that failed has no rows; the others keep theirs.
TEST(Convergence, AFailedRunHasNoRows) {
  GoodRunFolder folder;
  Settings missing;
  missing.particleFile = "missing.dpm";
  missing.reportFile = "missing.red";
  writeFile(folder.file("missing.txt"), settingsFile(missing));
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--convergence", "-", "missing.txt", "good.txt"});
  EXPECT_EQ(run.status, 2);
  const auto rows = parseCsv(run.out);
  ASSERT_EQ(rows.size(), 2u);  // the header and good.txt's one size: 2 particles are under 50
  EXPECT_EQ(column(rows, "settings"), (std::vector<std::string>{"good.txt"}));
  // The law through the one size: (ci95 sqrt(2.5) / (1% of the mean))^2.
  const double ci95 = std::stod(column(rows, "ci95")[0]);
  const double mean = std::stod(column(rows, "mean_red")[0]);
  EXPECT_NEAR(std::stod(column(rows, "particles_needed")[0]),
              ci95 * ci95 * 2.5 / (0.01 * mean * 0.01 * mean), 1.0);
}

// The values of column `column` (from 0) of every record of a sample file
// in the solver's layout, and of `weight` beside them, read apart from uvred.
struct ColumnValues {
  std::vector<double> values;
  std::vector<double> weights;
};

ColumnValues columnValues(const std::string& text, std::size_t column, std::size_t weight) {
  ColumnValues read;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("((", 0) != 0) continue;
    std::istringstream numbers(line.substr(2, line.find(')') - 2));
    std::vector<double> record;
    for (double value; numbers >> value;) record.push_back(value);
    read.values.push_back(static_cast<float>(record.at(column)));
    read.weights.push_back(static_cast<float>(record.at(weight)));
  }
  return read;
}

// The smallest value whose cumulative weight, the values in ascending order,
// reaches p% of the total (with equal weights, the nearest rank).
double weightedPercentile(const ColumnValues& read, double percent) {
  std::vector<std::size_t> order(read.values.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return read.values[a] < read.values[b]; });
  double total = 0.0;
  for (const double w : read.weights) total += w;
  double below = 0.0;
  for (const std::size_t i : order) {
    below += read.weights[i];
    if (below >= percent / 100.0 * total) return read.values[i];
  }
  return read.values[order.back()];
}

// The time column's distribution over all the particles, against one worked
// out from the file alone: unweighted (every weight 1) and weighted by
// n-in-parcel, read on one thread and on four.
TEST(Residence, TheTimesOfAllParticlesAreThoseOfTheFile) {
  TemporaryFolder folder;
  const std::string name = "fractional_parcels.dpm";
  const std::string text = sourceFile("tests/data/" + name);
  writeFile(folder.file(name), text);
  Settings settings;
  settings.particleFile = name;
  settings.particleCapacity = "1000";
  settings.realizationCapacity = "20";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    ColumnValues read = columnValues(text, 11, 10);  // time, n-in-parcel
    if (!weighted) read.weights.assign(read.weights.size(), 1.0);
    std::vector<std::string> arguments = {"-q",   "--dose",      "uv-dose", "--time",
                                          "time", "--residence", "-"};
    if (weighted) arguments.insert(arguments.end(), {"--weight", "n-in-parcel"});
    arguments.push_back("run.txt");
    std::string first;
    for (const char* threads : {"1", "4"}) {
      std::vector<std::string> threaded = arguments;
      threaded.insert(threaded.begin(), {"--threads", threads});
      const RunResult run = runUvredWith(folder.path, threaded);
      ASSERT_EQ(run.status, 0) << run.err;
      if (first.empty()) first = run.out;
      EXPECT_EQ(run.out, first);
    }
    const auto rows = parseCsv(first);
    ASSERT_GE(rows.size(), 3u);
    const std::vector<std::string>& all = rows.back();
    EXPECT_EQ(all[1], "all");
    EXPECT_EQ(all[2], std::to_string(read.values.size()));
    EXPECT_EQ(all[3], "time");
    EXPECT_EQ(all[4], "s");
    const std::pair<std::size_t, double> percentiles[] = {
        {5, 0.0}, {6, 10.0}, {7, 50.0}, {8, 90.0}, {9, 100.0}};
    for (const auto& [field, percent] : percentiles)
      EXPECT_EQ(std::stof(all[field]), static_cast<float>(weightedPercentile(read, percent)))
          << percent;
    double weightedSum = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < read.values.size(); ++i) {
      weightedSum += read.weights[i] * read.values[i];
      weights += read.weights[i];
    }
    EXPECT_NEAR(std::stod(all[10]), weightedSum / weights, 1e-12 * std::fabs(weightedSum));
  }
}

// The rows of a batch's doses and times are worked out beside the check
// of a model-1 curve against the doses, on the other threads: on one
// thread, where they come after the check, and on four they are the same
// bytes. A run whose curve fails the check shows none, and the next run on
// its file counts the file's histogram itself: the tables are those of the
// batch without it.
TEST(Residence, WorkedOutBesideTheCurveCheckAsAfterIt) {
  TemporaryFolder folder;
  for (const char* name : {"unsteady_13_columns.dpm", "fractional_parcels.dpm"})
    writeFile(folder.file(name), sourceFile(std::string("tests/data/") + name));
  const auto write = [&](const std::string& settings, const std::string& particles,
                         const std::string& a, const std::string& b) {
    Settings run;
    run.particleFile = particles;
    run.particleCapacity = "1000";
    run.realizationCapacity = "20";
    run.modelCode = "1";
    run.coefficientA = a;
    run.coefficientB = b;
    run.reportFile = settings + ".red";
    writeFile(folder.file(settings + ".txt"), settingsFile(run));
  };
  // B = -50 turns back at 1.71 mJ/cm^2, below every dose of the file.
  write("turning", "unsteady_13_columns.dpm", "18.5", "-50");
  write("ms2", "unsteady_13_columns.dpm", "18.5", "2.0");
  write("t1uv", "fractional_parcels.dpm", "4.2", "0.11");
  // The tables, then the picture, after a batch of `runs` on `threads`.
  const auto batch = [&](const char* threads, const std::vector<std::string>& runs) {
    std::vector<std::string> arguments = {
        "-q",    "--threads",   threads, "--dose",         "uv-dose", "--time",
        "time",  "--below",     "5,10",  "--distribution", "d.csv",   "--histogram",
        "h.csv", "--residence", "r.csv", "--plot",         "p.svg"};
    arguments.insert(arguments.end(), runs.begin(), runs.end());
    const RunResult run = runUvredWith(folder.path, arguments);
    std::vector<std::string> written = {run.err, std::to_string(run.status)};
    for (const char* file : {"d.csv", "h.csv", "r.csv", "p.svg"})
      written.push_back(readFile(folder.file(file)));
    return written;
  };
  const std::vector<std::string> good = batch("4", {"ms2.txt", "t1uv.txt"});
  ASSERT_EQ(good[1], "0") << good[0];
  std::vector<std::string> first;
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> written = batch(threads, {"turning.txt", "ms2.txt", "t1uv.txt"});
    EXPECT_EQ(written[1], "1");
    EXPECT_NE(written[0].find("turning.txt: invalid setting"), std::string::npos) << written[0];
    if (first.empty()) first = written;
    EXPECT_EQ(written, first);
    // The distribution, histogram and residence tables.
    for (std::size_t table = 2; table < 5; ++table) EXPECT_EQ(written[table], good[table]);
  }
}

TEST(Residence, TheRowsThePageShows) {
  TemporaryFolder folder;
  writeFile(folder.file("unsteady_13_columns.dpm"),
            sourceFile("tests/data/unsteady_13_columns.dpm"));
  Settings settings;
  settings.particleFile = "unsteady_13_columns.dpm";
  settings.particleCapacity = "1000";
  settings.realizationCapacity = "20";
  writeFile(folder.file("unsteady.txt"), settingsFile(settings));
  const RunResult run = runUvredWith(folder.path, {"-q", "--dose", "uv-dose", "--time", "time",
                                                   "--residence", "-", "unsteady.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string shown = documentedBlock(page, "particle_file,realization", "\r\n");
  EXPECT_EQ(run.out.substr(0, shown.size()), shown);
  EXPECT_EQ(parseCsv(run.out).size(), 7u);  // the header, five realizations and all
}

TEST(Residence, ATimeColumnTheFileLacksEndsTheRunNamingItsColumns) {
  TemporaryFolder folder;
  writeFile(folder.file("steady.dpm"), sourceFile("tests/data/steady_12_columns.dpm"));
  Settings settings;
  settings.particleFile = "steady.dpm";
  settings.particleCapacity = "1000";
  settings.realizationCapacity = "20";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("r.csv"), "an earlier table\r\n");
  const RunResult run = runUvredWith(folder.path, {"-q", "--dose", "uv-dose", "--time", "residence",
                                                   "--residence", "r.csv", "run.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, runDiagnostic("run.txt", "unknown column", folder.file("steady.dpm"),
                                   "the time column \"residence\" is none of the file's 13: 1 x, "
                                   "2 y, 3 z, 4 u, 5 v, 6 w, 7 diameter, 8 t, 9 mass-flow, 10 "
                                   "mass, 11 frequency, 12 time, 13 uv-dose"));
  // The batch finished: the table holds its header alone.
  EXPECT_EQ(readFile(folder.file("r.csv")),
            "particle_file,realization,particles,column,unit,time_min,time_p10,time_p50,"
            "time_p90,time_max,time_mean\r\n");
}

}  // namespace
