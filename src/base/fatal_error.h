// The one error type of the program. Whatever cannot be used (a file that will
// not open, a value that cannot be read, a table that cannot be had, a math
// domain error) is raised as a FatalError where the fault is found and caught
// once, by the run sequence, which writes diagnosticText() to standard error
// and ends the process with exitStatus().
#pragma once

#include <string>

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
  FailureKind kind;
  // What the failure concerns, in one of four forms: the full path of a
  // file; consoleName for standard input; "standard output" for a console
  // line that could not be written; empty for a math error and for memory
  // that a line buffer could not get, which concern no file.
  std::string path;
  std::string reason;  // the operating system's reason or other detail; may be empty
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

// The whole diagnostic, every line ending in LF. For a math error the fixed
// three lines; otherwise one line "uvred: <kind>: <path>[: <reason>]".
std::string diagnosticText(const FatalError& error);

// The FatalError for a failed open of `path` with the error of os.h.
FatalError openFailure(int errorNumber, const std::string& path);

// The FatalError of the math error stop; function "sqrt" or "log10",
// errorKind "DOMAIN" or "SING".
FatalError mathError(const char* function, const char* errorKind);
