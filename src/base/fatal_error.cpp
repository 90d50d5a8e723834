#include "base/fatal_error.h"

#include <cerrno>

#include "base/os.h"

const char* kindText(FailureKind kind) {
  switch (kind) {
    case FailureKind::FileNotFound: return "file not found";
    case FailureKind::AccessDenied: return "access denied";
    case FailureKind::InvalidFileName: return "invalid file name";
    case FailureKind::NoSuchDevice: return "no such device";
    case FailureKind::CannotOpen: return "cannot open";
    case FailureKind::EndOfFileDuringRead: return "end of file during a read";
    case FailureKind::ValueSyntaxError: return "value syntax error";
    case FailureKind::ValueConversionError: return "value conversion error";
    case FailureKind::EndOfLineDuringRead: return "end of line during a read";
    case FailureKind::InvalidSetting: return "invalid setting";
    case FailureKind::ReadFailure: return "read failure";
    case FailureKind::WriteFailure: return "write failure";
    case FailureKind::OutOfMemory: return "out of memory";
    case FailureKind::TableTooLarge: return "table too large";
    case FailureKind::TableTooSmall: return "table too small";
    case FailureKind::MathError: return "math error";
    case FailureKind::UnknownColumn: return "unknown column";
    case FailureKind::DuplicateRun: return "duplicate run";
  }
  return "unknown failure";
}

int exitStatus(FailureKind kind) {
  switch (kind) {
    case FailureKind::EndOfFileDuringRead:
    case FailureKind::ValueSyntaxError:
    case FailureKind::ValueConversionError:
    case FailureKind::EndOfLineDuringRead:
    case FailureKind::UnknownColumn:
    case FailureKind::DuplicateRun:
    case FailureKind::InvalidSetting: return 1;
    case FailureKind::FileNotFound:
    case FailureKind::AccessDenied:
    case FailureKind::InvalidFileName:
    case FailureKind::NoSuchDevice:
    case FailureKind::CannotOpen: return 2;
    case FailureKind::MathError: return 3;
    case FailureKind::ReadFailure:
    case FailureKind::WriteFailure: return 4;
    case FailureKind::OutOfMemory:
    case FailureKind::TableTooLarge:
    case FailureKind::TableTooSmall: return 5;
  }
  return 1;
}

std::string printableName(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string diagnosticText(const FatalError& error) {
  if (error.kind == FailureKind::MathError) {
    // reason is "<function>: <kind>"; the number follows from the kind.
    const bool singular =
        error.reason.size() >= 4 && error.reason.compare(error.reason.size() - 4, 4, "SING") == 0;
    return std::string("\nrun-time error M") + (singular ? "6202" : "6201") + ": MATH\n- " +
           error.reason + " error\n";
  }
  std::string text = "uvred: ";
  text += kindText(error.kind);
  if (!error.path.empty()) text += ": " + printableName(error.path);
  if (const std::string reason = placedReason(error); !reason.empty()) text += ": " + reason;
  text += '\n';
  return text;
}

std::string placedReason(const FatalError& error) {
  if (!error.line) return error.reason;
  std::string text = "line " + std::to_string(*error.line);
  if (error.column) text += ", column " + std::to_string(*error.column);
  if (!error.reason.empty()) text += ": " + error.reason;
  return text;
}

FatalError openFailure(int errorNumber, const std::string& path) {
  FailureKind kind = FailureKind::CannotOpen;
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: kind = FailureKind::FileNotFound; break;
    case EACCES:
    case EPERM:
    case EISDIR: kind = FailureKind::AccessDenied; break;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: kind = FailureKind::InvalidFileName; break;
    case ENODEV:
    case ENXIO: kind = FailureKind::NoSuchDevice; break;
    default: break;
  }
  return FatalError{kind, path, os::errorText(errorNumber)};
}

FatalError mathError(const char* function, const char* errorKind) {
  return FatalError{FailureKind::MathError, "", std::string(function) + ": " + errorKind};
}

int exitStatusOfKindText(const std::string& text) {
  for (int k = 0; k <= static_cast<int>(FailureKind::DuplicateRun); ++k)
    if (text == kindText(static_cast<FailureKind>(k)))
      return exitStatus(static_cast<FailureKind>(k));
  return internalFailureStatus;
}
