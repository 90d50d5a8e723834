// What a particle file holds that its reading passes over or cannot take
// as a dose: bytes after the 0x1A end mark, a further record on a record's
// line, a dose that cannot be, a header that shows the 14th number is not
// the dose, a record rewritten without its name. The dialogue reads as it
// always has and says so on standard error alone; a batch warns on
// standard error and on the report page, or refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const std::string fiveRecords = uniformRealizations({{3, "100"}, {2, "300"}});

// The dialogue's run of run.txt on the particle bytes, its report with it.
struct DialogueRun {
  RunResult run;
  std::string report;
};

DialogueRun dialogueOn(const TemporaryFolder& folder, const std::string& particles) {
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), particles);
  DialogueRun run{runUvred(folder.path, "run.txt\n\n"), ""};
  run.report = readFile(folder.file("red.txt"));
  return run;
}

std::string asHtml(const std::string& text) {
  std::string html;
  for (const char c : text) html += c == '"' ? "&quot;" : c == '&' ? "&amp;" : std::string(1, c);
  return html;
}

// The console and the report of the run as if the file held `meant`, while
// it holds `written`; standard error has the warning.
void expectReadAsIf(const std::string& written, const std::string& meant,
                    const std::string& warning) {
  TemporaryFolder folder;
  const DialogueRun plain = dialogueOn(folder, meant);
  ASSERT_EQ(plain.run.err, "");
  const DialogueRun run = dialogueOn(folder, written);
  EXPECT_EQ(run.run.out, plain.run.out);
  EXPECT_EQ(run.report, plain.report);
  EXPECT_EQ(run.run.err, warningLine(folder.file("output.dpm"), warning));
  EXPECT_EQ(run.run.status, 0);

  writeFile(folder.file("output.dpm"), meant);
  const RunResult meantBatch = runUvredWith(folder.path, {"run.txt"});
  writeFile(folder.file("output.dpm"), written);
  const RunResult batch = runUvredWith(folder.path, {"--report", "page.html", "run.txt"});
  EXPECT_EQ(batch.out, meantBatch.out);
  const std::string line = runWarningLine("run.txt", folder.file("output.dpm"), warning);
  EXPECT_EQ(batch.err, line);
  EXPECT_EQ(batch.status, 0);
  EXPECT_NE(
      readFile(folder.file("page.html")).find("<li>" + asHtml(line.substr(0, line.size() - 1))),
      std::string::npos);
}

TEST(EndMark, BytesAfterItAreNotReadAndAreWarnedOf) {
  struct Case {
    const char* name;
    std::string after;
    std::string unread;
  };
  const std::string records = uniformRealizations({{2, "100"}}).substr(particleHeader.size());
  const Case cases[] = {
      {"Records", records, "the " + std::to_string(records.size()) + " bytes after it are"},
      {"OneLineEnd", "\n", "the 1 byte after it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectReadAsIf(fiveRecords + "\x1a\r\n" + c.after, fiveRecords,
                   "line 8: the line 0x1A ends the file here, as it always does, and " + c.unread +
                       " not read");
  }
  // A mark at the very end leaves nothing unread: no word.
  TemporaryFolder folder;
  EXPECT_EQ(dialogueOn(folder, fiveRecords + "\x1a\n").run.err, "");
}

TEST(EndMark, OnAFifoWhoseWriterStaysOpenTheRunEndsAtTheMark) {
  if (windowsProgram()) GTEST_SKIP() << "a FIFO is a POSIX file";
  // The bytes already read past the mark are at least what is unread; the
  // run never waits for the rest of a stream whose writer may never close.
  struct Case {
    const char* name;
    std::string tail;
    std::string err;
  };
  const std::string tail(100, 'x');
  const Case cases[] = {
      {"BytesAfterTheMark", tail,
       "line 8: the line 0x1A ends the file here, as it always does, and at least 100 bytes "
       "after it are not read"},
      {"OneByteAfterTheMark", "x",
       "line 8: the line 0x1A ends the file here, as it always does, and at least 1 byte "
       "after it is not read"},
      {"NothingAfterTheMark", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("run.txt"), settingsFile({}));
    ASSERT_EQ(::mkfifo(folder.file("output.dpm").c_str(), 0644), 0);
    std::mutex mutex;
    std::condition_variable ended;
    bool runEnded = false;
    bool writerGaveUp = false;
    std::thread writer([&] {
      const std::string bytes = fiveRecords + "\x1a\n" + c.tail;
      const int fd = ::open(folder.file("output.dpm").c_str(), O_WRONLY);
      // One write below PIPE_BUF reaches the reader whole.
      if (fd >= 0 &&
          ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        std::unique_lock<std::mutex> lock(mutex);
        // Open until the run has ended; a run that waits for the end of the
        // stream is let go after a while, and the test fails.
        writerGaveUp = !ended.wait_for(lock, std::chrono::seconds(30), [&] { return runEnded; });
      }
      if (fd >= 0) ::close(fd);
    });
    const RunResult run = runUvredWith(folder.path, {"run.txt"});
    {
      const std::lock_guard<std::mutex> lock(mutex);
      runEnded = true;
    }
    ended.notify_one();
    writer.join();
    EXPECT_FALSE(writerGaveUp) << "the run waited for the FIFO's writer to close it";
    EXPECT_EQ(run.err,
              c.err.empty() ? "" : runWarningLine("run.txt", folder.file("output.dpm"), c.err));
    EXPECT_EQ(run.status, 0);
  }
}

// The fourth record joined to the third's line: by a blank, by a lost line
// end (its "((" then in the third's name), and so on a line that the
// record's statement reads (a comma between its numbers).
TEST(JoinedRecords, TheRecordAfterARecordOnItsLineIsWarnedOf) {
  struct Case {
    const char* name;
    bool blank;
    bool comma;
  };
  for (const Case& c : {Case{"ABlank", true, false}, Case{"NoBlank", false, false},
                        Case{"NoBlankOnAStatementsLine", false, true}}) {
    SCOPED_TRACE(c.name);
    std::string meant = fiveRecords;
    std::size_t at = 0;
    for (int line = 0; line < 4; ++line) at = meant.find('\n', at) + 1;
    if (c.comma) meant.replace(meant.find(" 1.5e-01", at), 1, ",");
    std::string joined = meant;
    const std::size_t end = joined.find('\n', at);
    if (c.blank)
      joined[end] = ' ';
    else
      joined.erase(end, 1);
    meant.erase(end + 1, meant.find('\n', end + 1) - end);
    expectReadAsIf(joined, meant,
                   "line 5: a further record \"((\" follows the record on this line and is not "
                   "read");
  }
}

TEST(ImpossibleDoses, ANegativeDoseIsRefusedByABatchAndReadAsWrittenByTheDialogue) {
  TemporaryFolder folder;
  const std::string negative = record("1.1e-01 2.0e-01 2.5e-01", "-2.0e+02");
  const std::string particles = particleHeader + record(reference, "100") + negative +
                                record("1.1e-01 2.0e-01 3.5e-01", "100") + negative;
  const DialogueRun dialogue = dialogueOn(folder, particles);
  EXPECT_EQ(dialogue.run.err,
            warningLine(folder.file("output.dpm"),
                        "line 4: 2 doses are negative, the first on this line; they are read as "
                        "written, though no dose can be negative"));
  EXPECT_EQ(dialogue.run.status, 0);
  const std::string column = std::to_string(negative.find("-2.0e+02") + 1);
  const RunResult batch = runUvredWith(folder.path, {"run.txt"});
  EXPECT_EQ(batch.out, "run.txt: failed: value conversion error\n");
  EXPECT_EQ(batch.err,
            runDiagnostic("run.txt", "value conversion error", folder.file("output.dpm"),
                          "line 4, column " + column +
                              ": \"-2.0e+02\" is not a dose: a dose cannot be negative, NaN or "
                              "infinite"));
  EXPECT_EQ(batch.status, 1);
}

TEST(ImpossibleDoses, ANegativeDoseColumnIsRefusedAtItsLineAndColumn) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"),
            "(outlet 4)\n(x y z uv-dose name)\n((1 2 3 4) a)\n((1 2 5 -4.5) b)\n");
  const RunResult run = runUvredWith(folder.path, {"--dose", "uv-dose", "run.txt"});
  EXPECT_EQ(run.err, runDiagnostic("run.txt", "value conversion error", folder.file("output.dpm"),
                                   "line 4, column 9: \"-4.5\" is not a dose: a dose cannot be "
                                   "negative, NaN or infinite"));
  EXPECT_EQ(run.status, 1);
}

// Users' rewriting scripts drop the name and its ")" with it.
TEST(RecordsWithoutName, EndingAfterTheNumbersAreWholeAndEndingInsideThemAreNot) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"),
            "(outlet 4)\n(x y z uv-dose)\n((1 2 3 100)\n((1 2 5 300)\n((1 2 3 100)\n"
            "((1 2 5 300) \n");
  const RunResult run = runUvredWith(folder.path, {"--dose", "uv-dose", "run.txt"});
  EXPECT_EQ(run.out, "run.txt: 2 realizations of 2 particles: RED 129.67 J/m^2 +- 0 (95%)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  writeFile(folder.file("output.dpm"), "(outlet 4)\n(x y z uv-dose)\n((1 2 3 100)\n((1 2 5\n");
  const RunResult cut = runUvredWith(folder.path, {"--dose", "uv-dose", "run.txt"});
  EXPECT_EQ(cut.err, runDiagnostic("run.txt", "value syntax error", folder.file("output.dpm"),
                                   "line 4, column 8: the line ends the record after 3 numbers; "
                                   "the header gives 4"));
  EXPECT_EQ(cut.status, 1);
}

}  // namespace
