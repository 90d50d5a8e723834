// Input that cannot hurt: closed standard streams, lines of any length and
// settings files in another encoding end either as the run they stand for
// or with a diagnostic, never with console text inside a file, memory
// without bound or a name that holds a byte order mark. Every file that
// existed before a run is compared with what it held.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const char* const wineStreams =
    "wine hands a Windows program a handle for a closed stream, which no file takes the place "
    "of, but whose writes fail";

// Two runs on one particle file, one with a realization of a single
// particle among twenty-particle ones, which the batch warns of.
struct Batch {
  Batch() {
    Settings first;
    first.reportFile = "a.red";
    writeFile(folder.file("a.txt"), settingsFile(first));
    Settings second;
    second.modelCode = "1";
    second.coefficientA = "2";
    second.coefficientB = "0.5";
    second.reportFile = "b.red";
    writeFile(folder.file("b.txt"), settingsFile(second));
    writeFile(folder.file("output.dpm"),
              uniformRealizations({{20, "100"}, {1, "200"}, {20, "300"}, {20, "150"}}));
    for (const char* name : {"a.txt", "b.txt", "output.dpm"})
      inputs[name] = readFile(folder.file(name));
  }
  // The files a run leaves, read and removed, for the next run.
  std::map<std::string, std::string> outputs(const std::vector<std::string>& names) {
    std::map<std::string, std::string> files;
    for (const std::string& name : names) {
      files[name] = fileExists(folder.file(name)) ? readFile(folder.file(name)) : "(none)";
      std::remove(folder.file(name).c_str());
    }
    return files;
  }
  void expectInputsKept() {
    for (const auto& [name, bytes] : inputs) EXPECT_EQ(readFile(folder.file(name)), bytes) << name;
  }
  TemporaryFolder folder;
  std::map<std::string, std::string> inputs;
};

// Each closed stream is opened on the null device before any file is
// opened: the table, the reports and the inputs hold what they hold with
// every stream open, and only what went to the closed stream is lost.
TEST(ClosedStreams, LeaveEveryFileAsWithTheStreamsOpen) {
  if (windowsProgram()) GTEST_SKIP() << wineStreams;
  const std::vector<std::string> written = {"s.csv", "a.red", "b.red"};
  struct Case {
    const char* name;
    std::vector<int> closed;
  };
  const Case cases[] = {
      {"standard output", {1}}, {"standard error", {2}}, {"all three", {0, 1, 2}}, {"input", {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch batch;
    const std::vector<std::string> arguments = {"--summary", "s.csv", "a.txt", "b.txt"};
    const RunResult open = runUvredWith(batch.folder.path, arguments);
    ASSERT_EQ(open.status, 0) << open.err;
    ASSERT_NE(open.err, "") << "the split warning, for a stream to carry";
    const std::map<std::string, std::string> expected = batch.outputs(written);
    RunOptions options;
    options.closedStreams = c.closed;
    const RunResult closed = runUvredWith(batch.folder.path, arguments, options);
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.out,
              c.closed == std::vector<int>{2} || c.closed == std::vector<int>{0} ? open.out : "");
    EXPECT_EQ(closed.err,
              c.closed == std::vector<int>{1} || c.closed == std::vector<int>{0} ? open.err : "");
    EXPECT_EQ(batch.outputs(written), expected);
    batch.expectInputsKept();
  }
}

TEST(ClosedStreams, StandardErrorClosedKeepsAFailedRunsDiagnosticOutOfTheTable) {
  if (windowsProgram()) GTEST_SKIP() << wineStreams;
  Batch batch;
  Settings missing;
  missing.particleFile = "missing.dpm";
  writeFile(batch.folder.file("m.txt"), settingsFile(missing));
  const std::vector<std::string> arguments = {"--summary", "s.csv", "a.txt", "m.txt", "b.txt"};
  const RunResult open = runUvredWith(batch.folder.path, arguments);
  ASSERT_EQ(open.status, 2);
  const std::map<std::string, std::string> expected = batch.outputs({"s.csv", "a.red", "b.red"});
  ASSERT_NE(expected.at("s.csv").find("file not found"), std::string::npos);
  RunOptions options;
  options.closedStreams = {2};
  const RunResult closed = runUvredWith(batch.folder.path, arguments, options);
  EXPECT_EQ(closed.out, open.out);
  EXPECT_EQ(closed.status, 2);
  EXPECT_EQ(batch.outputs({"s.csv", "a.red", "b.red"}), expected);
  batch.expectInputsKept();
}

TEST(ClosedStreams, DialogueWithItsConsoleClosedStillWritesItsReport) {
  if (windowsProgram()) GTEST_SKIP() << wineStreams;
  Batch batch;
  const RunResult open = runUvred(batch.folder.path, "a.txt\n\n");
  ASSERT_EQ(open.status, 0) << open.err;
  const std::map<std::string, std::string> expected = batch.outputs({"a.red"});
  RunOptions options;
  options.closedStreams = {1};
  const RunResult closed = runUvred(batch.folder.path, "a.txt\n\n", options);
  EXPECT_EQ(closed.out, "");
  EXPECT_EQ(closed.err, "");
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(batch.outputs({"a.red"}), expected);
  batch.expectInputsKept();
}

const std::string tooLong =
    ": the line is longer than 4194304 bytes (4 MiB), the longest a line may be";
constexpr std::size_t longestLine = std::size_t{4} << 20;

// A file without line ends never comes to an end of its first line: the
// run ends there, where it used to fill memory until the system stopped it
// (the limit stands in for the system here).
TEST(LongLines, DevZeroAsTheParticleFileEndsAtItsFirstLine) {
  if (windowsProgram()) GTEST_SKIP() << "Windows has no /dev/zero";
  TemporaryFolder folder;
  Settings settings;
  settings.particleFile = "'/dev/zero'";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("red.txt"), "an earlier report\r\n");
  RunOptions options;
#ifndef UVRED_SANITIZED
  options.addressSpaceLimit = 1L << 30;
#endif
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "dialogue");
    options.arguments = batch ? std::vector<std::string>{"run.txt"} : std::vector<std::string>{};
    const RunResult run = runUvred(folder.path, batch ? "" : "run.txt\n\n", options);
    const std::string expected = diagnostic("value syntax error", "/dev/zero", "line 1" + tooLong);
    EXPECT_EQ(run.out, batch ? "run.txt: failed: value syntax error\n" : explanationLines());
    EXPECT_EQ(run.err, batch ? "uvred: run.txt: " + expected.substr(7) : expected);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(folder.file("red.txt")), "an earlier report\r\n");
  }
}

// A record may stand on a line of the longest length (blanks after it are a
// remark); one byte more is refused with the line's number, the report
// left as it was.
TEST(LongLines, RecordLineOfTheLongestLengthIsReadAndOneByteMoreRefused) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  const std::string particles = uniformRealizations({{3, "100"}, {2, "300"}});
  writeFile(folder.file("output.dpm"), particles);
  const RunResult plain = runUvred(folder.path, "run.txt\n\n");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string report = readFile(folder.file("red.txt"));

  // The fourth record, line 6, padded with blanks before its CR LF.
  std::size_t lineStart = 0;
  for (int line = 1; line < 6; ++line) lineStart = particles.find('\n', lineStart) + 1;
  const std::size_t lineEnd = particles.find('\n', lineStart);
  const std::size_t recordLength = lineEnd - lineStart;
  for (const std::size_t length : {longestLine, longestLine + 1}) {
    SCOPED_TRACE("a record line of " + std::to_string(length) + " bytes");
    std::string padded = particles;
    padded.replace(lineEnd, 1, std::string(length - recordLength, ' ') + "\r\n");
    writeFile(folder.file("output.dpm"), padded);
    writeFile(folder.file("red.txt"), "an earlier report\r\n");
    const RunResult run = runUvred(folder.path, "run.txt\n\n");
    if (length == longestLine) {
      EXPECT_EQ(run.out, plain.out);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(readFile(folder.file("red.txt")), report);
    } else {
      EXPECT_EQ(run.out, explanationLines()) << "the refused line would have closed realization 1";
      EXPECT_EQ(run.err,
                diagnostic("value syntax error", folder.file("output.dpm"), "line 6" + tooLong));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(readFile(folder.file("red.txt")), "an earlier report\r\n");
    }
    EXPECT_EQ(readFile(folder.file("output.dpm")), padded);
  }
}

TEST(LongLines, SettingsLineLongerThanTheLongestIsRefused) {
  TemporaryFolder folder;
  std::string settings = settingsFile({});
  settings.insert(settings.find("   realization capacity"), std::string(longestLine, ' '));
  writeFile(folder.file("run.txt"), settings);
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "100"}}));
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("value syntax error", folder.file("run.txt"), "line 3" + tooLong));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
  EXPECT_EQ(readFile(folder.file("run.txt")), settings);
}

// The settings file's text in another encoding, with or without its byte
// order mark.
std::string encoded(const std::string& text, const std::string& mark, int width, bool bigEndian) {
  std::string bytes = mark;
  for (const char c : text) {
    std::string unit(static_cast<std::size_t>(width), '\0');
    unit[bigEndian ? unit.size() - 1 : 0] = c;
    bytes += unit;
  }
  return bytes;
}

// Saved with a byte order mark, as editors on Windows may save UTF-8, the
// settings file reads as without it, in both faces.
TEST(ByteOrderMarks, Utf8MarkedSettingsFileRunsAsWithoutTheMark) {
  TemporaryFolder folder;
  const std::string settings = settingsFile({});
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  writeFile(folder.file("run.txt"), settings);
  const RunResult plain = runUvred(folder.path, "run.txt\n\n");
  const RunResult plainBatch = runUvredWith(folder.path, {"run.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string report = readFile(folder.file("red.txt"));
  std::remove(folder.file("red.txt").c_str());

  writeFile(folder.file("run.txt"), "\xef\xbb\xbf" + settings);
  const RunResult marked = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(marked.out, plain.out);
  EXPECT_EQ(marked.err, "");
  EXPECT_EQ(marked.status, 0);
  EXPECT_EQ(readFile(folder.file("red.txt")), report);
  std::remove(folder.file("red.txt").c_str());
  const RunResult markedBatch = runUvredWith(folder.path, {"run.txt"});
  EXPECT_EQ(markedBatch.out, plainBatch.out);
  EXPECT_EQ(markedBatch.err, "");
  EXPECT_EQ(markedBatch.status, 0);
  EXPECT_EQ(readFile(folder.file("red.txt")), report);
  EXPECT_EQ(readFile(folder.file("run.txt")), "\xef\xbb\xbf" + settings);
}

TEST(ByteOrderMarks, SettingsFileInUtf16OrUtf32IsAValueErrorThatSaysSo) {
  const std::string text = settingsFile({});
  const std::string nul =
      "line 1, column 2: the line holds a NUL byte, which text in UTF-8 never does: the file is "
      "UTF-16 or UTF-32 text, or no text at all; save it as UTF-8";
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"UTF-16 LE", encoded(text, "\xff\xfe", 2, false),
       "line 1: the file is UTF-16 text; save it as UTF-8"},
      {"UTF-16 BE", encoded(text, "\xfe\xff", 2, true),
       "line 1: the file is UTF-16 text; save it as UTF-8"},
      {"UTF-32 LE", encoded(text, std::string("\xff\xfe\0\0", 4), 4, false),
       "line 1: the file is UTF-32 text; save it as UTF-8"},
      {"UTF-32 BE", encoded(text, std::string("\0\0\xfe\xff", 4), 4, true),
       "line 1: the file is UTF-32 text; save it as UTF-8"},
      {"UTF-16 LE without its mark", encoded(text, "", 2, false), nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("run.txt"), c.bytes);
    writeFile(folder.file("output.dpm"), uniformRealizations({{2, "100"}}));
    const RunResult dialogue = runUvred(folder.path, "run.txt\n\n");
    EXPECT_EQ(dialogue.out, explanationLines());
    EXPECT_EQ(dialogue.err, diagnostic("value syntax error", folder.file("run.txt"), c.reason));
    EXPECT_EQ(dialogue.status, 1);
    const RunResult batch = runUvredWith(folder.path, {"run.txt"});
    EXPECT_EQ(batch.out, "run.txt: failed: value syntax error\n");
    EXPECT_EQ(batch.err,
              runDiagnostic("run.txt", "value syntax error", folder.file("run.txt"), c.reason));
    EXPECT_EQ(batch.status, 1);
    EXPECT_FALSE(fileExists(folder.file("red.txt")));
    EXPECT_EQ(readFile(folder.file("run.txt")), c.bytes);
  }
}

}  // namespace
