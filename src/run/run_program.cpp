/*
 * Prepares the process, reads the command line and hands control to one branch, whose result
 * becomes the exit status. The standard streams are seen to first, then interrupts, both before
 * the arguments are parsed. Batches, the column listing, help, version and usage errors return
 * from within the switch; the dialogue falls out of it and runs below. It reads one name, runs
 * that settings file and waits for Enter. A failure raised on the way skips the closing messages
 * and the wait and becomes a diagnostic and a status.
 */
#include "run/run_program.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/interrupts.h"
#include "base/os.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "output/batch_lines.h"
#include "output/console_lines.h"
#include "particles/realization_progress.h"
#include "run/batch.h"
#include "run/column_listing.h"
#include "run/command_line.h"
#include "run/reading_threads.h"
#include "run/run_failure.h"
#include "run/settings.h"
#include "run/settings_check.h"
#include "run/settings_file_run.h"
#include "run/study.h"

namespace {

// A null entry stands for an empty line; runDialogue tests the pointer before it writes.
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
    // The pair flagged as last gets no empty line before it; the others do.
    if (!last) writeEmptyLine(console_);
    writeProgressPair(console_, realization, count);
  }

 private:
  Console& console_;
};

// The files of the run stay open until the process ends, as the dialogue
// has always had them.
void runDialogue(Console& console, int threads) {
  for (const char* line : explanation)
    line ? writeMessageLine(console, line) : writeEmptyLine(console);

  LineSource consoleSource;
  openLineSource(consoleSource, console.inputFd, consoleName, !os::isTerminal(console.inputFd));
  FreeFormReader consoleReader;
  consoleReader.source = &consoleSource;
  // Read whole and cut to the name's length, as a destination of that
  // length would cut it, so that a cut is known.
  std::string answer(textWorkAreaLength, ' ');
  // The buffer starts out blank, so any non-blank from index 40 on shows that the answer was
  // longer than the name: 43 characters warn, 40 do not. The test needs the whole text and so
  // comes before the resize.
  readStatement(consoleReader, {textDestination(&answer[0], textWorkAreaLength)});
  const auto warned = [](const Warning& warning) {
    writeToStandardError(namelessWarningLine(warning));
  };
  if (answer.find_first_not_of(' ', fileNameLength) != std::string::npos)
    warned({cutNameText(answer.substr(0, answer.find_last_not_of(' ') + 1), fileNameLength),
            consoleName, 0});
  answer.resize(fileNameLength);

  DialogueProgress progress(console);
  RunSetup setup{progress};
  setup.resultConsole = &console;
  setup.threads = threads;
  setup.warned = warned;
  RunState run;
  runSettingsFile(trimmedName(answer), setup, run);
  // runOnSettings returns quietly, with particleFd still negative, when the particle file does not
  // open and the set-up does not demand it. The closing lines follow either way.
  if (run.particleFd < 0) writeMessageLine(console, "Could not find output.dpm file");
  writeMessageLine(console, "Reached end of file.");
  waitForEnter(console, "Press \"Enter\" to continue");
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments) {
  std::string nullDevice;
  // This comes before any file is opened: on POSIX a new file takes the lowest free descriptor and
  // would otherwise land in the place of a closed standard stream. The error is a negated system
  // error number, hence -error.
  if (const int error = os::openNullOnClosedStandardStreams(nullDevice); error < 0) {
    // Standard error may be the stream that is closed; the status still tells.
    const FatalError failure = openFailure(-error, nullDevice);
    writeToStandardError(diagnosticText(failure));
    return exitStatus(failure.kind);
  }
  catchInterrupts();
  os::returnLargeFreedBlocks();
  const CommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case CommandAction::Dialogue: break;
    case CommandAction::Batch:
      // The order decides: with merge set, the organisms are not looked at here.
      if (line.batch.merge) return runMerge(line.batch);
      if (!line.batch.organisms.empty()) return runStudy(line.batch);
      return runBatch(line.batch);
    case CommandAction::Help:
    case CommandAction::Version: {
      // The write needs its own catch, since failureOf below covers the dialogue alone.
      const std::string text = line.action == CommandAction::Help ? helpText() : versionText();
      try {
        writeToStandardOutput(text);
      } catch (const FatalError& error) {
        writeToStandardError(diagnosticText(error));
        return exitStatus(error.kind);
      }
      return 0;
    }
    case CommandAction::Columns: return listColumns(line.columnsFile);
    case CommandAction::UsageError:
      writeToStandardError(usageErrorText(line.fault));
      return usageErrorStatus;
  }
  const ThreadChoice threads = readingThreads();
  if (!threads.warning.empty()) writeToStandardError(threads.warning);
  Console console;
  if (const auto failure = failureOf([&] { runDialogue(console, threads.threads); })) {
    writeToStandardError(failure->diagnostic);
    return failure->status;
  }
  return 0;
}
