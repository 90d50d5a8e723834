/*
 * Turns the exception in flight into a diagnostic, an exit status and a kind. currentFailure
 * rethrows it to sort it by type, and ofSettingsFile works a settings file's name into the
 * finished text. A FatalError and a shortage of memory both go through fromFatalError, so they get
 * text and status the same way.
 */
#include "run/run_failure.h"

#include <exception>
#include <new>

#include "base/fatal_error.h"
#include "base/os.h"

namespace {

RunFailure fromFatalError(const FatalError& error) {
  return RunFailure{diagnosticText(error), exitStatus(error.kind), kindText(error.kind)};
}

RunFailure internalFailure(const char* what) {
  return RunFailure{std::string("uvred: internal failure: ") + what + "\n", internalFailureStatus,
                    "internal failure"};
}

}  // namespace

RunFailure ofSettingsFile(RunFailure failure, const std::string& settings) {
  static const std::string lead = "uvred: ";
  // Text without the lead must already end in LF, or the line appended here would run on from it.
  if (failure.diagnostic.compare(0, lead.size(), lead) == 0)
    failure.diagnostic.insert(lead.size(), settings + ": ");
  else
    failure.diagnostic += lead + settings + ": stopped by the math error above\n";
  return failure;
}

void writeToStandardError(const std::string& text) {
  (void)os::writeAll(2, text.data(), text.size());
}

RunFailure currentFailure() {
  // With no exception being handled, the bare throw ends the process through std::terminate.
  // bad_alloc is caught before std::exception, its base, which would otherwise report it as an
  // internal failure.
  try {
    throw;
  } catch (const FatalError& error) {
    return fromFatalError(error);
  } catch (const std::bad_alloc&) {
    // A line buffer that cannot grow: the tables themselves are checked
    // where they are created.
    return fromFatalError(FatalError{FailureKind::OutOfMemory, "", ""});
  } catch (const std::exception& error) {
    return internalFailure(error.what());
  } catch (...) {
    return internalFailure("an exception of unknown type");
  }
}
