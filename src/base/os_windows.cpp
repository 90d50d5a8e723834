// The Windows side of the seam. Names arrive as UTF-8 (from the settings
// file and the console) and go to the wide-character API, so that names with
// any letters open; full paths come from GetFullPathNameW (drive letter,
// backslashes) and go back to UTF-8 for the diagnostics. Files are opened
// through the \\?\ form of their full path, which lifts the 260-character
// limit; that form also turns off the system's own treatment of reserved
// device names, so those are refused here first.
//
// A descriptor is the handle's value: a kernel handle is significant in its
// low 32 bits (the system guarantees it, for 32-bit processes' sake) and is
// a multiple of 4, so it never collides with 0, 1 and 2, which stand for the
// standard handles as they do on POSIX.
//
// Errors become errno values wherever one fits, so that the kinds and the
// words of the diagnostics are those of every platform; a Windows error with
// no counterpart travels as windowsError + its code and is worded by the
// system.
#include "base/os.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace os {

namespace {

constexpr int windowsError = 1 << 16;  // above every errno value

HANDLE handleOf(int fd) {
  switch (fd) {
    case 0: return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1: return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return ::GetStdHandle(STD_ERROR_HANDLE);
    default: return LongToHandle(fd);
  }
}

int descriptorOf(HANDLE handle) { return HandleToLong(handle); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

int errorOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST: return ENODEV;
    case ERROR_NOT_READY: return ENXIO;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    default: return windowsError + static_cast<int>(code);
  }
}

bool toWide(const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length == 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0],
                               length) == length;
}

std::string toUtf8(const wchar_t* wide, std::size_t count) {
  std::string text;
  if (count == 0) return text;
  const int size = static_cast<int>(count);
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  text.resize(static_cast<std::size_t>(length));
  ::WideCharToMultiByte(CP_UTF8, 0, wide, size, &text[0], length, nullptr, nullptr);
  return text;
}

bool isAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with a
// superscript 1, 2 or 3) name devices in any folder and with any extension;
// blanks and dots before the extension do not change that.
bool isReservedDeviceName(const std::wstring& component) {
  std::size_t end = component.find(L'.');
  if (end == std::wstring::npos) end = component.size();
  while (end > 0 && (component[end - 1] == L' ' || component[end - 1] == L'.')) --end;
  std::wstring base;
  for (std::size_t i = 0; i < end; ++i) base += upper(component[i]);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (base == device) return true;
  if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0))
    return false;
  const wchar_t digit = base[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
         digit == L'\u00b3';
}

std::size_t lastComponent(const std::wstring& name);

// 0 for a name the system may be asked about, else the error that refuses
// it: EILSEQ for bytes that are not UTF-8, EINVAL for a character that no
// Windows file name may hold (a colon only after a drive letter) and for a
// reserved device name.
int checkName(const std::string& name, std::wstring& wide) {
  if (!toWide(name, wide)) return EILSEQ;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c < 32 || std::wcschr(L"<>\"|?*", c) != nullptr) return EINVAL;
    if (c == L':' && !(i == 1 && isAsciiLetter(wide[0]))) return EINVAL;
  }
  if (isReservedDeviceName(wide.substr(lastComponent(wide)))) return EINVAL;
  return 0;
}

std::size_t lastComponent(const std::wstring& name) {
  const std::size_t separator = name.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

int fullPathWide(const std::wstring& name, std::wstring& path) {
  // The system would read the name only up to a NUL; the path shows it all.
  if (const std::size_t nul = name.find(L'\0'); nul != std::wstring::npos) {
    if (int error = fullPathWide(name.substr(0, nul), path)) return error;
    path += name.substr(nul);
    return 0;
  }
  const std::size_t last = lastComponent(name);
  if (last < name.size() && isReservedDeviceName(name.substr(last))) {
    // The system would make it \\.\NUL; the user meant a file in a folder.
    if (int error = fullPathWide(name.substr(0, last) + L"x", path)) return error;
    path.pop_back();
    path += name.substr(last);
    return 0;
  }
  if (name.empty()) {
    // The POSIX seam gives the current directory for an empty name.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return errorOf(::GetLastError());
    path.resize(size);
    const DWORD length = ::GetCurrentDirectoryW(size, &path[0]);
    if (length == 0 || length >= size) return errorOf(::GetLastError());
    path.resize(length);
    if (path.back() != L'\\') path += L'\\';
    return 0;
  }
  const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return errorOf(::GetLastError());
  path.resize(size);
  const DWORD length = ::GetFullPathNameW(name.c_str(), size, &path[0], nullptr);
  if (length == 0 || length >= size) return errorOf(::GetLastError());
  path.resize(length);
  return 0;
}

// The drive or share a full path starts with, with its backslash: "C:\" or
// "\\server\share\"; empty for any other form.
std::wstring rootOf(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return path.substr(0, 3);
  if (path.compare(0, 2, L"\\\\") != 0) return {};
  const std::size_t server = path.find(L'\\', 2);
  if (server == std::wstring::npos) return {};
  const std::size_t share = path.find(L'\\', server + 1);
  return share == std::wstring::npos ? path + L'\\' : path.substr(0, share + 1);
}

// The error of a failed CreateFileW in the terms of every platform: a path
// whose drive does not exist is no such device, a folder is EISDIR.
int openError(DWORD code, const std::wstring& path) {
  int error = errorOf(code);
  if (error == ENOENT) {
    const std::wstring root = rootOf(path);
    if (!root.empty() && ::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) error = ENODEV;
  } else if (error == EACCES) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      error = EISDIR;
  }
  return error;
}

// The \\?\ form of a full path, which lifts the 260-character limit.
std::wstring longFormOf(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\.\\") == 0) return path;  // the device namespace, e.g. a named pipe
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// Opens name with the given access; other openers may read, write and
// delete meanwhile, as on POSIX. Returns the descriptor, or -error.
int openFile(const std::string& name, DWORD access, DWORD disposition,
             DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  std::wstring wide, path;
  if (int error = checkName(name, wide)) return -error;
  if (int error = fullPathWide(wide, path)) return -error;
  const HANDLE handle = ::CreateFileW(longFormOf(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -openError(::GetLastError(), path);
  return descriptorOf(handle);
}

// A console hands out what is typed as UTF-16, a line per read; it goes
// on as UTF-8. What a read could not take stays here for the next one.
struct ConsoleInput {
  std::string pending;
  std::size_t taken = 0;
  wchar_t highSurrogate = 0;  // the first half of a pair that a read split
};
ConsoleInput consoleInput;

long readConsole(HANDLE handle, char* buffer, std::size_t size) {
  ConsoleInput& input = consoleInput;
  // A read that Ctrl+C or Ctrl+Break cuts short returns no characters; the
  // interrupt handler is ending the process meanwhile, so the read waits
  // for it rather than report an end of input that the user never typed.
  for (int attempt = 0; input.taken == input.pending.size(); ++attempt) {
    wchar_t wide[4096];
    DWORD got = 0;
    std::size_t start = 0;
    if (input.highSurrogate != 0) {
      wide[0] = input.highSurrogate;
      input.highSurrogate = 0;
      start = 1;
    }
    if (!::ReadConsoleW(handle, wide + start, static_cast<DWORD>(4096 - start), &got, nullptr))
      return -errorOf(::GetLastError());
    if (got == 0 && start == 0) {
      if (attempt == 100) return 0;
      ::Sleep(20);
      continue;
    }
    std::size_t count = start + got;
    if (wide[count - 1] >= 0xD800 && wide[count - 1] < 0xDC00 && got != 0)
      input.highSurrogate = wide[--count];
    input.pending = toUtf8(wide, count);
    input.taken = 0;
  }
  const std::size_t count = std::min(size, input.pending.size() - input.taken);
  std::copy_n(input.pending.data() + input.taken, count, buffer);
  input.taken += count;
  return static_cast<long>(count);
}

// How many writes in a row may take nothing, reporting no error, before the
// device is taken to accept no more: otherwise such a write would be asked
// again for ever.
constexpr int mostIdleTurns = 100;

// A console shows what it is given in its own code page, so UTF-8 (a path
// in a diagnostic) goes to it as UTF-16. False when the bytes are not UTF-8:
// they then go as they are.
bool writeConsole(HANDLE handle, const char* data, std::size_t size, int& result) {
  std::wstring wide;
  if (!toWide(std::string(data, size), wide)) return false;
  result = 0;
  int idleTurns = 0;
  for (std::size_t done = 0; done < wide.size();) {
    DWORD put = 0;
    if (!::WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &put,
                         nullptr)) {
      result = -errorOf(::GetLastError());
      break;
    }
    idleTurns = put == 0 ? idleTurns + 1 : 0;
    if (idleTurns == mostIdleTurns) {
      result = -EIO;
      break;
    }
    done += put;
  }
  return true;
}

}  // namespace

std::string errorText(int error) {
  if (error >= windowsError) {
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error - windowsError), 0, reinterpret_cast<wchar_t*>(&message),
        0, nullptr);
    std::string text = message != nullptr ? toUtf8(message, length) : std::string();
    ::LocalFree(message);
    // The system's messages end in a full stop and a line end.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
      text.pop_back();
    return text.empty() ? "Windows error " + std::to_string(error - windowsError) : text;
  }
  // The C run-time's own words differ from the GNU C library's for a few of
  // these; the errors this seam gives are worded as on every other platform.
  switch (error) {
    case ENOENT: return "No such file or directory";
    case EACCES: return "Permission denied";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EILSEQ: return "Invalid or incomplete multibyte or wide character";
    case ENAMETOOLONG: return "File name too long";
    case ENODEV: return "No such device";
    case ENXIO: return "No such device or address";
    case ENOSPC: return "No space left on device";
    case EPIPE: return "Broken pipe";
    case EBADF: return "Bad file descriptor";
    case EIO: return "Input/output error";
    case ENOMEM: return "Cannot allocate memory";
    case EROFS: return "Read-only file system";
    case ELOOP: return "Too many levels of symbolic links";
    default: return std::strerror(error);
  }
}

int openForReading(const std::string& path, bool /*waitForWriter*/) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  return openFile(path, GENERIC_READ, OPEN_EXISTING);
}

int waitForInput(int /*fd*/, int /*milliseconds*/) { return 1; }

int openNullOnClosedStandardStreams(std::string& device) {
  device = "NUL";
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : streams) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    if (int fault = injectedFault(Call::Open)) return -fault;
    const bool input = stream == STD_INPUT_HANDLE;
    const HANDLE null =
        ::CreateFileW(L"NUL", input ? GENERIC_READ : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) return -errorOf(::GetLastError());
    if (!::SetStdHandle(stream, null)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(null);
      return -errorOf(error);
    }
  }
  return 0;
}

int openForUpdate(const std::string& path, int& writeRefused, bool& created) {
  writeRefused = 0;
  created = false;
  if (int fault = injectedFault(Call::Open)) return -fault;
  const int fd = openFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  // OPEN_ALWAYS says ERROR_ALREADY_EXISTS where the file was there.
  if (fd >= 0) created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  if (fd >= 0) return fd;
  // Whatever refused the update (the read-only attribute, a file that
  // another process holds without sharing its writing, ...), a file that may
  // still be read is opened for reading, and its first write says why. A
  // folder opens neither way.
  const int refused = -fd;
  if (refused == EISDIR || refused == EINVAL || refused == EILSEQ) return -refused;
  const int readFd = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (readFd < 0) return -refused;
  writeRefused = refused;
  return readFd;
}

int openForWriting(const std::string& path) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  return openFile(path, GENERIC_WRITE, OPEN_ALWAYS);
}

FileMode modeOf(const std::string& name) {
  FileMode mode;
  std::wstring wide, path;
  if (checkName(name, wide) != 0 || fullPathWide(wide, path) != 0) return mode;
  const DWORD attributes = ::GetFileAttributesW(longFormOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return mode;
  mode.known = true;
  mode.bits = attributes;
  return mode;
}

int createForWriting(const std::string& path, const FileMode& like) {
  if (int fault = injectedFault(Call::Open)) return -fault;
  // The attributes a new file may be given; a read-only file is never
  // replaced, and the new one must be written.
  constexpr DWORD kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = like.known ? static_cast<DWORD>(like.bits) & kept : 0;
  return openFile(path, GENERIC_WRITE, CREATE_NEW,
                  attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
}

long readSome(int fd, char* buffer, std::size_t size) {
  if (int fault = injectedFault(Call::Read)) return -fault;
  const HANDLE handle = handleOf(fd);
  if (fd == 0 && isConsole(handle)) return readConsole(handle, buffer, size);
  DWORD got = 0;
  const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!::ReadFile(handle, buffer, wanted, &got, nullptr)) {
    const DWORD code = ::GetLastError();
    // The writer of a pipe has closed it: the end of the input.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    return -errorOf(code);
  }
  return static_cast<long>(got);
}

long readAt(int fd, char* buffer, std::size_t size, long long offset) {
  if (int fault = injectedFault(Call::Read)) return -fault;
  // A positioned read on a handle opened for synchronous reads: it moves the
  // handle's file pointer too, which the readers that use it never rely on,
  // and waits for any other read of the handle to end first.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD got = 0;
  const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!::ReadFile(handleOf(fd), buffer, wanted, &got, &at)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    return -errorOf(code);
  }
  return static_cast<long>(got);
}

int usableProcessors() {
  // The process's affinity within its processor group, as
  // sched_getaffinity gives it on POSIX.
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

int writeAll(int fd, const char* data, std::size_t size) {
  if (int fault = injectedFault(Call::Write)) return -fault;
  const HANDLE handle = handleOf(fd);
  int result = 0;
  if (fd <= 2 && isConsole(handle) && writeConsole(handle, data, size, result)) return result;
  int idleTurns = 0;
  while (size > 0) {
    DWORD put = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!::WriteFile(handle, data, chunk, &put, nullptr)) return -errorOf(::GetLastError());
    idleTurns = put == 0 ? idleTurns + 1 : 0;
    if (idleTurns == mostIdleTurns) return -EIO;
    data += put;
    size -= put;
  }
  return 0;
}

int truncateAt(int fd, long long length) {
  if (int fault = injectedFault(Call::Truncate)) return -fault;
  const HANDLE handle = handleOf(fd);
  // SetEndOfFile cuts at the file pointer, which the caller keeps where it
  // was, as ftruncate does.
  LARGE_INTEGER zero{}, position{}, end{};
  end.QuadPart = length;
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT) ||
      !::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN))
    return -errorOf(::GetLastError());
  const bool cut = ::SetEndOfFile(handle) != 0;
  const DWORD code = ::GetLastError();
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return cut ? 0 : -errorOf(code);
}

int flushFile(int fd) {
  if (int fault = injectedFault(Call::Flush)) return -fault;
  return ::FlushFileBuffers(handleOf(fd)) != 0 ? 0 : -errorOf(::GetLastError());
}

int flushFolder(const std::string& /*folder*/) {
  // The rename was written through (replaceFile); asked all the same, so
  // that a fault sweep meets the same calls on both platforms.
  if (int fault = injectedFault(Call::Flush)) return -fault;
  return 0;
}

int closeFile(int fd) {
  const HANDLE handle = handleOf(fd);
  if (int fault = injectedFault(Call::Close)) {
    ::CloseHandle(handle);
    return -fault;
  }
  return ::CloseHandle(handle) != 0 ? 0 : -errorOf(::GetLastError());
}

int replaceFile(const std::string& from, const std::string& to) {
  if (int fault = injectedFault(Call::Rename)) return -fault;
  std::wstring wideFrom, wideTo, pathFrom, pathTo;
  if (int error = checkName(from, wideFrom)) return -error;
  if (int error = checkName(to, wideTo)) return -error;
  if (int error = fullPathWide(wideFrom, pathFrom)) return -error;
  if (int error = fullPathWide(wideTo, pathTo)) return -error;
  if (!::MoveFileExW(longFormOf(pathFrom).c_str(), longFormOf(pathTo).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return -errorOf(::GetLastError());
  return 0;
}

void removeFile(const std::string& name) {
  std::wstring wide, path;
  if (checkName(name, wide) != 0 || fullPathWide(wide, path) != 0) return;
  ::DeleteFileW(longFormOf(path).c_str());
}

int linkTarget(const std::string& name, std::string& target) {
  target = name;
  std::wstring wide, path;
  if (checkName(name, wide) != 0 || fullPathWide(wide, path) != 0) return 0;
  const std::wstring longForm = longFormOf(path);
  const DWORD attributes = ::GetFileAttributesW(longForm.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return 0;
  // Opened for no access, which follows the link to the file it reaches.
  const HANDLE handle =
      ::CreateFileW(longForm.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? -ELOOP : 0;
  std::wstring reached(32768, L'\0');
  const DWORD length =
      ::GetFinalPathNameByHandleW(handle, &reached[0], static_cast<DWORD>(reached.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  ::CloseHandle(handle);
  if (length == 0 || length >= reached.size()) return 0;
  reached.resize(length);
  // The final path comes in the \\?\ form; the seam takes names without it.
  if (reached.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    reached = L"\\\\" + reached.substr(8);
  else if (reached.compare(0, 4, L"\\\\?\\") == 0)
    reached = reached.substr(4);
  target = toUtf8(reached.data(), reached.size());
  return 0;
}

int fullPath(const std::string& name, std::string& path) {
  if (int fault = injectedFault(Call::FullPath)) return -fault;
  std::wstring wide, full;
  if (!toWide(name, wide)) return -EILSEQ;
  if (int error = fullPathWide(wide, full)) return -error;
  path = toUtf8(full.data(), full.size());
  return 0;
}

void* allocateZeroed(std::size_t size) {
  if (injectedFault(Call::Allocate) != 0) return nullptr;
  // Large blocks come straight from VirtualAlloc, whose pages read as zero
  // and take memory only once touched; they count against the commit limit
  // (memory and page file) from the start, though.
  return std::calloc(size == 0 ? 1 : size, 1);
}

void returnLargeFreedBlocks() {}

void adviseHugePages(void* /*start*/, std::size_t /*size*/) {}

FileIdentity identityOfOpen(int fd) {
  const HANDLE handle = handleOf(fd);
  FileIdentity identity;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR: identity.kind = FileKind::Device; return identity;
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_UNKNOWN:
      if (::GetLastError() != NO_ERROR) return identity;
      identity.kind = FileKind::Other;
      return identity;
    default:
      // A pipe has no file index to tell it apart.
      identity.kind = FileKind::Other;
      return identity;
  }
  // The 128-bit id where the file system has it (ReFS needs it), else the
  // 64-bit index.
  FILE_ID_INFO id{};
  FILE_BASIC_INFO basic{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) &&
      ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    std::memcpy(&identity.index, id.FileId.Identifier, sizeof identity.index);
    std::memcpy(&identity.indexHigh, id.FileId.Identifier + sizeof identity.index,
                sizeof identity.indexHigh);
    identity.volume = id.VolumeSerialNumber;
    identity.volumeKnown = id.VolumeSerialNumber != 0;
    identity.kind = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Other
                                                                           : FileKind::Regular;
    identity.known = true;
    return identity;
  }
  if (!::GetFileInformationByHandle(handle, &information)) return identity;
  identity.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                      ? FileKind::Other
                      : FileKind::Regular;
  identity.known = true;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                   information.nFileIndexLow;
  return identity;
}

FileIdentity identityOf(const std::string& name) {
  // Opened for no access at all, which reads the file's identity and takes
  // nothing from whoever else holds it; a folder opens only with the
  // backup semantics.
  const int fd = openFile(name, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (fd < 0) return {};
  const FileIdentity identity = identityOfOpen(fd);
  ::CloseHandle(handleOf(fd));
  return identity;
}

bool sameLeafName(const std::string& first, const std::string& second) {
  std::wstring a, b;
  if (!toWide(first, a) || !toWide(second, b)) return first == second;
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

bool isFolder(const std::string& name) {
  std::wstring wide;
  if (!toWide(name, wide)) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// The entries FindFirstFileW finds for the pattern, "." and ".." left out.
int findEntries(const std::string& pattern, std::vector<std::string>& names) {
  names.clear();
  std::wstring wide;
  if (!toWide(pattern, wide)) return -EILSEQ;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : -errorOf(code);
  }
  do {
    const std::string name = toUtf8(found.cFileName, std::wcslen(found.cFileName));
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return 0;
}

}  // namespace

int folderEntries(const std::string& folder, std::vector<std::string>& names) {
  if (!isFolder(folder)) {
    names.clear();
    return -ENOTDIR;
  }
  return findEntries(folder + "\\*", names);
}

std::vector<std::string> wildcardMatches(const std::string& operand) {
  const std::size_t leaf = operand.find_last_of("\\/:");
  const std::string folderPart = leaf == std::string::npos ? "" : operand.substr(0, leaf + 1);
  if (operand.find_first_of("*?", folderPart.size()) == std::string::npos) return {};
  std::vector<std::string> names;
  if (findEntries(operand, names) != 0) return {};
  for (std::string& name : names) name.insert(0, folderPart);
  return names;
}

long long fileSize(int fd) {
  const HANDLE handle = handleOf(fd);
  LARGE_INTEGER size{};
  // A disk file, as against a console, a pipe or a device such as NUL.
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) return -1;
  return static_cast<long long>(size.QuadPart);
}

int readerFor(int fd) {
  if (injectedFault(Call::Open) != 0) return fd;
  const HANDLE handle = ::ReOpenFile(handleOf(fd), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  return handle == INVALID_HANDLE_VALUE ? fd : descriptorOf(handle);
}

bool fileState(int fd, FileState& identity) {
  const HANDLE handle = handleOf(fd);
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO basic{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(handle, &information) == 0 ||
      ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0)
    return false;
  identity.changed = static_cast<long long>(basic.ChangeTime.QuadPart);
  const auto wide = [](DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
  };
  identity.device = information.dwVolumeSerialNumber;
  identity.file = wide(information.nFileIndexHigh, information.nFileIndexLow);
  identity.size = static_cast<long long>(wide(information.nFileSizeHigh, information.nFileSizeLow));
  identity.modified = static_cast<long long>(
      wide(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime));
  return true;
}

bool modificationTime(int fd, long long& seconds) {
  FILETIME written{};
  if (!::GetFileTime(handleOf(fd), nullptr, nullptr, &written)) return false;
  // 100-nanosecond intervals since 1601-01-01 UTC, 11644473600 s before 1970.
  constexpr long long ticksPerSecond = 10000000;
  constexpr long long secondsFrom1601To1970 = 11644473600;
  const auto ticks = static_cast<long long>(
      (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  seconds = ticks / ticksPerSecond - secondsFrom1601To1970;
  return true;
}

}  // namespace os
