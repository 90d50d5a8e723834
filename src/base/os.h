// The program's one seam to the operating system for files, memory and the
// console streams: plain functions that report failure as -error (or
// nullptr) and never throw, so that the caller, which knows which file is
// meant, raises the FatalError. An error is an errno value wherever the
// failure has one, on every platform, so that openFailure (fatal_error.h)
// names the same kind everywhere; errorText gives its words. One
// implementation per platform: os_posix.cpp, os_windows.cpp.
//
// Every call that can fail first asks injectedFault(): openForReading,
// openForUpdate, openForWriting, createForWriting,
// openNullOnClosedStandardStreams (before each stream it opens), readSome, readAt,
// writeAll, truncateAt, flushFile, flushFolder, closeFile, replaceFile,
// fullPath and allocateZeroed. The product links a fault point that never fails
// (os_fault_point.cpp); a test build links one that fails the k-th call, so
// that every error path runs without a faulty disk. identityOf,
// identityOfOpen, fileState, sameLeafName, isTerminal, fileSize,
// modificationTime, linkTarget, modeOf, waitForInput, returnLargeFreedBlocks,
// readerFor (on POSIX; see there) and usableProcessors do
// not ask it: they are questions whose failure is an answer (a
// descriptor or a name that cannot be examined is no file that can be told
// apart, not a terminal, and of no known size; a process whose processors
// cannot be counted has one); errorText only words an error. removeFile
// does not ask it either: it takes away a temporary file of the program's
// own after a failure that has already been reported, and one it cannot
// remove stays under a name that says what it is. The interrupt handling
// is in interrupts.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace os {

enum class Call { Open, Read, Write, Truncate, Close, FullPath, Allocate, Rename, Flush };

// 0 to let the call go ahead, or the errno with which it is to fail.
int injectedFault(Call call);

// The words for an error of this seam: for an errno value, strerror's as
// the GNU C library words it, on every platform, so that a diagnostic reads
// the same everywhere; on Windows also the system's own message for a
// failure that has no errno counterpart (a file in use by another process).
std::string errorText(int error);

// Both open calls refuse a name that holds a NUL byte with -EINVAL: no file
// can have such a name, and the operating system would see only its part
// before the NUL.

// The standard streams that are closed at start-up (POSIX: descriptors 0 to
// 2; Windows: standard handles that are missing or invalid) are opened on
// the null device, before anything else opens a file: otherwise the first
// file opened would become descriptor 1 or 2 and console text or a
// diagnostic would land in it. Returns 0, or -error with the null device's
// name in `device`.
int openNullOnClosedStandardStreams(std::string& device);

// Opens an existing file for reading. Returns the descriptor, or -error;
// a folder gives -EISDIR, since reading it could only fail later. Without
// waitForWriter, a FIFO opens at once, before a writer has opened it, and
// its reads do not wait either (-EAGAIN): its reader waits with
// waitForInput, where it can stop.
int openForReading(const std::string& path, bool waitForWriter = true);

// Waits up to `milliseconds` for input on fd: 1 once there is some to read
// or its writer has gone (a read then says which), 0 when the time ran
// out. A regular file always has input. Never fails: where the wait cannot
// be made, 1, and the read says what is wrong. Nothing on Windows but 1.
int waitForInput(int fd, int milliseconds);

// Opens a file for reading and writing without emptying it, creating it when
// absent (and then sets created); a symbolic link to a file not there yet
// creates the file it points to (linkTarget). Where the update is refused for any
// reason but reading is not, opens it for reading only and sets
// writeRefused to the error of the refusal (0 otherwise). Returns the
// descriptor, or -error; a folder gives -EISDIR.
int openForUpdate(const std::string& path, int& writeRefused, bool& created);

// Opens a file for writing only, creating it when absent, without emptying
// it (truncateAt does that once the caller knows it may). Returns the
// descriptor, or -error; a folder gives -EISDIR.
int openForWriting(const std::string& path);

// What a file that replaces another takes over from it, so that a report
// rewritten keeps whatever its owner allowed: on POSIX the permission bits
// and, where the process may give them, the owner and the group; on Windows
// the attributes but read-only (a read-only file is never replaced).
struct FileMode {
  bool known = false;  // an existing file's; otherwise a new file's defaults
  unsigned long bits = 0;
  long long owner = -1;
  long long group = -1;
};

// The mode of the file the name reaches, links followed; unknown for no
// file.
FileMode modeOf(const std::string& name);

// Creates a new file for writing only; a file of that name that is already
// there is left alone and gives -EEXIST. With a known mode the new file
// takes it over; otherwise it gets a new file's defaults. Returns the
// descriptor, or -error.
int createForWriting(const std::string& path, const FileMode& like = {});

// Reads up to size bytes. Returns the count (0 at the end), or -error.
long readSome(int fd, char* buffer, std::size_t size);

// Reads up to size bytes from the given offset of the file; several threads
// may call it on one descriptor. On POSIX (pread) the descriptor's own
// position stays where it was and the threads' reads run at once. On
// Windows the read moves the handle's file pointer to after the bytes read,
// and the reads of one handle are served one at a time (a handle opened for
// synchronous reads serialises its calls). Whoever reads a descriptor with
// it keeps to it: its position is not to be relied on after. Returns the
// count (0 at the end), or -error.
long readAt(int fd, char* buffer, std::size_t size, long long offset);

// How many processors this process may run on; at least 1.
int usableProcessors();

// Writes all size bytes. Returns 0, or -error.
int writeAll(int fd, const char* data, std::size_t size);

// Sets the end of the file at length bytes. Returns 0, or -error.
int truncateAt(int fd, long long length);

// Hands what was written to fd to the disk itself, so that a power loss
// after a rename that follows cannot leave the file's name over bytes that
// never reached it (fsync; FlushFileBuffers). Returns 0, or -error.
int flushFile(int fd);

// Hands a folder's entries to the disk, so that a file renamed into it
// stays renamed after a power loss: POSIX fsync of the folder ("" for the
// current one); nothing on Windows, where replaceFile writes the rename
// through. A file system that cannot flush a folder (EINVAL) is no failure.
// Returns 0, or -error.
int flushFolder(const std::string& folder);

// Closes the descriptor, which is released even when this fails. Returns 0,
// or -error: for a file that was written, a sign that what was written may
// be lost (a network file system reports late write errors here).
int closeFile(int fd);

// Renames the file from over the file to, in one step on one file system
// (rename; on Windows MoveFileExW with replacement, written through to the
// disk before it returns), so that a reader sees either the old file or
// the new one, whole. Returns 0, or -error.
int replaceFile(const std::string& from, const std::string& to);

// Removes the file of that name, if it can.
void removeFile(const std::string& name);

// The file the name reaches through symbolic links, by a name that is no
// link: what a file written in its place must replace, so that the link
// stays and the file it points to is rewritten. The name itself where it
// is no link; where a link points to nothing, the name it points to (on
// Windows, whose final path needs the file, the link's own name). A
// relative link is taken in its own folder. Returns 0, or -ELOOP for a
// chain that never reaches a file (a loop, or more links than the system
// follows in one name), whose target is then the name itself; a link that
// cannot be read gives the name itself, whose open then says why.
int linkTarget(const std::string& name, std::string& target);

// The absolute path of name (relative names against the current directory),
// without resolving links. Returns 0, or -error.
int fullPath(const std::string& name, std::string& path);

// size bytes that read as zero and cost memory only once written (the kernel
// maps large blocks lazily), to be released with std::free. nullptr when
// refused.
void* allocateZeroed(std::size_t size);

// Has every block of 1 MiB or more mapped on its own and given back to the
// system when it is freed. glibc otherwise raises its threshold for that as
// soon as such a block is freed, and keeps what later ones free in its heap:
// the doses the reading threads held aside would stay counted through the
// evaluation and the outputs, beside what those take. For the program alone
// (a module leaves its host's heap as it is); nothing where the C library
// has no such setting (Windows). Never fails.
void returnLargeFreedBlocks();

// Asks the system to back the whole huge pages inside [start, start + size)
// of a block from allocateZeroed with huge pages, which makes their first
// touch and their release far cheaper. Only for bytes that are all about
// to be written: a huge page costs its whole size once touched. Linux's
// madvise(MADV_HUGEPAGE); nothing elsewhere (Windows gives large pages only
// to blocks allocated as such, by a process holding a privilege that users
// are not given), nor where the system declines. Never fails.
void adviseHugePages(void* start, std::size_t size);

// What tells one file from another, whatever name reaches it: on POSIX its
// device and inode, on Windows its volume serial number and file index, so
// that hard and symbolic links, "./x", "a/../x" and on Windows another case
// or the short name all give the identity of the file they reach.
enum class FileKind {
  Absent,   // no file, or none that can be examined
  Regular,  // a file on disk
  Device,   // a character device (the null device, a terminal, a console): it keeps nothing
  Other,    // a folder, a pipe, a socket, ...
};
struct FileIdentity {
  FileKind kind = FileKind::Absent;
  bool known = false;  // volume and index tell this file apart
  // A standard handle that wine gives a Unix file for has its file index
  // but volume serial number 0: the index alone must then do.
  bool volumeKnown = true;
  unsigned long long volume = 0;
  unsigned long long index = 0;
  unsigned long long indexHigh = 0;  // a Windows file id has 128 bits
};

// Whether two identities are known to be one file.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.index == b.index && a.indexHigh == b.indexHigh &&
         (a.volume == b.volume || !a.volumeKnown || !b.volumeKnown);
}

// The identity of the file the name reaches, links followed.
FileIdentity identityOf(const std::string& name);
// The identity of the file open on fd (0 to 2: the standard streams).
FileIdentity identityOfOpen(int fd);

// Whether two last components of names name the same entry of one folder:
// byte for byte on POSIX, regardless of case on Windows.
bool sameLeafName(const std::string& first, const std::string& second);

bool isTerminal(int fd);

// Whether the name is a folder (links followed).
bool isFolder(const std::string& name);

// The names of the entries of the folder, "." and ".." left out, in no
// particular order. Returns 0, or -error when it cannot be listed.
int folderEntries(const std::string& folder, std::vector<std::string>& names);

// What a command-line operand holding * or ? in its last component stands
// for, where the system's shell leaves that to the program (Windows: cmd
// passes "*.dpm" on as it is): the names of the folder's entries that it
// matches, with the operand's folder part before them, in no particular
// order; none where nothing matches. Where the shell expands them itself
// (POSIX), a name that reaches the program holding * or ? is that name:
// none.
std::vector<std::string> wildcardMatches(const std::string& operand);

// The size in bytes of the regular file open on fd, or -1 for any other
// kind of file and when it cannot be had.
long long fileSize(int fd);

// A descriptor for one more thread's positioned reads of the file open on
// fd for reading. On POSIX that is fd itself: positioned reads of one
// descriptor run side by side. On Windows the reads of one synchronous
// handle wait for each other, so each thread gets a handle of its own on
// the same file (ReOpenFile), to be closed with closeFile once the thread
// is done; where the system refuses one, fd itself (the reads are only
// slower). Never fails; asks injectedFault() on Windows alone.
int readerFor(int fd);

// What tells one state of a file on disk from another: which file it is
// (device and inode, or volume and file index), its size, when it was last
// written and when its entry last changed, to the system's finest tick. The
// last one no program can set: a rewrite whose time of last write is put
// back (touch -d, a copy that keeps times) still changes it.
struct FileState {
  unsigned long long device = 0;
  unsigned long long file = 0;
  long long size = 0;
  // Nanoseconds since 1970, or 100-nanosecond ticks since 1601 on Windows.
  long long modified = 0;
  long long changed = 0;
  bool operator==(const FileState& other) const {
    return device == other.device && file == other.file && size == other.size &&
           modified == other.modified && changed == other.changed;
  }
  bool operator!=(const FileState& other) const { return !(*this == other); }
};

// The state of the regular (disk) file open on fd; false for any other
// kind of file, whose content a second open need not give again, and when
// it cannot be had.
bool fileState(int fd, FileState& state);

// When the file open on fd was last modified, in whole seconds since
// 1970-01-01 00:00 UTC; false when it cannot be had.
bool modificationTime(int fd, long long& seconds);

}  // namespace os
