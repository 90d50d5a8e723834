// The fault sweep, in the manner of SQLite's I/O-error and out-of-memory
// tests: one complete run (three realizations, a report file that exists
// beforehand) is repeated with its k-th operating-system call failing, for
// k = 1, 2, 3, ... until a run no longer meets the fault. Each faulted run
// must end in exactly one way: as the run without faults, byte for byte; as
// a run without a particle file, where the particle file would not open; or
// with the diagnostic and exit status of the call that failed, the console
// holding exactly what had been written before it and the report file
// exactly its earlier content, or this run's whole report once it has been
// renamed into place, and nothing beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "faulty_run.h"
#include "fixtures.h"
#include "run_uvred.h"

namespace {

struct Outcome : FaultyRun {
  std::string report;
  std::string strayFiles;
};

const std::string earlierReport =
    "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n"
    "    1,     50,   1.0000E+00,   1.0000E+01\r\n"
    "    2,     50,   1.0000E+00,   1.0000E+01\r\n"
    "    3,     50,   1.0000E+00,   1.0000E+01\r\n"
    "    4,     50,   1.0000E+00,   1.0000E+01\r\n"
    "    5,     50,   1.0000E+00,   1.0000E+01\r\n"
    "an earlier run's report, longer than this run's first line\r\n";

// Runs the dialogue of `program` in a fresh folder holding the run's files,
// the k-th call made to fail (0: none) or to throw.
Outcome runScene(const std::string& program, long k, bool throwInstead = false) {
  TemporaryFolder folder;
  Settings settings;
  settings.modelCode = "1";
  settings.coefficientA = "2";
  settings.coefficientB = "0.5";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"),
            uniformRealizations({{3, "2.0e+02"}, {2, "1.0e+02"}, {4, "3.0e+02"}}));
  writeFile(folder.file("red.txt"), earlierReport);

  Outcome outcome;
  static_cast<FaultyRun&>(outcome) = runFaulty(program, folder, {}, "run.txt\n\n", k, throwInstead);
  outcome.report = readFile(folder.file("red.txt"));
  outcome.strayFiles = strayFilesIn(folder, {"run.txt", "output.dpm", "red.txt"});
  return outcome;
}

enum class Ending { Normal, NoParticleFile, Fatal };

struct Expected {
  Ending ending = Ending::Fatal;
  std::string err;  // the diagnostic, with FOLDER for the run's folder
  int status = 0;
};

const std::string inputFile = "FOLDER/run.txt";
const std::string particleFile = "FOLDER/output.dpm";
const std::string reportFile = "FOLDER/red.txt";
const std::string noSpace = "No space left on device";
const std::string ioError = "Input/output error";

std::size_t countBefore(const std::vector<LoggedCall>& trace, std::size_t i, const char* call) {
  std::size_t count = 0;
  for (std::size_t c = 0; c < i; ++c) count += trace[c].call == call;
  return count;
}

// A write that grew standard output wrote the console; any other wrote the
// report (no other file is written in a run without faults).
bool wroteConsole(const std::vector<LoggedCall>& trace, std::size_t i) {
  return trace[i + 1].outputSize > trace[i].outputSize;
}

// How the run must end when call i of the fault-free trace fails. The opens
// come in the run's order: input file, particle file, report file, the new
// report beside it; the tables are created in the order doses, counts,
// names, RED values, from capacities of 100 particles and 10 realizations.
// The report's lines are put in place at the end: the report as opened is
// closed (nothing was written through it), the new one flushed, closed and
// renamed over it, and the folder flushed.
Expected expectationFor(const std::vector<LoggedCall>& trace, std::size_t i) {
  const std::string& call = trace[i].call;
  const std::size_t opens = countBefore(trace, i, "Open");
  if (call == "FullPath") return {Ending::Normal, "", 0};
  if (call == "Open") {
    if (opens == 0) return {Ending::Fatal, diagnostic("cannot open", inputFile, ioError), 2};
    if (opens == 1) return {Ending::NoParticleFile, "", 0};
    if (opens == 2) return {Ending::Fatal, diagnostic("cannot open", reportFile, ioError), 2};
    if (opens == 3)
      return {Ending::Fatal,
              diagnostic("write failure", reportFile,
                         "a new report cannot be made beside it: " + ioError),
              4};
  }
  if (call == "Read") {
    if (trace[i + 1].inputOffset > trace[i].inputOffset) {
      // The answer to the prompt, or the Enter wait, which a failed read ends.
      if (opens == 0) return {Ending::Fatal, diagnostic("read failure", "the console", ioError), 4};
      return {Ending::Normal, "", 0};
    }
    if (opens == 1) return {Ending::Fatal, diagnostic("read failure", inputFile, ioError), 4};
    if (opens == 3) return {Ending::Fatal, diagnostic("read failure", particleFile, ioError), 4};
  }
  if (call == "Write") {
    const std::string& file = wroteConsole(trace, i) ? "standard output" : reportFile;
    return {Ending::Fatal, diagnostic("write failure", file, noSpace), 4};
  }
  if (call == "Close") {
    // The report as opened loses nothing; its new lines may.
    if (countBefore(trace, i, "Close") == 0) return {Ending::Normal, "", 0};
    return {Ending::Fatal, diagnostic("write failure", reportFile, ioError), 4};
  }
  if (call == "Flush" || call == "Rename")
    return {Ending::Fatal, diagnostic("write failure", reportFile, ioError), 4};
  if (call == "Allocate") {
    const char* const tables[] = {"the dose table of 4000 bytes", "the count array of 40 bytes",
                                  "the particle-name table of 30000 bytes",
                                  "the RED list of 40 bytes"};
    const std::size_t allocations = countBefore(trace, i, "Allocate");
    if (allocations < 4)
      return {Ending::Fatal, diagnostic("out of memory", inputFile, tables[allocations]), 5};
  }
  ADD_FAILURE() << "call " << i + 1 << " (" << call << ") is not one the run is known to make";
  return {};
}

// The report file after a fatal failure at call i: the earlier report until
// this run's report is renamed over it, whole.
std::string reportAfterFailure(const std::vector<LoggedCall>& trace, std::size_t i,
                               const std::string& normalReport) {
  return countBefore(trace, i, "Rename") > 0 ? normalReport : earlierReport;
}

// What a run tried after a fatal failure: closing the new report beside
// the report, at most, and its diagnostic.
bool onlyTheDiagnosticAfter(const std::vector<LoggedCall>& log, std::size_t i) {
  std::size_t c = i + 1;
  while (c < log.size() && log[c].call == "Close") ++c;
  return c + 2 == log.size() && log[c].call == "Write" && log[c + 1].call == "End";
}

const std::string faulty = UVRED_FAULTY_PATH;

TEST(FaultSweep, EveryFailingCallEndsTheRunCleanly) {
  const Outcome normal = runScene(faulty, 0);
  ASSERT_EQ(normal.status, 0) << normal.err;
  ASSERT_EQ(normal.err, "");
  ASSERT_GE(normal.log.size(), 2u);
  ASSERT_EQ(normal.log.back().call, "End");
  // The test build is the product with another fault point, nothing else.
  const Outcome product = runScene(uvredPath(), 0);
  EXPECT_EQ(product.out, normal.out);
  EXPECT_EQ(product.report, normal.report);
  EXPECT_EQ(product.status, 0);
  const std::vector<LoggedCall>& trace = normal.log;
  const std::size_t calls = trace.size() - 1;

  std::vector<std::string> kindsMet;
  for (std::size_t k = 1; k <= calls + 1; ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " fails");
    const Outcome run = runScene(faulty, static_cast<long>(k));
    std::size_t failedAt = 0;
    while (failedAt < run.log.size() && !run.log[failedAt].failed) ++failedAt;
    if (failedAt == run.log.size()) {
      // The run made fewer than k calls: the sweep is complete.
      EXPECT_EQ(k, calls + 1);
      EXPECT_EQ(run.out, normal.out);
      EXPECT_EQ(run.report, normal.report);
      EXPECT_EQ(run.status, 0);
      break;
    }
    const std::size_t i = k - 1;
    ASSERT_EQ(failedAt, i) << "the fault point failed another call than the k-th";
    // Up to the fault the run is the fault-free run, call for call.
    for (std::size_t c = 0; c <= i; ++c) {
      ASSERT_EQ(run.log[c].call, trace[c].call) << "call " << c + 1;
      ASSERT_EQ(run.log[c].inputOffset, trace[c].inputOffset) << "call " << c + 1;
      ASSERT_EQ(run.log[c].outputSize, trace[c].outputSize) << "call " << c + 1;
    }
    kindsMet.push_back(trace[i].call);

    const Expected expected = expectationFor(trace, i);
    EXPECT_EQ(run.strayFiles, "");
    const std::string consoleBefore =
        normal.out.substr(0, static_cast<std::size_t>(trace[i].outputSize));
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.status, expected.status);
    switch (expected.ending) {
      case Ending::Normal:
        EXPECT_EQ(run.out, normal.out);
        EXPECT_EQ(run.report, normal.report);
        break;
      case Ending::NoParticleFile:
        EXPECT_EQ(run.out, consoleBefore + notFoundLine + closingLines);
        EXPECT_EQ(run.report, earlierReport);
        break;
      case Ending::Fatal: {
        EXPECT_EQ(run.out, consoleBefore);
        EXPECT_EQ(run.report, reportAfterFailure(trace, i, normal.report));
        // After a fatal failure the run tries nothing but its diagnostic.
        EXPECT_TRUE(onlyTheDiagnosticAfter(run.log, i));
        break;
      }
    }
  }
  // The sweep has met every kind of call the seam offers.
  for (const char* call :
       {"Open", "Read", "Write", "Close", "Flush", "Rename", "FullPath", "Allocate"})
    EXPECT_NE(std::find(kindsMet.begin(), kindsMet.end(), call), kindsMet.end()) << call;
}

// Any other exception that escapes the run is a fault of the program, not of
// its input: wherever it arises, it ends the run like a fatal failure, with
// a status of its own and the console and report as far as they were written.
TEST(FaultSweep, ExceptionEscapingTheRunIsAnInternalFailure) {
  const Outcome normal = runScene(faulty, 0);
  ASSERT_EQ(normal.status, 0) << normal.err;
  const std::vector<LoggedCall>& trace = normal.log;
  for (std::size_t k = 1; k < trace.size(); ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " throws");
    const Outcome run = runScene(faulty, static_cast<long>(k), true);
    EXPECT_EQ(run.err, "uvred: internal failure: injected fault\n");
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.out, normal.out.substr(0, static_cast<std::size_t>(trace[k - 1].outputSize)));
    EXPECT_EQ(run.report, reportAfterFailure(trace, k - 1, normal.report));
    EXPECT_EQ(run.strayFiles, "");
  }
}

}  // namespace
