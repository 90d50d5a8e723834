// Batch runs: many settings files on one command line, each run as the
// dialogue runs it, with one line per run, the summary table, failures that
// do not end the batch and the warning of a suspicious split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "csv_records.h"
#include "fixtures.h"
#include "printf_reference.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// Each name must hold ".txt": the report's name is made by replacing that ending, and
// std::string::replace throws when find returns npos. The command line of the test below spells
// the same three names out again, so a change here has to be made there too.
const char* const organisms[] = {"ms2.txt", "t1uv.txt", "qbeta.txt"};

const std::string header =
    "settings,particle_file,report_file,model,A,B,unit,realizations,particles,min_particles,"
    "max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status\r\n";

// The README's batch, as it stands there; the summary table's page shows
// the same batch and the table it writes.
TEST(Batch, ThreeOrganismsOnOneParticleFileAsTheReadmeShowsThem) {
  const std::vector<std::vector<std::string>> commands = documentedExampleCommands("README.md");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(documentedExampleCommands("docs/command-line.md").front(), commands.front());
  TemporaryFolder folder;
  copyExamples(folder);
  const RunResult run = runUvredWith(folder.path, commands.front());
  EXPECT_EQ(run.out, documentedBlock("README.md", "ms2.txt: "));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(folder.file("summary.csv")),
            documentedBlock("docs/command-line.md", "settings,", "\r\n"));

  // Each report is the dialogue's, byte for byte.
  for (const char* settings : organisms) {
    TemporaryFolder dialogue;
    copyExamples(dialogue);
    const RunResult asked = runUvred(dialogue.path, std::string(settings) + "\n\n");
    ASSERT_EQ(asked.status, 0) << settings << ": " << asked.err;
    const std::string report =
        std::string(settings).replace(std::string(settings).find(".txt"), 4, "_report.txt");
    const std::string expected = readFile(dialogue.file(report));
    EXPECT_EQ(readFile(folder.file(report)), expected) << report;
    EXPECT_NE(expected.find("Mean RED"), std::string::npos) << report;
  }
}

// The field after `label` on the report's line that begins with it.
std::string reportField(const std::string& report, const std::string& label, std::size_t width) {
  // The line break in front ties the label to the start of a line. A label on the very first line
  // is found only if the caller puts a line break before the report, as the test below does.
  const std::size_t at = report.find("\n" + label);
  // The message takes the place of a figure, so the caller's comparison fails and shows which
  // label was absent.
  if (at == std::string::npos) return "no line " + label;
  return report.substr(at + 1 + label.size(), width);
}

// Parsed straight to float, because the comparison is of float values printed again; going through
// double could round twice. Text that is no number gives 0.
float real(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Every figure of the table, printed as the report prints it (printf's
// %.4E and %.3f of the float read back), is the report's: the table holds
// the very values the report was printed from.
TEST(Batch, SummaryFiguresPrintAsTheReports) {
  TemporaryFolder folder;
  copyExamples(folder);
  Settings one;  // a run of one realization
  one.particleFile = "one.dpm";
  one.modelCode = "1";
  one.coefficientA = "18.5";
  one.coefficientB = "2.0";
  one.reportFile = "one_report.txt";
  writeFile(folder.file("one.txt"), settingsFile(one));
  writeFile(folder.file("one.dpm"), uniformRealizations({{7, "1.234567e+02"}}));
  const RunResult run = runUvredWith(
      folder.path, {"-q", "--summary=s.csv", "ms2.txt", "t1uv.txt", "qbeta.txt", "one.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  const auto rows = parseCsv(readFile(folder.file("s.csv")));
  ASSERT_EQ(rows.size(), 5u);
  std::map<std::string, std::size_t> column;
  for (std::size_t c = 0; c < rows[0].size(); ++c) column[rows[0][c]] = c;
  ASSERT_EQ(column.size(), 18u);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    ASSERT_EQ(row.size(), 18u);
    const auto field = [&](const char* name) { return row[column.at(name)]; };
    SCOPED_TRACE(field("settings"));
    EXPECT_EQ(field("status"), "ok");
    // The sensitivity: the RED in mJ/cm^2 over the log inactivation its own
    // curve gives it, A L + B L^2 = RED (model 1) or B RED - A (model 2).
    {
      const double red = real(field("mean_red"));
      const double a = real(field("A"));
      const double b = real(field("B"));
      const bool quadratic = field("model") == "1";
      const double l = quadratic ? (std::sqrt(a * a + 4.0 * b * red) - a) / (2.0 * b) : b * red - a;
      EXPECT_NEAR(real(field("sensitivity")), (quadratic ? red : red / 10.0) / l,
                  1e-5 * real(field("sensitivity")));
    }
    const std::string report = "\n" + readFile(folder.file(field("report_file")));

    // The counts, from the realization lines.
    int realizations = 0;
    long particles = 0, fewest = 1L << 40, most = 0;
    for (std::size_t at = 0; (at = report.find('\n', at)) != std::string::npos; ++at) {
      const std::string line = report.substr(at + 1, 41);
      if (line.size() < 41 || line[5] != ',' || line[13] != ',') continue;  // not a realization
      ++realizations;
      const long count = std::strtol(line.substr(7, 6).c_str(), nullptr, 10);
      particles += count;
      fewest = std::min(fewest, count);
      most = std::max(most, count);
    }
    EXPECT_EQ(field("realizations"), std::to_string(realizations));
    EXPECT_EQ(field("particles"), std::to_string(particles));
    EXPECT_EQ(field("min_particles"), std::to_string(fewest));
    EXPECT_EQ(field("max_particles"), std::to_string(most));

    if (realizations == 1) {
      // No summary block: mean_red is the realization's RED.
      const std::size_t first = report.find("\n    1,");
      EXPECT_EQ(printfExponent(real(field("mean_red"))), report.substr(first + 30, 12));
      for (const char* name : {"sd_red", "se_red", "t", "ci95"}) EXPECT_EQ(field(name), "") << name;
      continue;
    }
    EXPECT_EQ(printfExponent(real(field("mean_red"))), reportField(report, "Mean RED = ", 12));
    EXPECT_EQ(printfExponent(real(field("sd_red"))),
              reportField(report, "Standard Deviation of RED = ", 12));
    EXPECT_EQ(printfExponent(real(field("se_red"))),
              reportField(report, "Standard Error of RED = ", 12));
    EXPECT_EQ(printfFixed(real(field("t"))), reportField(report, "t-value = ", 6));
    EXPECT_EQ(printfExponent(real(field("ci95"))),
              reportField(report, "95% confidence interval (plus/minus) = ", 12));
    EXPECT_EQ(field("unit") == "mJ/cm^2" ? " mJ/cm^2" : " J/m^2",
              report.substr(report.find("\nMean RED = ") + 24, field("unit").size() + 1));
  }
}

// Settings files for the failure cases: two good runs, a particle file
// that does not exist, a coefficient B so large that every surviving
// fraction is 0, which stops the run at realization 1.
void writeMixedBatch(const TemporaryFolder& folder) {
  // Writes everything the batches below name except missing.dpm and absent.txt, whose absence is
  // what those runs are to fail on. The report names differ, so no run overwrites another's
  // report.
  Settings good;
  good.reportFile = "good1.txt.red";
  writeFile(folder.file("good1.txt"), settingsFile(good));
  // The same object is changed for the second run, so whatever is not set again here carries over
  // from the first.
  good.reportFile = "good2.txt.red";
  good.modelCode = "1";
  good.coefficientA = "2";
  good.coefficientB = "0.5";
  writeFile(folder.file("good2.txt"), settingsFile(good));
  // Two realizations, of 3 particles at 100 and 2 at 300, shared by both good runs and by the one
  // that stops on its mathematics.
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  Settings missing;
  missing.particleFile = "missing.dpm";
  missing.reportFile = "missing.red";
  writeFile(folder.file("nodpm.txt"), settingsFile(missing));
  Settings other;
  other.coefficientB = "1e30";
  other.reportFile = "math.red";
  writeFile(folder.file("math.txt"), settingsFile(other));
}

// What the math stop prints by itself, the leading empty line included; runMathStop is given it
// together with the name of the settings file.
const std::string singError = "\nrun-time error M6202: MATH\n- log10: SING error\n";

const std::string good1Row =
    "good1.txt,output.dpm,good1.txt.red,2,0,0.01,J/"
    "m^2,2,5,2,3,200,141.42136,100,12.706,1270.6,10,ok\r\n";
// Model 1 makes the uniform doses of 100 and 300 J/m^2 REDs of 10 and 30
// mJ/cm^2; t * se = 12.706 * 10 rounds to the float above 127.06.
const std::string good2Row =
    "good2.txt,output.dpm,good2.txt.red,1,2,0.5,mJ/cm^2,2,5,2,3,20,14.142136,10,12.706,127.060005,"
    "4.3166246,ok\r\n";
const std::string nodpmRow =
    "nodpm.txt,missing.dpm,missing.red,2,0,0.01,J/m^2,,,,,,,,,,,file not found\r\n";
const std::string mathRow = "math.txt,output.dpm,math.red,2,0,1e+30,J/m^2,,,,,,,,,,,math error\r\n";
const std::string absentRow = "absent.txt,,,,,,,,,,,,,,,,,file not found\r\n";

TEST(Batch, FailedRunsBetweenGoodOnesGetTheirKindsAndTheFirstStatus) {
  TemporaryFolder folder;
  writeMixedBatch(folder);
  const RunResult run = runUvredWith(
      folder.path,
      {"good1.txt", "nodpm.txt", "math.txt", "absent.txt", "good2.txt", "--summary", "s.csv"});
  // Every run has its line, in the order of the command line, failed or not. The line rounds the
  // last interval to 127.06 where the table holds 127.060005.
  EXPECT_EQ(run.out,
            "good1.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n"
            "nodpm.txt: failed: file not found\n"
            "math.txt: failed: math error\n"
            "absent.txt: failed: file not found\n"
            "good2.txt: 2 realizations of 2 to 3 particles: RED 20 mJ/cm^2 +- 127.06 (95%)\n");
  EXPECT_EQ(run.err, runDiagnostic("nodpm.txt", "file not found", folder.file("missing.dpm"),
                                   "No such file or directory") +
                         runMathStop("math.txt", singError) +
                         runDiagnostic("absent.txt", "file not found", folder.file("absent.txt"),
                                       "No such file or directory"));
  // nodpm.txt fails first, with 2; the later math stop, which alone would give 3, does not replace
  // it.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("s.csv")),
            header + good1Row + nodpmRow + mathRow + absentRow + good2Row);
  // The run without its particle file opened no report; the math stop left
  // its header, as the dialogue's would.
  EXPECT_FALSE(fileExists(folder.file("missing.red")));
  EXPECT_EQ(readFile(folder.file("math.red")),
            "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n");
  // The last run comes after three failures, so its report shows that the batch went on to the
  // end.
  EXPECT_NE(readFile(folder.file("good2.txt.red")), "");
}

// A run that fails after its report was opened (here its particle file's
// second record cannot be read, or holds more realizations than the
// settings allow) leaves a report that was there as it was, and none
// where there was none.
TEST(Batch, AFailedRunLeavesNoNewReportAndAnEarlierOneAsItWas) {
  TemporaryFolder folder;
  writeFile(folder.file("bad.dpm"), particleHeader + record(reference, "1") +
                                        "((1.1e-01 2.0e-01 x.0e-01 1 2 3 4 5 6 7 8 9 10 1) a)\n");
  writeFile(folder.file("many.dpm"), uniformRealizations({{2, "100"}, {2, "100"}, {2, "100"}}));
  for (const char* name : {"bad", "many"}) {
    Settings settings;
    settings.particleFile = std::string(name) + ".dpm";
    settings.realizationCapacity = "2";
    settings.reportFile = std::string(name) + ".red";
    writeFile(folder.file(std::string(name) + ".txt"), settingsFile(settings));
  }
  const RunResult fresh = runUvredWith(folder.path, {"-q", "bad.txt", "many.txt"});
  EXPECT_EQ(fresh.status, 1) << fresh.err;
  EXPECT_FALSE(fileExists(folder.file("bad.red")));
  EXPECT_FALSE(fileExists(folder.file("many.red")));
  writeFile(folder.file("bad.red"), "an earlier report\r\n");
  writeFile(folder.file("many.red"), "an earlier report\r\n");
  const RunResult earlier = runUvredWith(folder.path, {"-q", "bad.txt", "many.txt"});
  EXPECT_EQ(earlier.err, fresh.err);
  EXPECT_EQ(readFile(folder.file("bad.red")), "an earlier report\r\n");
  EXPECT_EQ(readFile(folder.file("many.red")), "an earlier report\r\n");
}

// The two orders are needed together: 3 before 2 rules out the last or the smallest status, and 2
// before 3 rules out the largest.
TEST(Batch, ExitStatusIsTheFirstFailuresNotTheLargest) {
  TemporaryFolder folder;
  writeMixedBatch(folder);
  const RunResult mathFirst = runUvredWith(folder.path, {"math.txt", "nodpm.txt", "good1.txt"});
  EXPECT_EQ(mathFirst.status, 3);
  const RunResult missingFirst = runUvredWith(folder.path, {"absent.txt", "math.txt"});
  EXPECT_EQ(missingFirst.status, 2);
  const RunResult allGood = runUvredWith(folder.path, {"good1.txt", "good2.txt", "good1.txt"});
  EXPECT_EQ(allGood.status, 0);
  EXPECT_EQ(allGood.err, "");
}

TEST(Batch, NamesHoldingCommasAndQuotationMarksAreQuoted) {
  // No Windows file name holds a quotation mark: there the particle file's
  // name has apostrophes, and a settings file named with quotation marks is
  // an invalid name before its settings are read.
  const bool windows = windowsProgram();
  TemporaryFolder folder;
  Settings settings;
  const std::string particles = windows ? "say 'hi', twice.dpm" : "say \"hi\", twice.dpm";
  settings.particleFile = windows ? "\"" + particles + "\"" : "'" + particles + "'";
  settings.reportFile = "\"red, first.txt\"";
  writeFile(folder.file("a,b.txt"), settingsFile(settings));
  writeFile(folder.file(particles), uniformRealizations({{2, "100"}}));
  const std::string quoted = "plain \"q\".txt";
  if (!windows) writeFile(folder.file(quoted), settingsFile({}));
  const RunResult run = runUvredWith(folder.path, {"--summary", "-", "a,b.txt", quoted});
  const std::string particlesField =
      windows ? "\"say 'hi', twice.dpm\"" : "\"say \"\"hi\"\", twice.dpm\"";
  EXPECT_EQ(run.out,
            header + "\"a,b.txt\"," + particlesField +
                ",\"red, first.txt\",2,0,0.01,J/m^2,1,2,2,2,100,,,,,10,ok\r\n" +
                (windows ? "\"plain \"\"q\"\".txt\",,,,,,,,,,,,,,,,,invalid file name\r\n"
                         : "\"plain \"\"q\"\".txt\",output.dpm,red.txt,2,0,0.01,J/m^2,,,,,,,,,,,"
                           "file not found\r\n"));
  EXPECT_EQ(run.err, windows ? runDiagnostic(quoted, "invalid file name", folder.file(quoted),
                                             "Invalid argument")
                             : runDiagnostic(quoted, "file not found", folder.file("output.dpm"),
                                             "No such file or directory"));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(fileExists(folder.file("red, first.txt")));
}

TEST(Batch, TableOnStandardOutputKeepsTheLinesPerRunAway) {
  TemporaryFolder folder;
  writeMixedBatch(folder);
  // Both ways of giving the option's value are tried, before and after the settings file. The
  // first list spells out its type, because the element type cannot be deduced from nested braces
  // alone.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--summary", "-", "-q", "good1.txt"},
        {"--summary", "-", "good1.txt"},
        {"good1.txt", "--quiet", "--summary=-"}}) {
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.out, header + good1Row);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
  // Quiet drops the lines per run but neither the diagnostic nor the failure's status.
  const RunResult quiet = runUvredWith(folder.path, {"-q", "good1.txt", "nodpm.txt"});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, runDiagnostic("nodpm.txt", "file not found", folder.file("missing.dpm"),
                                     "No such file or directory"));
  EXPECT_EQ(quiet.status, 2);
}

// The count is passed as text with its noun, since one particle is written in the singular.
std::string warning(const std::string& settings, int realization, const std::string& count,
                    const std::string& largest) {
  return "uvred: " + settings + ": warning: realization " + std::to_string(realization) +
         " holds " + count + ", under a tenth of the largest " + largest +
         ": the reference position may recur inside a realization\n";
}

TEST(Batch, RealizationsFarBelowTheLargestAreWarnedOf) {
  TemporaryFolder folder;
  // Both tables must hold the sample, up to 220 particles in each of 14 realizations, or the run
  // would fail before it could warn.
  Settings settings;
  settings.particleCapacity = "300";
  settings.realizationCapacity = "20";
  writeFile(folder.file("steady.txt"), settingsFile(settings));
  // The split of a steady sample whose injection point recurs: six short
  // realizations, then eight of 220 particles.
  std::vector<std::pair<int, std::string>> sizes = {{4, "100"},  {7, "100"},  {1, "100"},
                                                    {12, "100"}, {13, "100"}, {4, "100"}};
  // A tenth of 220 is 22, so the first six realizations lie below the limit and these eight far
  // above it.
  sizes.insert(sizes.end(), 8, {220, "100"});
  writeFile(folder.file("output.dpm"), uniformRealizations(sizes));
  const RunResult run = runUvredWith(folder.path, {"steady.txt"});
  // Five realizations are named one by one; the sixth, of 4 particles, is only counted in the
  // closing line.
  EXPECT_EQ(run.err, warning("steady.txt", 1, "4 particles", "220") +
                         warning("steady.txt", 2, "7 particles", "220") +
                         warning("steady.txt", 3, "1 particle", "220") +
                         warning("steady.txt", 4, "12 particles", "220") +
                         warning("steady.txt", 5, "13 particles", "220") +
                         "uvred: steady.txt: warning: 1 more realization holds under a tenth of "
                         "the largest 220\n");
  // All doses are 100, so the exact interval would be 0; what is printed is the rounding left in
  // the computed REDs.
  EXPECT_EQ(
      run.out,
      "steady.txt: 14 realizations of 1 to 220 particles: RED 100 J/m^2 +- 2.7128e-05 (95%)\n");
  EXPECT_EQ(run.status, 0);

  // The dialogue says nothing of it.
  const RunResult asked = runUvred(folder.path, "steady.txt\n\n");
  EXPECT_EQ(asked.err, "");
  EXPECT_EQ(asked.status, 0);
}

TEST(Batch, AFileSplitIntoFragmentsIsCaughtThoughItsMedianIsOne) {
  TemporaryFolder folder;
  Settings settings;
  settings.particleCapacity = "3000";
  writeFile(folder.file("fragments.txt"), settingsFile(settings));
  // Six fragments and one whole realization: the median, 7, is a fragment
  // itself, and against it only the one of a single particle would stand
  // out. Against the largest, all six do; 220 of 2200 does not.
  writeFile(folder.file("output.dpm"), uniformRealizations({{4, "100"},
                                                            {7, "100"},
                                                            {1, "100"},
                                                            {12, "100"},
                                                            {13, "100"},
                                                            {220, "100"},
                                                            {2200, "100"}}));
  // The limit is strict: 220 is exactly a tenth of 2200 and is not warned of. With five warnings
  // there is no closing line that counts the rest, and -q does not silence them.
  const RunResult run = runUvredWith(folder.path, {"-q", "fragments.txt"});
  EXPECT_EQ(run.err, warning("fragments.txt", 1, "4 particles", "2200") +
                         warning("fragments.txt", 2, "7 particles", "2200") +
                         warning("fragments.txt", 3, "1 particle", "2200") +
                         warning("fragments.txt", 4, "12 particles", "2200") +
                         warning("fragments.txt", 5, "13 particles", "2200"));
  EXPECT_EQ(run.status, 0);
}

}  // namespace

namespace {

// A batch that reads one particle file once for every run that names it
// writes what runs of it one at a time write: the later runs on the same
// file, by another name too, take the read over; one whose capacities are
// too small reads for itself and fails as it would alone; every warning of
// a suspicious split is given again.
TEST(Batch, RunsOnTheSameParticleFileWriteWhatEachWritesAlone) {
  // Only what the runs are meant to differ in is a parameter. A follows from the model, and 20
  // realizations are more than either particle file holds.
  const auto settingsOf = [](const std::string& particles, const std::string& capacity,
                             const std::string& model, const std::string& b,
                             const std::string& report) {
    Settings s;
    s.particleFile = particles;
    s.particleCapacity = capacity;
    s.realizationCapacity = "20";
    s.modelCode = model;
    s.coefficientA = model == "1" ? "4.2" : "0.05";
    s.coefficientB = b;
    s.reportFile = report;
    return settingsFile(s);
  };
  // The order matters. small.txt stands between runs that can share a read, so its failure must
  // not spoil c.txt; d.txt names the same file by another path; other.txt comes before e.txt,
  // which goes back to the first file after a different one.
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"a.txt", settingsOf("output.dpm", "300", "2", "0.0085", "a_red.txt")},
      {"b.txt", settingsOf("output.dpm", "300", "1", "0.11", "b_red.txt")},
      {"small.txt", settingsOf("output.dpm", "100", "2", "0.0085", "small_red.txt")},
      {"c.txt", settingsOf("output.dpm", "300", "2", "0.01", "c_red.txt")},
      {"d.txt", settingsOf("\"./output.dpm\"", "300", "1", "1.5", "d_red.txt")},
      {"other.txt", settingsOf("other.dpm", "300", "2", "0.0085", "other_red.txt")},
      {"e.txt", settingsOf("output.dpm", "300", "2", "0.02", "e_red.txt")},
  };
  // The largest, 220, fits a capacity of 300 but not the 100 of small.txt. The realizations of 4
  // and 1 particles are under 22 and bring the warnings.
  std::vector<std::pair<int, std::string>> sizes = {{4, "120"},   {150, "80"},  {1, "60"},
                                                    {220, "100"}, {180, "140"}, {201, "90"}};
  const std::string particles = uniformRealizations(sizes);
  const std::string other = uniformRealizations({{30, "50"}, {40, "70"}});
  // Both folders get the same files, so any difference in the results comes from running together
  // or alone.
  const auto fill = [&](const TemporaryFolder& folder) {
    writeFile(folder.file("output.dpm"), particles);
    writeFile(folder.file("other.dpm"), other);
    for (const auto& [name, text] : runs) writeFile(folder.file(name), text);
  };
  const std::vector<std::string> tables = {"--summary", "summary.csv", "--distribution",
                                           "distribution.csv"};

  TemporaryFolder together;
  fill(together);
  std::vector<std::string> arguments = tables;
  for (const auto& run : runs) arguments.push_back(run.first);
  const RunResult batch = runUvredWith(together.path, arguments);

  std::string out, err, summary, distribution;
  int status = 0;
  TemporaryFolder alone;
  fill(alone);
  // Each single run writes the same two tables anew, so they have to be read before the next one
  // starts. The reports have names of their own and stay for the comparison at the end.
  for (const auto& run : runs) {
    std::vector<std::string> one = tables;
    one.push_back(run.first);
    const RunResult single = runUvredWith(alone.path, one);
    out += single.out;
    err += single.err;
    // Keeps the first status that is not 0, the rule by which a batch chooses its own.
    if (status == 0) status = single.status;
    const std::string rows = readFile(alone.file("summary.csv"));
    // The first table is taken whole; from the later ones the header is cut by starting two
    // characters after the first CR LF begins.
    summary += summary.empty() ? rows : rows.substr(rows.find("\r\n") + 2);
    const std::string distributionRows = readFile(alone.file("distribution.csv"));
    distribution += distribution.empty()
                        ? distributionRows
                        : distributionRows.substr(distributionRows.find("\r\n") + 2);
  }
  // The diagnostics name the folder the run was in.
  const std::string from = shownPath(alone.path);
  const std::string to = shownPath(together.path);
  // The search goes on after the inserted path, so a new path that happened to contain the old one
  // would not be replaced again.
  for (std::size_t at = err.find(from); at != std::string::npos;
       at = err.find(from, at + to.size()))
    err.replace(at, from.size(), to);
  EXPECT_EQ(batch.out, out);
  EXPECT_EQ(batch.err, err);
  // Without these two checks the comparison could pass on runs that neither failed nor warned, and
  // would then show nothing about either case.
  EXPECT_NE(err.find("table too small"), std::string::npos);
  EXPECT_NE(err.find("warning: realization 1"), std::string::npos) << err;
  EXPECT_EQ(batch.status, status);
  EXPECT_EQ(readFile(together.file("summary.csv")), summary);
  EXPECT_EQ(readFile(together.file("distribution.csv")), distribution);
  // The failed run's report is compared as well: what it leaves behind must not depend on the runs
  // around it.
  for (const char* report : {"a_red.txt", "b_red.txt", "c_red.txt", "d_red.txt", "other_red.txt",
                             "e_red.txt", "small_red.txt"})
    EXPECT_EQ(readFile(together.file(report)), readFile(alone.file(report))) << report;
  EXPECT_EQ(readFile(together.file("output.dpm")), particles);
}

}  // namespace
