// The report page as the program writes it: its tables hold what the CSV
// tables and the settings hold, its particle files carry the digest that
// sha256sum gives, it is refused where it would destroy a file the batch
// must keep, and in headless Chromium it loads without a request outside
// itself and prints on A4 and Letter with every table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "page_tables.h"
#include "picture_checks.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// The elements of a kind (`<line`, ...) in every group of a class, across
// the parts of a picture.
std::size_t groupElements(const std::string& svg, const std::string& group,
                          const std::string& element) {
  const std::string open = "<g class=\"" + group + "\">";
  std::size_t found = 0;
  for (std::size_t begin = svg.find(open); begin != std::string::npos;
       begin = svg.find(open, begin + 1)) {
    const std::size_t end = svg.find("</g>", begin);
    for (std::size_t at = svg.find(element, begin); at < end; at = svg.find(element, at + 1))
      ++found;
  }
  return found;
}

using Rows = PageRows;

// "2023-11-14 22:13:20 UTC", by the C library's calendar.
std::string utcTime(long long seconds) {
  const time_t time = static_cast<time_t>(seconds);
  tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// 2023-11-14 22:13:20 UTC
constexpr time_t fixedTime = 1700000000;

void setModified(const std::string& path) {
  const utimbuf times{fixedTime, fixedTime};
  // A failed assertion in a helper leaves only the helper; the calling test is marked as failed
  // but runs on.
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The page of the example batch, table by table as a reviewer reads it:
// headings in words with their units, figures to five significant digits
// and the half-width to two, the runs of model 2 in the picture's mJ/cm²
// with a note that says so, each run's model as its equation with A and B
// in their units, and each particle file with the digest sha256sum gives.
TEST(ReportPage, HoldsTheBatchAsAReviewerReadsIt) {
  TemporaryFolder folder;
  copyExamples(folder);
  setModified(folder.file("output.dpm"));
  const std::vector<std::string> arguments = {
      "-q",       "--summary", "summary.csv", "--distribution=distribution.csv",
      "--report", "page.html", "ms2.txt",     "t1uv.txt",
      "qbeta.txt"};
  RunOptions options;
  options.environment = {{"SOURCE_DATE_EPOCH", "1700000000"}};
  const RunResult run = runUvredWith(folder.path, arguments, options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = readFile(folder.file("page.html"));

  const Rows summary = {
      {"settings file", "realizations", "particles", "fewest particles in a realization",
       "most particles in a realization", "mean RED (mJ/cm²)", "standard deviation (mJ/cm²)",
       "standard error (mJ/cm²)"},
      {"ms2.txt", "5", "1498", "299", "300", "13.304", "0.30865", "0.13803"},
      {"t1uv.txt", "5", "1498", "299", "300", "7.4345", "0.25113", "0.11231"},
      {"qbeta.txt", "5", "1498", "299", "300", "11.255", "0.16356", "0.073145"},
      {"settings file", "t (95%, two-sided)", "95% confidence half-width (mJ/cm²)",
       "sensitivity (mJ/cm² per log)", "status"},
      {"ms2.txt", "2.7705", "0.38", "18.574", "ok"},
      {"t1uv.txt", "2.7705", "0.31", "4.3864", "ok"},
      {"qbeta.txt", "2.7705", "0.20", "12.413", "ok"}};
  EXPECT_EQ(pageTableRows(html, "summary"), summary);
  // The CSV table keeps every digit, qbeta.txt's in its own J/m^2.
  EXPECT_NE(readFile(folder.file("summary.csv")).find(",13.303694,"), std::string::npos);
  EXPECT_NE(readFile(folder.file("summary.csv")).find(",112.55042,"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"note\">The REDs and doses of runs in J/m² are shown here in "
                      "mJ/cm² (1 mJ/cm² = 10 J/m²); their report files and the CSV tables hold "
                      "them in J/m².</p>"),
            std::string::npos);
  const Rows models = {
      {"settings file or organism", "model", "equation", "A", "B", "particle doses read in"},
      {"ms2.txt", "1", "d = A·L + B·L², d in mJ/cm²", "17.5 mJ/cm² per log", "1.5 mJ/cm² per log²",
       "J/m²"},
      {"t1uv.txt", "1", "d = A·L + B·L², d in mJ/cm²", "4.2 mJ/cm² per log", "0.11 mJ/cm² per log²",
       "J/m²"},
      {"qbeta.txt", "2", "L = B·D − A, D in J/m²", "0.05 log", "0.0085 log per J/m²", "J/m²"}};
  EXPECT_EQ(pageTableRows(html, "models"), models);
  const Rows settings = {{"settings file", "particle file", "particle capacity",
                          "realization capacity", "report file", "status"},
                         {"ms2.txt", "output.dpm", "5000", "20", "ms2_report.txt", "ok"},
                         {"t1uv.txt", "output.dpm", "5000", "20", "t1uv_report.txt", "ok"},
                         {"qbeta.txt", "output.dpm", "5000", "20", "qbeta_report.txt", "ok"}};
  EXPECT_EQ(pageTableRows(html, "settings"), settings);
  const CommandResult sum = runCommand("sha256sum '" + folder.file("output.dpm") + "'");
  ASSERT_EQ(sum.status, 0);
  const Rows files = {{"output.dpm", shownPath(folder.file("output.dpm")),
                       std::to_string(readFile(folder.file("output.dpm")).size()),
                       "2023-11-14 22:13:20 UTC", "1498", sum.out.substr(0, 64),
                       "ms2.txt, t1uv.txt, qbeta.txt"}};
  EXPECT_EQ(pageParticleFiles(html), files);
  EXPECT_NE(html.find("<p class=\"digests\">A digest is checked with <code>sha256sum FILE</code> "
                      "on Linux, <code>shasum -a 256 FILE</code> on macOS and "
                      "<code>Get-FileHash -Algorithm SHA256 FILE</code> in PowerShell on Windows, "
                      "which shows it in capitals.</p>"),
            std::string::npos);
  // The distribution in two blocks of columns; realization 1 of ms2.txt,
  // whose doses the CSV table holds as 0.94712,...,18.464,...,26.53431880664827.
  const Rows distribution = pageTableRows(html, "distribution");
  ASSERT_EQ(distribution.size(), 2u * 19);
  EXPECT_EQ(distribution[0],
            (std::vector<std::string>{"settings file", "realization", "particles",
                                      "minimum dose (mJ/cm²)", "5th percentile dose (mJ/cm²)",
                                      "10th percentile dose (mJ/cm²)", "median dose (mJ/cm²)",
                                      "90th percentile dose (mJ/cm²)"}));
  EXPECT_EQ(distribution[1], (std::vector<std::string>{"ms2.txt", "1", "300", "0.94712", "3.7901",
                                                       "5.556", "18.464", "59.99"}));
  EXPECT_EQ(distribution[19],
            (std::vector<std::string>{"settings file", "realization",
                                      "95th percentile dose (mJ/cm²)", "maximum dose (mJ/cm²)",
                                      "mean dose (mJ/cm²)", "RED (mJ/cm²)", "RED / mean dose"}));
  EXPECT_EQ(distribution[20], (std::vector<std::string>{"ms2.txt", "1", "76.293", "173.72",
                                                        "26.534", "13.59", "0.51218"}));
  // qbeta.txt's mean RED of 112.55042 J/m^2, in mJ/cm^2.
  EXPECT_EQ(distribution[37], (std::vector<std::string>{"qbeta.txt", "all", "74.07", "197.6",
                                                        "25.09", "11.255", "0.44859"}));
  EXPECT_NE(html.find("Written by uvred 1.0 from <code>uvred -q --summary summary.csv "
                      "--distribution=distribution.csv --report page.html ms2.txt t1uv.txt "
                      "qbeta.txt</code></p>\n<p class=\"made\">Made on 2023-11-14 22:13:20 "
                      "UTC</p>\n"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"warnings\">The batch gave no warning.</p>"), std::string::npos);
  // The picture inline, as --plot draws it but drawn for the sheet, in
  // parts 560 px wide: the same title, lines, lanes and marks.
  const RunResult plot =
      runUvredWith(folder.path, {"-q", "--plot", "-", "ms2.txt", "t1uv.txt", "qbeta.txt"});
  const std::size_t figureStart = html.find("<figure>\n<svg ");
  ASSERT_NE(figureStart, std::string::npos);
  const std::string figure = html.substr(figureStart, html.find("</figure>") - figureStart);
  EXPECT_EQ(figure.find("<?xml"), std::string::npos);
  EXPECT_EQ(figure.find("width=\"1100.00\""), std::string::npos);
  EXPECT_NE(figure.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                        "width=\"560.00\""),
            std::string::npos);
  const auto title = [](const std::string& svg) {
    const std::size_t from = svg.find("<title>");
    return svg.substr(from, svg.find("</title>") - from);
  };
  EXPECT_EQ(title(figure), title(plot.out));
  for (const auto& [group, element] :
       {std::pair{"histograms", "<path"}, std::pair{"cumulative", "<path"},
        std::pair{"mean-doses", "<line"}, std::pair{"mean-reds", "<line"},
        std::pair{"reds", "<circle"}, std::pair{"reds", "<rect"}}) {
    EXPECT_GT(groupElements(plot.out, group, element), 0u) << group;
    EXPECT_EQ(groupElements(figure, group, element), groupElements(plot.out, group, element))
        << group;
  }
  // Nothing that could reach outside the file, and a policy that forbids it.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<img"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""),
            std::string::npos);
}

// The page says when it was made, by the clock, or by SOURCE_DATE_EPOCH
// where that is set: two pages of one batch are then the same bytes, and
// without it they differ in that one line alone.
TEST(ReportPage, SaysWhenItWasMadeOnALineOfItsOwn) {
  TemporaryFolder folder;
  copyExamples(folder);
  const auto page = [&](const std::vector<std::pair<std::string, std::string>>& environment) {
    RunOptions options;
    options.environment = environment;
    const RunResult run =
        runUvredWith(folder.path, {"-q", "--report", "page.html", "ms2.txt", "qbeta.txt"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    return readFile(folder.file("page.html"));
  };
  const auto madeLine = [](const std::string& html) {
    const std::size_t at = html.find("<p class=\"made\">");
    return at == std::string::npos ? std::string() : html.substr(at, html.find('\n', at) - at);
  };
  const auto withoutMadeLine = [&](std::string html) {
    const std::string line = madeLine(html);
    return html.erase(html.find(line), line.size());
  };
  const std::string fixed = page({{"SOURCE_DATE_EPOCH", "1700000000"}});
  EXPECT_EQ(madeLine(fixed), "<p class=\"made\">Made on 2023-11-14 22:13:20 UTC</p>");
  EXPECT_EQ(page({{"SOURCE_DATE_EPOCH", "1700000000"}}), fixed);
  EXPECT_EQ(madeLine(page({{"SOURCE_DATE_EPOCH", "4107542400"}})),
            "<p class=\"made\">Made on 2100-03-01 00:00:00 UTC</p>");
  // By the clock: a time between the run's start and its end, to the
  // second. std::time reads Linux's coarse clock, which lags the precise
  // one by up to a tick, and the Windows program under wine reads the
  // precise one: so the start is read from the coarse clock and the end
  // from the precise one, which neither clock read in between can pass.
  const long long before = static_cast<long long>(std::time(nullptr));
  const std::string clocked = page({});
  const long long after = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  const std::string line = madeLine(clocked);
  bool between = false;
  for (long long second = before; second <= after; ++second)
    between = between || line == "<p class=\"made\">Made on " + utcTime(second) + "</p>";
  EXPECT_TRUE(between) << line;
  EXPECT_EQ(withoutMadeLine(clocked), withoutMadeLine(fixed));
}

TEST(ReportPage, ListsEachWarningAndEachParticleFileOnce) {
  TemporaryFolder folder;
  Settings steady;
  steady.particleCapacity = "300";
  steady.realizationCapacity = "20";
  writeFile(folder.file("steady.txt"), settingsFile(steady));
  steady.reportFile = "again.txt";
  writeFile(folder.file("again.txt.set"), settingsFile(steady));
  std::vector<std::pair<int, std::string>> sizes = {{4, "100"}, {7, "100"}};
  sizes.insert(sizes.end(), 8, {220, "100"});
  writeFile(folder.file("output.dpm"), uniformRealizations(sizes));
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--report", "page.html", "steady.txt", "again.txt.set"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = readFile(folder.file("page.html"));
  std::string listed;
  for (std::size_t at = html.find("<li>"); at != std::string::npos; at = html.find("<li>", at + 1))
    listed += unescapedHtml(html.substr(at + 4, html.find("</li>", at) - at - 4)) + "\n";
  EXPECT_EQ(listed, run.err);                     // every warning line, the second run's too
  EXPECT_EQ(pageParticleFiles(html).size(), 1u);  // output.dpm
}

// A pipe, a FIFO or a device is read once, by the run: a second reader for
// the hash would take part of the stream (the run would read some of the
// records and give a wrong figure) or, on an endless device, never end. The
// page says such a file is not hashed; its figures are those of the same
// bytes in a regular file.
TEST(ReportPage, AStreamIsReadOnceAndNotHashed) {
  if (windowsProgram()) GTEST_SKIP() << "wine has no FIFO and no /dev/stdin";
  TemporaryFolder regular;
  copyExamples(regular);
  const RunResult expected = runUvredWith(regular.path, {"ms2.txt"});
  ASSERT_EQ(expected.status, 0) << expected.err;
  const std::string particles = readFile(regular.file("output.dpm"));
  for (const char* stream : {"a FIFO", "standard input"}) {
    SCOPED_TRACE(stream);
    TemporaryFolder folder;
    copyExamples(folder);
    std::filesystem::remove(folder.file("output.dpm"));
    Settings settings;
    settings.particleFile = std::string(stream) == "a FIFO" ? "output.dpm" : "'/dev/stdin'";
    settings.particleCapacity = "5000";
    settings.realizationCapacity = "20";
    settings.modelCode = "1";
    settings.coefficientA = "17.5";
    settings.coefficientB = "1.5";
    settings.reportFile = "ms2_report.txt";
    writeFile(folder.file("ms2.txt"), settingsFile(settings));
    RunOptions options;
    options.arguments = {"--report", "page.html", "ms2.txt"};
    const RunResult run = std::string(stream) == "a FIFO"
                              ? runUvredOnFifo(folder.path, "output.dpm", particles, options)
                              : runUvred(folder.path, particles, options);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(readFile(folder.file("ms2_report.txt")), readFile(regular.file("ms2_report.txt")));
    const Rows files = pageParticleFiles(readFile(folder.file("page.html")));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0][2], "unknown");
    EXPECT_EQ(files[0][4], "1498");
    EXPECT_EQ(files[0][5], "not hashed: not a regular file");
  }
}

// An endless device ends the run at once (its first line is longer than a
// line may be), and the batch with it: nothing waits for a hash of it.
TEST(ReportPage, AnEndlessDeviceEndsTheRunAndTheBatchAtOnce) {
  if (windowsProgram()) GTEST_SKIP() << "Windows has no /dev/zero";
  TemporaryFolder folder;
  Settings settings;
  settings.particleFile = "'/dev/zero'";
  writeFile(folder.file("zero.txt"), settingsFile(settings));
  RunOptions options;
  options.arguments = {"-q", "--report", "page.html", "zero.txt"};
  Child child = startUvred(folder.path, options);
  // A minute is far more than the run needs; a batch that waits for the
  // hash of an endless file never ends.
  siginfo_t ended{};
  bool done = false;
  for (int tenths = 0; tenths < 600 && !done; ++tenths) {
    done =
        ::waitid(P_PID, static_cast<id_t>(child.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == child.pid;
    if (!done) ::usleep(100000);
  }
  if (!done) ::kill(child.pid, SIGKILL);
  EXPECT_TRUE(done) << "the batch did not end";
  const RunResult run = finishUvred(child);
  EXPECT_EQ(run.err, runDiagnostic("zero.txt", "value syntax error", "/dev/zero",
                                   "line 1: the line is longer than 4194304 bytes (4 MiB), the "
                                   "longest a line may be"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(pageParticleFiles(readFile(folder.file("page.html"))).size(), 0u);
}

// One refusal: the arguments follow "-q" on the command line, and the file in kept must hold the
// same bytes after the run as before it.
struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string kept;    // the file the page would have been
  std::string reason;  // of the diagnostic
};

TEST(ReportPage, IsRefusedWhereItWouldDestroyAFileTheBatchKeeps) {
  const RefusedCase cases[] = {
      {"a settings file",
       {"--report", "ms2.txt", "ms2.txt"},
       "ms2.txt",
       "it is the settings file ms2.txt"},
      {"the summary table",
       {"--summary", "s.csv", "--report", "s.csv", "ms2.txt"},
       "s.csv",
       "it is the summary table"},
      {"the picture",
       {"--plot", "p.svg", "--report", "p.svg", "ms2.txt"},
       "p.svg",
       "it is the picture"},
      {"the particle file",
       {"--report", "output.dpm", "ms2.txt"},
       "output.dpm",
       "it is the particle file output.dpm"},
  };
  // Each case gets a fresh folder, so nothing an earlier case left behind can affect it.
  for (const RefusedCase& refused : cases) {
    SCOPED_TRACE(refused.name);
    TemporaryFolder folder;
    copyExamples(folder);
    const std::string before = "kept as it was\n";
    // The settings and particle files come with the examples and keep their own contents. The CSV
    // table and the picture do not exist yet, so they are created here to give the run something
    // it could destroy.
    if (!fileExists(folder.file(refused.kept))) writeFile(folder.file(refused.kept), before);
    const std::string kept = readFile(folder.file(refused.kept));
    std::vector<std::string> arguments = {"-q"};
    arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.status, 2);
    // The diagnostic is searched for within standard error, so other lines around it do not fail
    // the case.
    EXPECT_NE(run.err.find("uvred: cannot open: " + shownPath(folder.file(refused.kept)) + ": " +
                           refused.reason),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(folder.file(refused.kept)), kept);
  }
}

// ms2.txt names ms2_report.txt as its report, so page and report would be one file. The missing
// report of t1uv.txt shows that the batch did not go on to its second run either.
TEST(ReportPage, ThatIsARunsReportIsRefusedBeforeAnyRunAndTheReportKept) {
  TemporaryFolder folder;
  copyExamples(folder);
  writeFile(folder.file("ms2_report.txt"), "an earlier report\r\n");
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--report", "ms2_report.txt", "ms2.txt", "t1uv.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("ms2_report.txt"), "it is the report page"));
  EXPECT_EQ(readFile(folder.file("ms2_report.txt")), "an earlier report\r\n");
  EXPECT_FALSE(fileExists(folder.file("t1uv_report.txt")));
}

// Headless Chromium with a profile of its own and nothing in the background.
std::string chromium(const std::string& profile) {
  // Builds only the common part of the command; callers append their own switches and the
  // document. The profile path stands in single quotes, so it must not contain one.
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      profile + "'";
  // Chromium does not start as root with its sandbox on, as happens when tests run in a container.
  if (geteuid() == 0) command += " --no-sandbox";
  return command;
}

// The requests the page made: those Chromium's network log gives the
// page's own origin as initiator (a file's origin is opaque, "null"); the
// browser's own requests have none.
int pageRequests(const std::string& netLog) {
  // The log is searched as plain text, not parsed as JSON, so the count depends on this exact
  // spelling without spaces. The probe page in the loading test shows that the spelling still
  // matches.
  int count = 0;
  for (std::size_t at = netLog.find("\"initiator\":\"null\""); at != std::string::npos;
       at = netLog.find("\"initiator\":\"null\"", at + 1))
    ++count;
  return count;
}

// Writes the page once per test and keeps its text in page_, so that a test can load altered
// copies without running the program again.
class ReportPageInChromium : public ::testing::Test {
 protected:
  // A skip or a failed assertion in here keeps the test body from running, so the bodies can rely
  // on page_ being filled and the tools being present.
  void SetUp() override {
    if (windowsProgram()) GTEST_SKIP() << "the page is checked with the Linux build";
    for (const char* tool : {"chromium", "pdfinfo", "pdftoppm", "pdftotext"})
      if (runCommand(std::string("command -v ") + tool + " >/dev/null").status != 0)
        GTEST_SKIP() << tool << " is not installed";
    copyExamples(folder_);
    const RunResult run = runUvredWith(
        folder_.path, {"-q", "--report", "page.html", "ms2.txt", "t1uv.txt", "qbeta.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    page_ = readFile(folder_.file("page.html"));
  }

  // Loads the document in a fresh profile; its DOM as Chromium built it, and
  // the page's requests.
  std::string load(const std::string& name, const std::string& html, int& requests) {
    // File, profile and log are all named after the document, so several loads in one test share
    // nothing.
    writeFile(folder_.file(name), html);
    const std::string profile = folder_.file(name + ".profile");
    const std::string netLog = folder_.file(name + ".netlog.json");
    const CommandResult dom =
        runCommand(chromium(profile) + " --log-net-log='" + netLog + "' --dump-dom 'file://" +
                   folder_.file(name) + "' 2>/dev/null");
    EXPECT_EQ(dom.status, 0);
    // The log is read after the command has returned, when Chromium has exited and finished
    // writing it.
    requests = pageRequests(readFile(netLog));
    return dom.out;
  }

  TemporaryFolder folder_;
  std::string page_;
};

TEST_F(ReportPageInChromium, LoadsWithNoRequestOutsideTheFileAndEveryTable) {
  int requests = -1;
  const std::string dom = load("page.html", page_, requests);
  EXPECT_EQ(requests, 0);
  for (const char* table : {"summary", "models", "settings", "particle-file", "distribution"})
    EXPECT_NE(dom.find(std::string("<table class=\"") + table + "\">"), std::string::npos) << table;
  EXPECT_NE(dom.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // Nor without its policy: nothing in it asks for anything.
  std::string unguarded = page_;
  unguarded.erase(unguarded.find("<meta http-equiv"),
                  unguarded.find('\n', unguarded.find("<meta http-equiv")) -
                      unguarded.find("<meta http-equiv") + 1);
  (void)load("unguarded.html", unguarded, requests);
  EXPECT_EQ(requests, 0);
  // The log does show a request the page makes, when there is one.
  std::string probe = unguarded;
  probe.insert(probe.find("</body>"), "<img src=\"http://probe.invalid/x.png\" alt=\"\">");
  (void)load("probe.html", probe, requests);
  EXPECT_EQ(requests, 1);
}

}  // namespace
