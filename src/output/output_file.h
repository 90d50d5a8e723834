// Every file the program writes, the one way: standard output ("-"), a
// device or a pipe written straight; any other file written through a new
// file beside it, in the folder of the file a symbolic link reaches, which
// takes over the old file's mode, and is flushed to the disk, renamed over
// the old file once whole, and its folder flushed after. So a failure, a
// full disk, a size limit or an interrupt at any step leaves the earlier
// file as it was and no new file beside it (an interrupt takes it away,
// interrupts.h), and a power loss after the rename cannot leave the name
// over bytes that never reached the disk. A link stays a link, and a hard
// link's other names keep the earlier content.
#pragma once

#include <string>

struct OutputFile {
  int fd = -1;
  std::string path;  // full path of the name, or "standard output", for diagnostics
  bool standardOutput = false;
  std::string target;     // the file to replace: the name, or what its links reach
  std::string temporary;  // the new file beside it; "" where written straight
  int removalTicket = -1;

  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons a file not finished
};

// Opens the output of that name: "-" is standard output; a device or a
// pipe is opened for writing; a file that is there must open for writing
// (a read-only file is refused as it would be written in place) and gets a
// new file beside it; a file not there yet gets the new file where it
// goes. Raises FatalError with openFailure's kinds (fatal_error.h), naming
// the full path of the name.
OutputFile openOutputFile(const std::string& name);

// The new file beside `name`, whose full path is `path`, for a file that
// is already known to be written through one (a regular file, or none
// yet). Raises as openOutputFile.
OutputFile openOutputBeside(const std::string& name, const std::string& path);

// Writes the bytes with one write. Raises FatalError WriteFailure naming
// the file.
void writeOutputFile(OutputFile& file, const std::string& bytes);

// Puts the file in place: one written straight is closed (standard output
// stays open); one written beside is flushed, closed and renamed over the
// old file, and its folder flushed. Raises FatalError WriteFailure naming
// the file, with the earlier file as it was, for a failure before the
// rename; for one after it (the folder's flush), with the new file in
// place.
void finishOutputFile(OutputFile& file);

// Closes a file that is not to be finished and takes away the new file
// beside it, leaving the earlier file as it was. Never raises.
void abandonOutputFile(OutputFile& file);

// The whole file at once: open, write and finish. Raises as they do.
void replaceOutputFile(const std::string& name, const std::string& bytes);
