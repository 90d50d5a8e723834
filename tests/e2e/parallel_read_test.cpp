// A particle file large enough to be read on several threads, run end to
// end with UVRED_THREADS unset (as many threads as the process may use),
// 3 and 1 (record by record): the console, the report file, the diagnostic
// and the exit status must be the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fixtures.h"
#include "run_uvred.h"
#include "solver_file.h"

namespace {

// Sets UVRED_THREADS for the runs started meanwhile, or unsets it.
class ThreadsSetting {
 public:
  explicit ThreadsSetting(const char* value) {
    if (const char* old = std::getenv("UVRED_THREADS")) old_ = old;
    if (value)
      ::setenv("UVRED_THREADS", value, 1);
    else
      ::unsetenv("UVRED_THREADS");
  }
  ~ThreadsSetting() {
    if (old_)
      ::setenv("UVRED_THREADS", old_->c_str(), 1);
    else
      ::unsetenv("UVRED_THREADS");
  }
  ThreadsSetting(const ThreadsSetting&) = delete;
  ThreadsSetting& operator=(const ThreadsSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

struct Outcome {
  RunResult run;
  std::string report;
};

// Capacities for the large files below, under model 1.
Settings largeFileSettings() {
  Settings settings;
  settings.particleCapacity = "40000";
  settings.realizationCapacity = "10";
  settings.modelCode = "1";
  settings.coefficientA = "18.5";
  settings.coefficientB = "2.0";
  return settings;
}

Outcome runWith(const char* threads, const std::string& particles) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile(largeFileSettings()));
  writeFile(folder.file("output.dpm"), particles);
  const ThreadsSetting setting(threads);
  Outcome outcome;
  outcome.run = runUvred(folder.path, "run.txt\n\n");
  outcome.report = readFile(folder.file("red.txt"));
  // The folder's name differs from run to run.
  const std::string path = shownPath(folder.file("output.dpm"));
  for (std::size_t at; (at = outcome.run.err.find(path)) != std::string::npos;)
    outcome.run.err.replace(at, path.size(), "PARTICLES");
  return outcome;
}

// About 28 MB: more than one thread's share of 8 MB on any machine with two
// processors or more.
const std::vector<int> sizes = {30000, 29990, 1, 29995, 30000, 29999};

void expectSameRuns(const std::string& particles) {
  const Outcome byRecord = runWith("1", particles);
  for (const char* threads : {static_cast<const char*>(nullptr), "3"}) {
    SCOPED_TRACE(threads ? threads : "UVRED_THREADS unset");
    const Outcome outcome = runWith(threads, particles);
    EXPECT_EQ(outcome.run.out, byRecord.run.out);
    EXPECT_EQ(outcome.report, byRecord.report);
    EXPECT_EQ(outcome.run.err, byRecord.run.err);
    EXPECT_EQ(outcome.run.status, byRecord.run.status);
  }
}

// The progress of realizations closed by a later record, each after an
// empty line; and that of a whole file, whose last realization the end
// closes.
std::string closedPairs(const std::vector<int>& counts) {
  std::string lines;
  for (std::size_t r = 0; r < counts.size(); ++r)
    lines += " \r\n" + pair(static_cast<int>(r + 1), counts[r]);
  return lines;
}
std::string progressOf(const std::vector<int>& counts) {
  return closedPairs(std::vector<int>(counts.begin(), counts.end() - 1)) +
         pair(static_cast<int>(counts.size()), counts.back());
}

TEST(ParallelRead, GivesTheSameRunOnEveryCountOfThreads) {
  const std::string particles = solverLines(sizes).text(false);
  ASSERT_GT(particles.size(), 24u << 20);
  expectSameRuns(particles);
  const Outcome outcome = runWith(nullptr, particles);
  EXPECT_EQ(outcome.run.out.substr(explanationLines().size(), progressOf(sizes).size()),
            progressOf(sizes));
  EXPECT_EQ(outcome.run.status, 0);
}

TEST(ParallelRead, GivesTheSameRunWithCrLf) { expectSameRuns(solverLines(sizes).text(true)); }

TEST(ParallelRead, GivesTheSameRunAroundARareForm) {
  // A record of the third realization with commas between its values, read
  // record by record from there on.
  SolverLines file = solverLines(sizes);
  std::string& line = file.lines[2 + 65000];
  for (char& c : line)
    if (c == ' ' || c == '\t') c = ',';
  line.replace(line.find(",injection"), 1, " ");
  expectSameRuns(file.text(false));
}

TEST(ParallelRead, GivesTheSameDiagnosticForAFaultLateInTheFile) {
  SolverLines file = solverLines(sizes);
  file.lines[2 + 140000] = "((1.0 2.0 3.0x";
  const Outcome outcome = runWith(nullptr, file.text(false));
  EXPECT_EQ(outcome.run.err,
            "uvred: value syntax error: PARTICLES: line 140003, column 11: \"3.0x\" is not a "
            "number\n");
  // Five realizations closed before the record of the sixth that fails.
  EXPECT_EQ(outcome.run.out, explanationLines() + closedPairs({30000, 29990, 1, 29995, 30000}));
  expectSameRuns(file.text(false));
}

// A file whose dose at `line` (from 1) is -250.
void negativeDoseAt(SolverLines& file, std::size_t line) {
  std::string& text = file.lines[line - 1];
  const std::size_t end = text.find(") injection");
  const std::size_t begin = text.find_last_of(" \t", end) + 1;
  text.replace(begin, end - begin, "-2.5e+02");
}

// Late in a large file, a record joined to the one before on its line, a
// negative dose and an end mark with records after it: the dialogue warns
// of each as the record-by-record reader does, whatever the threads.
TEST(ParallelRead, WarnsOfLateJoinsNegativeDosesAndAnEndMarkAsRecordByRecord) {
  SolverLines file = solverLines(sizes);
  file.lines[2 + 99999] += " " + file.lines[2 + 100000];
  file.lines.erase(file.lines.begin() + 2 + 100000);
  negativeDoseAt(file, 120003);
  const std::size_t unread = file.text(false).size();
  file.lines.insert(file.lines.begin() + 2 + 140000, "\x1a");
  const std::string text = file.text(false);
  const Outcome outcome = runWith(nullptr, text);
  EXPECT_EQ(outcome.run.err,
            "uvred: warning: PARTICLES: line 100002: a further record \"((\" follows the record "
            "on this line and is not read\n"
            "uvred: warning: PARTICLES: line 120003: 1 dose is negative, on this line; it is "
            "read as written, though no dose can be negative\n"
            "uvred: warning: PARTICLES: line 140003: the line 0x1A ends the file here, as it "
            "always does, and the " +
                std::to_string(text.size() - (text.find("\x1a\n") + 2)) +
                " bytes after it are not read\n");
  EXPECT_LT(text.size() - (text.find("\x1a\n") + 2), unread);
  EXPECT_EQ(outcome.run.status, 0);
  expectSameRuns(text);
}

// Late in a large file, a record joined to the one before by a lost line
// end, and ten records without a name ("))"): the dialogue warns of the
// join and of the five records it reads as names, the batch of the join
// alone, reading each line without a name as a whole record; whatever the
// threads, as record by record.
TEST(ParallelRead, ReadsLateJoinsAndRecordsWithoutANameAsRecordByRecord) {
  SolverLines file = solverLines(sizes);
  file.lines[2 + 99999] += file.lines[2 + 100000];
  file.lines.erase(file.lines.begin() + 2 + 100000);
  for (std::size_t line = 2 + 120000; line < 2 + 120010; ++line) {
    std::string& text = file.lines[line];
    text.replace(text.find(") injection"), std::string::npos, "))");
  }
  const std::string text = file.text(false);
  const std::string joined =
      "line 100002: a further record \"((\" follows the record on this line and is not read";
  const Outcome outcome = runWith(nullptr, text);
  EXPECT_EQ(outcome.run.err,
            "uvred: warning: PARTICLES: " + joined +
                "\nuvred: warning: PARTICLES: line 120003: the record on this line ends before "
                "its two texts and takes them from the next line, whose own record is not read: "
                "5 records are read as another record's texts; --dose reads the file as one "
                "record a line\n");
  EXPECT_EQ(outcome.run.status, 0);
  expectSameRuns(text);

  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile(largeFileSettings()));
  writeFile(folder.file("output.dpm"), text);
  std::optional<std::string> byRecord;
  for (const char* threads : {"1", "3", "8"}) {
    SCOPED_TRACE(threads);
    const RunResult run =
        runUvredWith(folder.path, {"--threads", threads, "-q", "--summary", "-", "run.txt"});
    EXPECT_EQ(run.err, runWarningLine("run.txt", folder.file("output.dpm"), joined) +
                           "uvred: run.txt: warning: realization 3 holds 1 particle, under a "
                           "tenth of the largest 30000: the reference position may recur inside "
                           "a realization\n");
    EXPECT_EQ(run.status, 0);
    // Every record but the one lost to the join.
    EXPECT_NE(run.out.find(",6," + std::to_string(30000 + 29990 + 1 + 29995 + 30000 + 29999 - 1) +
                           ",1,30000,"),
              std::string::npos)
        << run.out;
    if (!byRecord) byRecord = run.out;
    EXPECT_EQ(run.out, *byRecord);
  }
}

// A batch refuses the negative dose at its line and column on every count
// of threads.
TEST(ParallelRead, ABatchRefusesALateNegativeDoseAsRecordByRecord) {
  SolverLines file = solverLines(sizes);
  negativeDoseAt(file, 120003);
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile(largeFileSettings()));
  writeFile(folder.file("output.dpm"), file.text(false));
  const std::string& line = file.lines[120002];
  const std::string column = std::to_string(line.find("-2.5e+02") + 1);
  for (const char* threads : {"1", "3", "8"}) {
    SCOPED_TRACE(threads);
    const RunResult run = runUvredWith(folder.path, {"--threads", threads, "run.txt"});
    EXPECT_EQ(run.err, runDiagnostic("run.txt", "value conversion error", folder.file("output.dpm"),
                                     "line 120003, column " + column +
                                         ": \"-2.5e+02\" is not a dose: a dose cannot be "
                                         "negative, NaN or infinite"));
    EXPECT_EQ(run.status, 1);
  }
}

// Model 1 with A = 1 and B = -1: a dose of 1 gives a discriminant of 0.6,
// one of 10 a negative one; realizations of `particles` each, those of
// `failing` with the dose 10, and settings that hold them.
std::string failingRealizations(int realizations, int particles, const std::vector<int>& failing) {
  std::vector<std::pair<int, std::string>> sizes(static_cast<std::size_t>(realizations),
                                                 {particles, "1"});
  for (const int r : failing) sizes[static_cast<std::size_t>(r - 1)].second = "10";
  return uniformRealizations(sizes);
}
Settings mathErrorSettings(int realizations, int particles) {
  Settings settings;
  settings.particleCapacity = std::to_string(particles + 1);
  settings.realizationCapacity = std::to_string(realizations);
  settings.modelCode = "1";
  settings.coefficientA = "1";
  settings.coefficientB = "-1";
  return settings;
}

// The dialogue on run.txt in `folder` on one thread, on the threads the
// process may use and on 3, each with the console, report, diagnostic and
// exit status of the first.
std::vector<Outcome> runsOnEveryCountOfThreads(const TemporaryFolder& folder) {
  std::vector<Outcome> outcomes;
  for (const char* threads : {"1", static_cast<const char*>(nullptr), "3"}) {
    SCOPED_TRACE(threads ? threads : "UVRED_THREADS unset");
    writeFile(folder.file("red.txt"), "");
    const ThreadsSetting setting(threads);
    Outcome outcome;
    outcome.run = runUvred(folder.path, "run.txt\n\n");
    outcome.report = readFile(folder.file("red.txt"));
    if (!outcomes.empty()) {
      EXPECT_EQ(outcome.run.out, outcomes[0].run.out);
      EXPECT_EQ(outcome.run.err, outcomes[0].run.err);
      EXPECT_EQ(outcome.run.status, outcomes[0].run.status);
      EXPECT_EQ(outcome.report, outcomes[0].report);
    }
    outcomes.push_back(outcome);
  }
  return outcomes;
}

// The first failing realization stops the run after the lines of every
// realization before it, on every count of threads.
void expectAMathErrorToStopAt(int realizations, int particles, const std::vector<int>& failing) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile(mathErrorSettings(realizations, particles)));
  writeFile(folder.file("output.dpm"), failingRealizations(realizations, particles, failing));
  const int stop = *std::min_element(failing.begin(), failing.end());
  for (const Outcome& outcome : runsOnEveryCountOfThreads(folder)) {
    const RunResult& run = outcome.run;
    const std::string& report = outcome.report;
    EXPECT_EQ(run.err, "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n");
    EXPECT_EQ(run.status, 3);
    // The header and the realizations before the failing one.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), stop);
    const std::size_t lastLine = report.rfind('\n', report.size() - 2) + 1;
    char lead[32];
    std::snprintf(lead, sizeof lead, "%5d, %6d,", stop - 1, particles);
    EXPECT_EQ(report.substr(lastLine, std::strlen(lead)), lead);
    // Every pair, then the result lines of the realizations before it.
    std::vector<int> counts(static_cast<std::size_t>(realizations), particles);
    EXPECT_EQ(run.out.substr(0, explanationLines().size() + progressOf(counts).size()),
              explanationLines() + progressOf(counts));
    std::size_t results = 0;
    for (std::size_t at = 0; (at = run.out.find("\nRED =", at)) != std::string::npos; ++at)
      ++results;
    EXPECT_EQ(results, static_cast<std::size_t>(stop - 1));
  }
}

TEST(ParallelRead, AMathErrorStopsAtItsRealizationOnEveryCountOfThreads) {
  // 600 realizations of 300 particles: enough doses for one batch of
  // realizations to be evaluated on several threads.
  expectAMathErrorToStopAt(600, 300, {450});
}

TEST(ParallelRead, AMathErrorInALaterBatchOfRealizationsStopsAtItsRealization) {
  // Realizations are evaluated 1024 at a time: 1500 of 150 particles put
  // the failing ones in the second batch, with doses enough for it to be
  // evaluated on several threads, and a later failure in the same batch.
  expectAMathErrorToStopAt(1500, 150, {1450, 1200});
}

// The realizations a parallel read evaluates while it goes on wait for the
// read's end: realization 100 of 600 fails its evaluation, and a record of
// realization 500 holds a value that fails (the read's fault ends the run)
// or is written with commas (read record by record from there on; the math
// error stops the run at realization 100 after all). Every count of threads
// gives the bytes of one thread.
TEST(ParallelRead, AMathErrorFoundWhileTheFileIsReadWaitsForTheReadToEnd) {
  const std::string file = failingRealizations(600, 300, {100});
  // Realization 500's sixth record, on line 2 + 499 * 300 + 6.
  std::size_t begin = 0;
  for (int line = 1; line < 2 + 499 * 300 + 6; ++line) begin = file.find('\n', begin) + 1;
  const std::size_t end = file.find('\n', begin);
  const std::string line = file.substr(begin, end - begin);
  std::string commas = line;
  for (char& c : commas)
    if (c == ' ') c = ',';
  commas.replace(commas.find(",injection"), 1, " ");
  struct Late {
    const char* name;
    std::string record;
    const char* err;
    int status;
  };
  const Late lates[] = {
      {"a value that fails", line.substr(0, 20) + "x" + line.substr(20),
       "uvred: value syntax error: ", 1},
      {"a rare form", commas, "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n", 3},
  };
  for (const Late& late : lates) {
    SCOPED_TRACE(late.name);
    TemporaryFolder folder;
    writeFile(folder.file("run.txt"), settingsFile(mathErrorSettings(600, 300)));
    writeFile(folder.file("output.dpm"), file.substr(0, begin) + late.record + file.substr(end));
    const Outcome outcome = runsOnEveryCountOfThreads(folder).front();
    EXPECT_EQ(outcome.run.err.substr(0, std::strlen(late.err)), late.err);
    EXPECT_EQ(outcome.run.status, late.status);
    // The math error's report: its header and the 99 realizations before.
    if (late.status == 3) {
      EXPECT_EQ(std::count(outcome.report.begin(), outcome.report.end(), '\n'), 100);
    }
  }
}

// A study evaluates each organism on each realization while the file is
// still read, each organism a task of its own: an organism whose
// realization 100 of 600 fails its evaluation (model 2 with B = 30 leaves
// no survivor of the dose 10 that a float holds) stops at it, after the report's lines of the
// 99 before it, while the others complete; every count of threads gives
// the bytes of one thread, reports and summary alike.
TEST(ParallelRead, AStudyEvaluatesEveryOrganismWhileTheFileIsRead) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), failingRealizations(600, 300, {100}));
  writeFile(folder.file("organisms.csv"),
            "name,model,A,B\nMS2,1,17.5,1.5\nDead,2,0,30\nQbeta,2,0.05,0.0085\n");
  ::mkdir(folder.file("reports").c_str(), 0755);
  const std::vector<std::string> reports = {"output_MS2_report.txt", "output_Dead_report.txt",
                                            "output_Qbeta_report.txt"};
  std::optional<RunResult> first;
  std::vector<std::string> firstFiles;
  for (const char* threads : {"1", static_cast<const char*>(nullptr), "3"}) {
    SCOPED_TRACE(threads ? threads : "UVRED_THREADS unset");
    const ThreadsSetting setting(threads);
    const RunResult run =
        runUvredWith(folder.path, {"--organisms", "organisms.csv", "--summary", "s.csv",
                                   "--reports", "reports", "output.dpm"});
    std::vector<std::string> files = {readFile(folder.file("s.csv"))};
    for (const std::string& report : reports)
      files.push_back(readFile(folder.file("reports/" + report)));
    if (!first) {
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.err,
                "\nrun-time error M6202: MATH\n- log10: SING error\n"
                "uvred: Dead on output.dpm: stopped by the math error above\n");
      const std::string& dead = files[2];
      EXPECT_EQ(std::count(dead.begin(), dead.end(), '\n'), 100);
      // The header, every realization and the summary block.
      for (const std::size_t done : {std::size_t{1}, std::size_t{3}})
        EXPECT_EQ(std::count(files[done].begin(), files[done].end(), '\n'), 1 + 600 + 7);
      first = run;
      firstFiles = files;
      continue;
    }
    EXPECT_EQ(run.out, first->out);
    EXPECT_EQ(run.err, first->err);
    EXPECT_EQ(run.status, first->status);
    EXPECT_EQ(files, firstFiles);
  }
}

// A batch on a terminal shows the bytes read while the threads read them:
// the line grows, the count never goes back, and it ends at the whole file.
TEST(ParallelRead, ABatchShowsTheBytesReadAsTheThreadsReadThem) {
  if (windowsProgram()) GTEST_SKIP() << "wine draws its console on the terminal in its own way";
  TemporaryFolder folder;
  writeFile(folder.file("big.txt"), settingsFile(largeFileSettings()));
  const std::string particles = solverLines(sizes).text(false);
  writeFile(folder.file("output.dpm"), particles);
  RunOptions options;
  options.arguments = {"--quiet", "big.txt"};
  options.errorToTerminal = true;
  const ThreadsSetting setting("4");
  const RunResult run = runUvred(folder.path, "", options);
  EXPECT_EQ(run.status, 0) << run.err;
  // Each drawing "[1/1] big.txt  <read> of <size> MB (<percent>%)".
  std::vector<std::pair<long long, long long>> drawn;
  for (std::size_t begin = 1, end; (end = run.err.find('\r', begin)) != std::string::npos;
       begin = end + 1) {
    long long read = -1, size = -1, percent = -1;
    if (std::sscanf(run.err.c_str() + begin, "[1/1] big.txt  %lld of %lld MB (%lld%%)", &read,
                    &size, &percent) == 3)
      drawn.emplace_back(read, percent);
  }
  ASSERT_FALSE(drawn.empty()) << run.err;
  for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_GT(drawn[i], drawn[i - 1]);
  EXPECT_EQ(drawn.back(),
            std::make_pair(static_cast<long long>(particles.size() / 1000000), 100LL));
}

// --threads sets a batch's threads, before UVRED_THREADS: the reports are
// the same bytes as the dialogue's at every count, and a count the
// environment gives that is no count warns only where --threads is absent.
TEST(ParallelRead, ABatchReadsOnTheThreadsItsOptionGives) {
  TemporaryFolder folder;
  Settings settings = largeFileSettings();
  settings.reportFile = "batch.txt";
  writeFile(folder.file("big.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), solverLines(sizes).text(true));
  const Outcome dialogue = runWith("1", readFile(folder.file("output.dpm")));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--threads", "1", "big.txt"},
        {"--threads=5", "big.txt"},
        {"big.txt"}}) {
    SCOPED_TRACE(arguments[0]);
    const ThreadsSetting setting("many");
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(folder.file("batch.txt")), dialogue.report);
    EXPECT_EQ(run.err.find("UVRED_THREADS") != std::string::npos, arguments.size() == 1) << run.err;
  }
}

TEST(ParallelRead, AnInvalidThreadCountIsIgnoredWithAWarning) {
  const std::string particles = uniformRealizations({{3, "200"}, {2, "100"}});
  const Outcome usual = runWith(nullptr, particles);
  const Outcome outcome = runWith("many", particles);
  EXPECT_EQ(outcome.run.out, usual.run.out);
  EXPECT_EQ(outcome.report, usual.report);
  EXPECT_EQ(outcome.run.status, 0);
  // The count it reads with is this machine's.
  const std::string warning =
      "uvred: UVRED_THREADS=\"many\" is not a thread count from 1 to 1024; reading with ";
  EXPECT_EQ(outcome.run.err.substr(0, warning.size()), warning);
  EXPECT_EQ(outcome.run.err.back(), '\n');
}

}  // namespace
