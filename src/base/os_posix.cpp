// The POSIX side of the seam; every call retries on EINTR.
#include "base/os.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

std::string errorText(int error) { return std::strerror(error); }

namespace {

// No file name can hold a NUL byte; as a C string the name would stop there
// and another file would be opened.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

bool isFolder(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// open(2), retried on EINTR, for a name without NUL: the descriptor, or
// -errno. New files get 0666 (less the umask).
int openFile(const std::string& path, int flags) {
  if (holdsNul(path)) return -EINVAL;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

// A folder opens for reading on POSIX, but is never a file to read: closed,
// -EISDIR. Any other descriptor or error as it is.
int refuseFolder(int fd) {
  if (fd >= 0 && isFolder(fd)) {
    ::close(fd);
    return -EISDIR;
  }
  return fd;
}

}  // namespace

int openForReading(const std::string& path, bool waitForWriter) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  return refuseFolder(openFile(path, waitForWriter ? O_RDONLY : O_RDONLY | O_NONBLOCK));
}

int waitForInput(int fd, int milliseconds) {
  pollfd waited{fd, POLLIN, 0};
  const int ready = ::poll(&waited, 1, milliseconds);
  // A wait that a signal cut short is one more turn for the caller.
  if (ready < 0) return errno == EINTR ? 0 : 1;
  return ready > 0 ? 1 : 0;
}

int openNullOnClosedStandardStreams(std::string& device) {
  device = "/dev/null";
  for (int stream = 0; stream <= 2; ++stream) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    if (int fault = injectedFault(Call::Open)) return -fault;
    // Open returns the lowest free descriptor, which is this one, since the
    // streams below it are open by now. Not close-on-exec: it is a standard
    // stream.
    int fd;
    do fd = ::open(device.c_str(), stream == 0 ? O_RDONLY : O_WRONLY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    if (fd != stream) {
      const int moved = ::dup2(fd, stream);
      const int error = errno;
      ::close(fd);
      if (moved < 0) return -error;
    }
  }
  return 0;
}

int openForUpdate(const std::string& path, int& writeRefused, bool& created) {
  writeRefused = 0;
  created = false;
  if (int fault = injectedFault(Call::Open)) return -fault;
  if (holdsNul(path)) return -EINVAL;
  // An existing file first, then a new one where the name's links lead
  // (O_EXCL never follows a link, so a link to a file not there yet is
  // refused as a file that exists): which of the two it was is told by the
  // open that succeeds, whoever else creates or removes the file
  // meanwhile. Such a race is settled in a turn or two; the turns are
  // bounded all the same, since the open runs with interrupts held back.
  constexpr int mostTurns = 100;
  int fd = -ENOENT;
  for (int turn = 0; turn < mostTurns; ++turn) {
    fd = openFile(path, O_RDWR);
    if (fd != -ENOENT) break;
    std::string target;
    if (const int loop = linkTarget(path, target); loop < 0) {
      fd = loop;
      break;
    }
    fd = openFile(target, O_RDWR | O_CREAT | O_EXCL);
    created = fd >= 0;
    if (fd != -EEXIST) break;
  }
  if (fd >= 0) return fd;
  // Whatever refused the update (a read-only file or file system, a running
  // program, ...), a file that may still be read is opened for reading; its
  // first write then fails and says why. A folder may be read but is never
  // a report.
  const int refused = -fd;
  if (refused == EISDIR) return -refused;
  const int readOnly = refuseFolder(openFile(path, O_RDONLY));
  if (readOnly == -EISDIR) return readOnly;
  if (readOnly < 0) return -refused;
  writeRefused = refused;
  return readOnly;
}

int openForWriting(const std::string& path) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  return openFile(path, O_WRONLY | O_CREAT);
}

FileMode modeOf(const std::string& name) {
  struct stat status {};
  FileMode mode;
  if (holdsNul(name) || ::stat(name.c_str(), &status) != 0) return mode;
  mode.known = true;
  mode.bits = static_cast<unsigned long>(status.st_mode & 07777);
  mode.owner = static_cast<long long>(status.st_uid);
  mode.group = static_cast<long long>(status.st_gid);
  return mode;
}

int createForWriting(const std::string& path, const FileMode& like) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  const int fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0 || !like.known) return fd;
  // The owner first: a change of owner may clear the set-id bits that the
  // mode then sets again. Only a privileged process may give a file away,
  // and a file of the caller's own is no loss, so a refusal is let be; the
  // permissions are the caller's to set on its own file.
  if (::fchown(fd, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like.group));
  if (::fchmod(fd, static_cast<mode_t>(like.bits)) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return -error;
  }
  return fd;
}

long readSome(int fd, char* buffer, std::size_t size) {
  if (int fault = injectedFault(Call::Read)) return -fault;
  ssize_t got;
  do got = ::read(fd, buffer, size);
  while (got < 0 && errno == EINTR);
  return got < 0 ? -errno : static_cast<long>(got);
}

long readAt(int fd, char* buffer, std::size_t size, long long offset) {
  if (int fault = injectedFault(Call::Read)) return -fault;
  ssize_t got;
  do got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
  while (got < 0 && errno == EINTR);
  return got < 0 ? -errno : static_cast<long>(got);
}

int usableProcessors() {
  // The affinity mask, not the machine's count: a process confined to some
  // processors (taskset, a container's cpuset) gains nothing from more
  // threads than it may run at once.
  // A machine beyond the fixed mask's 1024 processors refuses it: then the
  // processors online.
  cpu_set_t set;
  CPU_ZERO(&set);
  const long count = ::sched_getaffinity(0, sizeof set, &set) == 0
                         ? CPU_COUNT(&set)
                         : ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

int writeAll(int fd, const char* data, std::size_t size) {
  if (int fault = injectedFault(Call::Write)) return -fault;
  // A write that takes nothing and reports nothing would be asked again for
  // ever; a few such turns in a row are a device that takes no more.
  constexpr int mostIdleTurns = 100;
  int idleTurns = 0;
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    idleTurns = put == 0 ? idleTurns + 1 : 0;
    if (idleTurns == mostIdleTurns) return -EIO;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

int truncateAt(int fd, long long length) {
  if (int fault = injectedFault(Call::Truncate)) return -fault;
  int result;
  do result = ::ftruncate(fd, static_cast<off_t>(length));
  while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : 0;
}

int flushFile(int fd) {
  if (int fault = injectedFault(Call::Flush)) return -fault;
  int result;
  do result = ::fsync(fd);
  while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : 0;
}

int flushFolder(const std::string& folder) {
  if (int fault = injectedFault(Call::Flush)) return -fault;
  const std::string name = folder.empty() ? "." : folder;
  if (holdsNul(name)) return -EINVAL;
  int fd;
  do fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  int result;
  do result = ::fsync(fd);
  while (result < 0 && errno == EINTR);
  const int error = result < 0 ? errno : 0;
  ::close(fd);
  // Some file systems keep no folder to flush and say so with EINVAL.
  return error == 0 || error == EINVAL ? 0 : -error;
}

int closeFile(int fd) {
  if (int fault = injectedFault(Call::Close)) {
    ::close(fd);
    return -fault;
  }
  // Never retried: on EINTR the descriptor is already released (POSIX leaves
  // it open to question, Linux and the BSDs release it), and a retry could
  // close a descriptor another call has been given meanwhile.
  if (::close(fd) < 0 && errno != EINTR) return -errno;
  return 0;
}

int replaceFile(const std::string& from, const std::string& to) {
  if (int fault = injectedFault(Call::Rename)) return -fault;
  if (holdsNul(from) || holdsNul(to)) return -EINVAL;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

void removeFile(const std::string& name) {
  if (!holdsNul(name)) (void)::unlink(name.c_str());
}

int linkTarget(const std::string& name, std::string& target) {
  target = name;
  if (holdsNul(name)) return 0;
  // As many links as the system follows in one name before ELOOP.
  constexpr int mostLinks = 40;
  std::string reached = name;
  for (int hops = 0; hops <= mostLinks; ++hops) {
    struct stat status {};
    if (::lstat(reached.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = reached;
      return 0;
    }
    if (hops == mostLinks) break;
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(reached.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return 0;
    link.resize(static_cast<std::size_t>(length));
    if (link[0] == '/') {
      reached = link;
    } else {
      // A relative link is taken in the link's own folder.
      const std::size_t slash = reached.rfind('/');
      reached.erase(slash == std::string::npos ? 0 : slash + 1);
      reached += link;
    }
  }
  return -ELOOP;
}

int fullPath(const std::string& name, std::string& path) {
  if (int fault = injectedFault(Call::FullPath)) return -fault;
  if (!name.empty() && name[0] == '/') {
    path = name;
    return 0;
  }
  char* directory = ::getcwd(nullptr, 0);
  if (directory == nullptr) return -errno;
  path = directory;
  std::free(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return 0;
}

void* allocateZeroed(std::size_t size) {
  if (injectedFault(Call::Allocate) != 0) return nullptr;
  // calloc hands large blocks straight from anonymous mmap, which the kernel
  // zero-fills page by page on first touch: capacities set generously cost
  // nothing until the particle file fills them.
  return std::calloc(size == 0 ? 1 : size, 1);
}

void returnLargeFreedBlocks() {
#ifdef M_MMAP_THRESHOLD
  constexpr int largeBlock = 1 << 20;
  (void)::mallopt(M_MMAP_THRESHOLD, largeBlock);
#endif
}

void adviseHugePages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Inward to whole 2 MiB pages: a huge page the range only partly covers
  // would be backed, and cost memory, beyond the bytes to be written.
  constexpr std::size_t hugePage = std::size_t{1} << 21;
  const std::size_t skip =
      (hugePage - reinterpret_cast<std::uintptr_t>(start) % hugePage) % hugePage;
  if (size <= skip) return;
  const std::size_t length = (size - skip) & ~(hugePage - 1);
  if (length > 0) (void)::madvise(static_cast<char*>(start) + skip, length, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

namespace {

FileIdentity identityFrom(const struct stat& status) {
  FileIdentity identity;
  identity.kind = S_ISREG(status.st_mode)   ? FileKind::Regular
                  : S_ISCHR(status.st_mode) ? FileKind::Device
                                            : FileKind::Other;
  identity.known = true;
  identity.volume = static_cast<unsigned long long>(status.st_dev);
  identity.index = static_cast<unsigned long long>(status.st_ino);
  return identity;
}

}  // namespace

FileIdentity identityOf(const std::string& name) {
  struct stat status {};
  if (holdsNul(name) || ::stat(name.c_str(), &status) != 0) return {};
  return identityFrom(status);
}

FileIdentity identityOfOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  return identityFrom(status);
}

bool sameLeafName(const std::string& first, const std::string& second) { return first == second; }

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool isFolder(const std::string& name) {
  struct stat status {};
  return !holdsNul(name) && ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int folderEntries(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (holdsNul(folder)) return -EINVAL;
  DIR* const listing = ::opendir(folder.c_str());
  if (listing == nullptr) return -errno;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return 0;
}

std::vector<std::string> wildcardMatches(const std::string&) { return {}; }

long long fileSize(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<long long>(status.st_size);
}

int readerFor(int fd) { return fd; }

bool fileState(int fd, FileState& identity) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  identity.device = static_cast<unsigned long long>(status.st_dev);
  identity.file = static_cast<unsigned long long>(status.st_ino);
  identity.size = static_cast<long long>(status.st_size);
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL +
           static_cast<long long>(time.tv_nsec);
  };
  identity.modified = nanoseconds(status.st_mtim);
  identity.changed = nanoseconds(status.st_ctim);
  return true;
}

bool modificationTime(int fd, long long& seconds) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  seconds = static_cast<long long>(status.st_mtime);
  return true;
}

}  // namespace os
