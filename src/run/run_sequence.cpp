#include "run/run_sequence.h"

#include <csignal>
#include <cstring>
#include <new>
#include <utility>
#include <string>
#include <unistd.h>

#include "dose/evaluate_realizations.h"
#include "dose/statistics.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "input/particle_file_reader.h"
#include "output/report_file.h"
#include "run/console.h"
#include "run/fatal_error.h"
#include "run/file_name.h"
#include "run/os.h"
#include "run/run_settings.h"
#include "run/tables.h"

namespace {

constexpr const char* explanation[] = {
    "This program calculates the reduction equivalent dose (RED)",
    "from dose distributions simulated by Fluent.  The output.dpm",
    "file (or similar file that has been renamed) containing the",
    "particle dose distributions must be present.",
    nullptr,
    "In addition, the dose response curve must be specified.",
    "The user-specified input file contains the name of the",
    "output.dpm file, the desired dose-response model, and the",
    "desired name of the output file.",
    nullptr,
    "What is the name of the input file?",
};

// Every line is written the moment it is complete and the report file is
// never buffered, so an interrupt can end the process at once: nothing is
// lost that was written. Only async-signal-safe calls here.
extern "C" void endOnInterrupt(int signalNumber) {
  const char* text = signalNumber == SIGINT    ? "uvred: interrupted by SIGINT\n"
                     : signalNumber == SIGTERM ? "uvred: interrupted by SIGTERM\n"
                                               : "uvred: interrupted by SIGHUP\n";
  const ssize_t ignored = ::write(2, text, std::strlen(text));
  (void)ignored;
  ::_exit(128 + signalNumber);
}

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = endOnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
  // A console that went away must show as a failed write, not kill the run
  // silently.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

int openInput(const std::string& name, std::string& path) {
  const std::string trimmed = trimmedName(name);
  path = fullPathOf(trimmed);
  const int fd = os::openForReading(trimmed);
  if (fd < 0) throw openFailure(-fd, path);
  return fd;
}

void run(Console& console) {
  for (const char* line : explanation)
    line ? writeMessageLine(console, line) : writeEmptyLine(console);

  LineSource consoleSource;
  openLineSource(consoleSource, console.inputFd, consoleName, !os::isTerminal(console.inputFd));
  FreeFormReader consoleReader;
  consoleReader.source = &consoleSource;
  std::string answer(fileNameLength, ' ');
  readStatement(consoleReader, {textDestination(&answer[0], fileNameLength)});

  std::string inputPath;
  const int inputFd = openInput(answer, inputPath);
  LineSource inputSource;
  openLineSource(inputSource, inputFd, inputPath, false);
  FreeFormReader inputReader;
  inputReader.source = &inputSource;
  const RunSettings settings = readRunSettings(inputReader);
  Tables tables;
  createTables(settings, inputPath, tables);

  const std::string particleName = trimmedName(settings.particleFileName);
  const int particleFd = os::openForReading(particleName);
  if (particleFd < 0) {
    writeMessageLine(console, "Could not find output.dpm file");
  } else {
    ReportFile report = openReportFile(settings.reportFileName);
    // The report is cut after its header: were it one of the files being
    // read, the run would destroy the user's particle data or settings.
    for (const auto& [fd, what] : {std::pair{particleFd, "it is the particle file"},
                                   std::pair{inputFd, "it is the input file"}})
      if (os::sameFile(report.fd, fd))
        throw FatalError{FailureKind::CannotOpen, report.path, what};
    LineSource particleSource;
    openLineSource(particleSource, particleFd, fullPathOf(particleName), false);
    DoseTable& table = tables.doseTable;
    readParticleFile(particleSource, table, console);
    writeReportHeader(report);
    evaluateRealizations(table, settings, tables.redList, report, console);
    if (auto summary = summarizeRealizations(tables.redList, table.realizations))
      writeSummaryBlock(report, *summary, settings.modelCode);
  }
  writeMessageLine(console, "Reached end of file.");
  waitForEnter(console, "Press \"Enter\" to continue");
}

void writeDiagnostic(const std::string& text) {
  // Standard error is the last place to say anything; if it fails too there
  // is nowhere left to report it, and the exit status still tells.
  (void)os::writeAll(2, text.data(), text.size());
}

}  // namespace

int runProgram() {
  catchInterrupts();
  Console console;
  try {
    run(console);
  } catch (const FatalError& error) {
    writeDiagnostic(diagnosticText(error));
    return exitStatus(error.kind);
  } catch (const std::bad_alloc&) {
    // A line buffer that cannot grow: the tables themselves are checked
    // where they are created.
    const FatalError error{FailureKind::OutOfMemory, "", ""};
    writeDiagnostic(diagnosticText(error));
    return exitStatus(error.kind);
  }
  return 0;
}
