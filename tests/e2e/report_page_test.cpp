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

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "picture_checks.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  return text;
}

// The cells of the page's table of that class, the header row first.
Rows tableOf(const std::string& html, const std::string& name) {
  Rows rows;
  const std::size_t start = html.find("<table class=\"" + name + "\">");
  if (start == std::string::npos) return rows;
  const std::size_t end = html.find("</table>", start);
  for (std::size_t row = html.find("<tr>", start); row < end; row = html.find("<tr>", row + 1)) {
    const std::size_t rowEnd = html.find("</tr>", row);
    std::vector<std::string> cells;
    for (std::size_t cell = html.find("<t", row + 4); cell < rowEnd;
         cell = html.find("<t", cell + 1)) {
      const std::size_t open = html.find('>', cell) + 1;
      const std::size_t close = html.find("</t", open);
      cells.push_back(unescaped(html.substr(open, close - open)));
      cell = close;
    }
    rows.push_back(cells);
  }
  return rows;
}

// The records of a CSV table whose fields hold no quotation mark.
Rows csvRows(const std::string& csv) {
  Rows rows;
  for (std::size_t at = 0; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    std::vector<std::string> fields;
    const std::string line = csv.substr(at, end - at);
    for (std::size_t from = 0;;) {
      const std::size_t comma = line.find(',', from);
      fields.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(fields);
    at = end + 2;
  }
  return rows;
}

// 2023-11-14 22:13:20 UTC
constexpr time_t fixedTime = 1700000000;

void setModified(const std::string& path) {
  const utimbuf times{fixedTime, fixedTime};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST(ReportPage, HoldsTheTablesSettingsFilesVersionAndCommandLineOfTheBatch) {
  TemporaryFolder folder;
  copyExamples(folder);
  setModified(folder.file("output.dpm"));
  const std::vector<std::string> arguments = {
      "-q",       "--summary", "summary.csv", "--distribution=distribution.csv",
      "--report", "page.html", "ms2.txt",     "t1uv.txt",
      "qbeta.txt"};
  const RunResult run = runUvredWith(folder.path, arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = readFile(folder.file("page.html"));

  // Every digit of the CSV tables, cell for cell.
  EXPECT_EQ(tableOf(html, "summary"), csvRows(readFile(folder.file("summary.csv"))));
  EXPECT_EQ(tableOf(html, "distribution"), csvRows(readFile(folder.file("distribution.csv"))));
  const Rows settings = {
      {"settings", "particle file", "particle capacity", "realization capacity", "model", "A", "B",
       "report file", "status"},
      {"ms2.txt", "output.dpm", "5000", "20", "1", "17.5", "1.5", "ms2_report.txt", "ok"},
      {"t1uv.txt", "output.dpm", "5000", "20", "1", "4.2", "0.11", "t1uv_report.txt", "ok"},
      {"qbeta.txt", "output.dpm", "5000", "20", "2", "0.05", "0.0085", "qbeta_report.txt", "ok"}};
  EXPECT_EQ(tableOf(html, "settings"), settings);
  const CommandResult sum = runCommand("sha256sum '" + folder.file("output.dpm") + "'");
  ASSERT_EQ(sum.status, 0);
  const Rows files = {
      {"particle file", "full path", "bytes", "modified", "records", "SHA-256", "read by"},
      {"output.dpm", shownPath(folder.file("output.dpm")),
       std::to_string(readFile(folder.file("output.dpm")).size()), "2023-11-14 22:13:20 UTC",
       "1498", sum.out.substr(0, 64), "ms2.txt, t1uv.txt, qbeta.txt"}};
  EXPECT_EQ(tableOf(html, "particle-files"), files);
  EXPECT_NE(html.find("Written by uvred 1.0 from <code>uvred -q --summary summary.csv "
                      "--distribution=distribution.csv --report page.html ms2.txt t1uv.txt "
                      "qbeta.txt</code>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"warnings\">The batch gave no warning.</p>"), std::string::npos);
  // The picture inline, as --plot draws it, without its XML declaration.
  const RunResult plot =
      runUvredWith(folder.path, {"-q", "--plot", "-", "ms2.txt", "t1uv.txt", "qbeta.txt"});
  const std::string svg = plot.out.substr(plot.out.find("<svg"));
  EXPECT_NE(html.find("<figure>\n" + svg + "</figure>"), std::string::npos);
  // Nothing that could reach outside the file, and a policy that forbids it.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<img"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""),
            std::string::npos);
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
    listed += unescaped(html.substr(at + 4, html.find("</li>", at) - at - 4)) + "\n";
  EXPECT_EQ(listed, run.err);  // every warning line, the second run's too
  EXPECT_EQ(tableOf(html, "particle-files").size(), 2u);  // the header and output.dpm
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
    RunResult run;
    if (std::string(stream) == "a FIFO") {
      ASSERT_EQ(::mkfifo(folder.file("output.dpm").c_str(), 0644), 0);
      Child child = startUvred(folder.path, options);
      const int fifo = ::open(folder.file("output.dpm").c_str(), O_WRONLY);
      ASSERT_GE(fifo, 0);
      ASSERT_EQ(::write(fifo, particles.data(), particles.size()),
                static_cast<ssize_t>(particles.size()));
      ::close(fifo);
      run = finishUvred(child);
    } else {
      run = runUvred(folder.path, particles, options);
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(readFile(folder.file("ms2_report.txt")), readFile(regular.file("ms2_report.txt")));
    const Rows files = tableOf(readFile(folder.file("page.html")), "particle-files");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1][2], "");
    EXPECT_EQ(files[1][4], "1498");
    EXPECT_EQ(files[1][5], "not hashed: not a regular file");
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
  EXPECT_EQ(tableOf(readFile(folder.file("page.html")), "particle-files").size(), 1u);
}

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
  for (const RefusedCase& refused : cases) {
    SCOPED_TRACE(refused.name);
    TemporaryFolder folder;
    copyExamples(folder);
    const std::string before = "kept as it was\n";
    if (!fileExists(folder.file(refused.kept))) writeFile(folder.file(refused.kept), before);
    const std::string kept = readFile(folder.file(refused.kept));
    std::vector<std::string> arguments = {"-q"};
    arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("uvred: cannot open: " + shownPath(folder.file(refused.kept)) + ": " +
                           refused.reason),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(folder.file(refused.kept)), kept);
  }
}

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
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      profile + "'";
  if (geteuid() == 0) command += " --no-sandbox";
  return command;
}

// The requests the page made: those Chromium's network log gives the
// page's own origin as initiator (a file's origin is opaque, "null"); the
// browser's own requests have none.
int pageRequests(const std::string& netLog) {
  int count = 0;
  for (std::size_t at = netLog.find("\"initiator\":\"null\""); at != std::string::npos;
       at = netLog.find("\"initiator\":\"null\"", at + 1))
    ++count;
  return count;
}

class ReportPageInChromium : public ::testing::Test {
 protected:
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
    writeFile(folder_.file(name), html);
    const std::string profile = folder_.file(name + ".profile");
    const std::string netLog = folder_.file(name + ".netlog.json");
    const CommandResult dom =
        runCommand(chromium(profile) + " --log-net-log='" + netLog + "' --dump-dom 'file://" +
                   folder_.file(name) + "' 2>/dev/null");
    EXPECT_EQ(dom.status, 0);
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
  for (const char* table : {"summary", "settings", "particle-files", "distribution"})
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

TEST_F(ReportPageInChromium, PrintsOnA4AndLetterWithEveryTable) {
  for (const auto& [paper, size] :
       {std::pair{"A4", "pts (A4)"}, std::pair{"Letter", "612 x 792 pts (letter)"}}) {
    SCOPED_TRACE(paper);
    // The printer's paper, as a reader's print dialogue would set it.
    std::string printed = page_;
    printed.insert(printed.find("</head>"),
                   std::string("<style>@page { size: ") + paper + "; }</style>\n");
    const std::string name = std::string("page-") + paper;
    writeFile(folder_.file(name + ".html"), printed);
    const std::string pdf = folder_.file(name + ".pdf");
    ASSERT_EQ(runCommand(chromium(folder_.file(name + ".profile")) +
                         " --no-pdf-header-footer --print-to-pdf='" + pdf + "' 'file://" +
                         folder_.file(name + ".html") + "' 2>/dev/null")
                  .status,
              0);
    const CommandResult info = runCommand("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
    const CommandResult text = runCommand("pdftotext -layout '" + pdf + "' -");
    for (const char* heading :
         {"Summary", "Dose distribution", "Warnings", "Settings of each run", "Particle files",
          "Dose distribution table", "ms2_report.txt", "13.303694", "0.38241664"})
      EXPECT_NE(text.out.find(heading), std::string::npos) << heading;
    // Every sheet renders.
    ASSERT_EQ(runCommand("pdftoppm -r 40 -png '" + pdf + "' '" + folder_.file(name) + "'").status,
              0);
    EXPECT_TRUE(fileExists(folder_.file(name + "-1.png")));
  }
}

}  // namespace
