// The one error type of the program. Whatever cannot be used (a file that will
// not open, a value that cannot be read, a table that cannot be had, a math
// domain error) is raised as a FatalError where the fault is found and caught
// once per run, where the run was started: the dialogue writes
// diagnosticText() to standard error and ends with exitStatus(); a batch does
// so for each failed run and goes on with the next settings file; the Python
// module raises it as a Python exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

enum class FailureKind {
  FileNotFound,
  AccessDenied,
  InvalidFileName,
  NoSuchDevice,
  CannotOpen,
  EndOfFileDuringRead,
  ValueSyntaxError,
  ValueConversionError,
  EndOfLineDuringRead,
  InvalidSetting,  // a batch's setting that cannot be right (settings_check.h)
  ReadFailure,
  WriteFailure,
  OutOfMemory,
  TableTooLarge,
  TableTooSmall,
  MathError,
  UnknownColumn,
  DuplicateRun,  // one run's results given twice to a merge
};

struct FatalError {
  FatalError(FailureKind failureKind, std::string failurePath, std::string failureReason = {},
             std::optional<int64_t> lineNumber = {}, std::optional<int64_t> columnNumber = {})
      : kind(failureKind),
        path(std::move(failurePath)),
        reason(std::move(failureReason)),
        line(lineNumber),
        column(columnNumber) {}

  FailureKind kind;
  // What the failure concerns, in one of four forms: the full path of a
  // file; consoleName for standard input; "standard output" for a console
  // line that could not be written; empty for a math error and for memory
  // that a line buffer could not get, which concern no file.
  std::string path;
  std::string reason;  // the operating system's reason or other detail; may be empty
  // Where in the file the fault stands, for a value that cannot be read
  // (reader_diagnostics.h): its line from 1 (0 when a file ended before its
  // first line) and the byte column from 1 where the value begins; no
  // column for a fault of a whole line or of the input's end.
  std::optional<int64_t> line;
  std::optional<int64_t> column;
};

// The names of standard input and standard output in diagnostics.
inline const char* const consoleName = "the console";
inline const char* const standardOutputName = "standard output";

// The kind as the diagnostic names it, e.g. "file not found".
const char* kindText(FailureKind kind);

// Exit status per kind: 1 bad value in an input, a setting that cannot be
// right or a column the particle file lacks, 2 a file that cannot be
// opened, 3 math error, 4 read or write failure, 5 memory or table size.
int exitStatus(FailureKind kind);

// The exit status of a failure known by its kind's text (a results file
// keeps a failed run's kind so): internalFailureStatus for a text that
// is no kind's.
int exitStatusOfKindText(const std::string& text);

// The status of a run ended by an exception other than FatalError: a fault
// of the program itself, never of its input (EX_SOFTWARE of sysexits.h).
inline constexpr int internalFailureStatus = 70;

// A name as a diagnostic or a warning shows it. A name may hold control
// characters (a quoted name can even hold a NUL); they are shown as \xNN,
// so that the line stays one printable line. Bytes from 0x80 up stay as
// they are: they are the UTF-8 of a name.
std::string printableName(const std::string& name);

// The whole diagnostic, every line ending in LF. For a math error the fixed
// three lines; otherwise one line "uvred: <kind>: <path>[: <place and
// reason>]".
std::string diagnosticText(const FatalError& error);

// The place and the reason as the diagnostic shows them after the path:
// "line 3, column 173: \")\" is not a number", "line 1000: the file
// ended ...", or the reason alone where the error has no line.
std::string placedReason(const FatalError& error);

// The FatalError for a failed open of `path` with the error of os.h.
FatalError openFailure(int errorNumber, const std::string& path);

// The FatalError of the math error stop; function "sqrt" or "log10",
// errorKind "DOMAIN" or "SING".
FatalError mathError(const char* function, const char* errorKind);
