// A file a batch writes beside the reports: the summary table, the
// dose-distribution table, the picture. "-" is standard output; any other
// name a file opened for writing, created when absent and not emptied when
// opened, so that the caller can first make sure it is no file that must be
// kept; it is emptied when started (a device or a pipe never is).
#pragma once

#include <string>

struct OutputFile {
  int fd = -1;
  std::string path;  // full path, or "standard output", for diagnostics
  bool standardOutput = false;
  long long written = 0;  // bytes since it was started, every write whole
};

// Raises FatalError with openFailure's kinds (fatal_error.h), naming the
// file's full path.
OutputFile openOutputFile(const std::string& name);

// Empties a regular file. Raises FatalError WriteFailure naming the file.
void startOutputFile(OutputFile& file);

// Writes the bytes with one write. Raises FatalError WriteFailure; a
// regular file is first cut back to what the earlier writes left.
void writeOutputFile(OutputFile& file, const std::string& bytes);

// Closes the file (standard output stays open). Raises FatalError
// WriteFailure when the close reports that what was written may be lost.
void closeOutputFile(OutputFile& file);

// Writes the whole file of that name: standard output for "-", a device or
// a pipe straight, any other file (one there or not) by creating a new
// file beside it, writing and closing that and renaming it over the file,
// with interrupts held back meanwhile, so that a failure at any step leaves
// the earlier file as it was and no temporary file. Raises FatalError with
// openFailure's kinds and WriteFailure, naming the file's full path (or
// standard output).
void replaceOutputFile(const std::string& name, const std::string& bytes);
