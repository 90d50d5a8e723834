/*
 * Runs one dialogue from the question to the closing Enter wait. The answer names the settings
 * file, the settings size the tables, and the particle file fills the dose table, from which each
 * realization is evaluated and written to both the report and the console. The RED values gathered
 * on the way feed the summary at the end. Errors are thrown from wherever they arise and become a
 * diagnostic and an exit status only in runProgram.
 */
#include "run/run_sequence.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/interrupts.h"
#include "base/os.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "input/particle_file_reader.h"
#include "input/realization_progress.h"
#include "output/console_lines.h"
#include "output/report_file.h"
#include "run/run_settings.h"
#include "run/tables.h"

namespace {

// A nullptr entry makes an empty line; the loop in run must test for it before it writes a
// message.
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

// The dialogue's console shows each realization the particle file reader
// closes as a progress pair, set apart from the next by an empty line.
class DialogueProgress final : public RealizationProgress {
 public:
  explicit DialogueProgress(Console& console) : console_(console) {}
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    // With three realizations, an empty line precedes the pairs of 1 and 2 but not that of 3,
    // which is reported as the last.
    if (!last) writeEmptyLine(console_);
    writeProgressPair(console_, realization, count);
  }

 private:
  Console& console_;
};

// Fills path before trying to open, so that the failure can name the full path. The open call
// reports an error as a negated error number, hence the sign change on the way to openFailure.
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
  // Sized in full before the read, because the reader stores through a pointer into this buffer;
  // resizing it in between could leave that pointer dangling.
  std::string answer(fileNameLength, ' ');
  readStatement(consoleReader, {textDestination(&answer[0], fileNameLength)});

  std::string inputPath;
  const int inputFd = openInput(answer, inputPath);
  LineSource inputSource;
  openLineSource(inputSource, inputFd, inputPath, false);
  FreeFormReader inputReader;
  inputReader.source = &inputSource;
  // The settings must be read before the tables are created, since they hold the capacities. The
  // tables in turn come before the particle file is opened, so a failure to create them is
  // reported even when that file is missing.
  const RunSettings settings = readRunSettings(inputReader);
  Tables tables;
  createTables(settings, inputPath, tables);

  const std::string particleName = trimmedName(settings.particleFileName);
  // Opened directly and not through openInput, which would throw: a missing particle file only
  // brings a message, and the run still reaches its closing lines and status 0.
  const int particleFd = os::openForReading(particleName);
  if (particleFd < 0) {
    writeMessageLine(console, "Could not find output.dpm file");
  } else {
    // The report has to be open before it can be compared, because the check works on descriptors
    // and so also catches one file reached by two names. It must come before the header is
    // written.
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
    DialogueProgress progress(console);
    // The whole file is read before the header goes out, so a read that throws leaves the report
    // without a new header. It also puts the progress pairs ahead of the first result line on the
    // console.
    readParticleFile(particleSource, table, progress);
    writeReportHeader(report);
    for (int32_t r = 1; r <= table.realizations; ++r) {
      const RealizationResult result =
          evaluateRealization(r, dosesOf(table, r), countOf(table, r), settings.modelCode,
                              settings.coefficientA, settings.coefficientB);
      // Realizations count from 1 and the list from 0: the RED of realization 1 goes to
      // redList[0]. The summary relies on the first table.realizations entries being filled.
      tables.redList[r - 1] = result.red;
      writeRealizationLine(report, result);
      writeResultLines(console, result);
    }
    // The summary is optional; when none comes back, the report ends with its realization lines.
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
  // The order of the handlers matters: bad_alloc derives from std::exception and would be reported
  // as an internal failure if that handler came first.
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
  } catch (const std::exception& error) {
    writeDiagnostic(std::string("uvred: internal failure: ") + error.what() + "\n");
    return internalFailureStatus;
  }
  return 0;
}
