/*
 * Detects when two planned files are one file and at least one of them is written, and throws at
 * the first such pair. plannedByName and plannedOpen look a file up when they are called and store
 * what they found; sameFile later compares only these stored values. An entry is therefore a
 * snapshot, and a file created or moved afterwards is not noticed. The role's row in roleRows
 * supplies the words of the message and whether the role counts as a writer.
 */
#include "run/file_plan.h"

#include <cerrno>
#include <cstddef>

#include "base/fatal_error.h"
#include "base/file_name.h"

namespace {

struct RoleRow {
  const char* words;
  bool writes;
};

// In the order of FileRole.
constexpr RoleRow roleRows[] = {
    {"standard output", true},          {"standard error", true},
    {"the settings file", false},       {"the particle file", false},
    {"the report file", true},          {"the summary table", true},
    {"the distribution table", true},   {"the picture", true},
    {"the report page", true},          {"the organisms table", false},
    {"the results file", true},         {"the results file", false},
    {"the convergence table", true},    {"the histogram table", true},
    {"the residence-time table", true},
};

// The index is not checked: Particle is 3 and takes the fourth row. An enumerator added in the
// middle without its row would shift the words and the write flag of every role after it.
const RoleRow& rowOf(FileRole role) { return roleRows[static_cast<std::size_t>(role)]; }

bool isStream(FileRole role) {
  return role == FileRole::StandardOutput || role == FileRole::StandardError;
}

// Both entries must be reports: a report and a picture of the same settings file still clash. The
// planning functions leave owner unset, so the caller fills it in.
bool excused(const PlannedFile& a, const PlannedFile& b) {
  if (isStream(a.role) && isStream(b.role)) return true;
  return a.role == FileRole::Report && b.role == FileRole::Report && os::sameFile(a.owner, b.owner);
}

std::string pathOf(const PlannedFile& file) {
  if (file.role == FileRole::StandardOutput) return "standard output";
  if (file.role == FileRole::StandardError) return "standard error";
  return fullPathOf(file.name);
}

}  // namespace

bool sameFile(const PlannedFile& a, const PlannedFile& b) {
  if (a.identity.kind == os::FileKind::Device || b.identity.kind == os::FileKind::Device)
    return false;
  // One present file is enough to decide by identity, as plannedByName fills folder and leaf only
  // for an absent one.
  if (a.identity.kind != os::FileKind::Absent || b.identity.kind != os::FileKind::Absent)
    return os::sameFile(a.identity, b.identity);
  if (a.folder.known || b.folder.known)
    return os::sameFile(a.folder, b.folder) && os::sameLeafName(a.leaf, b.leaf);
  // Without the test for an empty name, two nameless entries would match each other.
  return !a.name.empty() && a.name == b.name;
}

std::string shownAs(FileRole role, const std::string& name, const std::string& owner) {
  std::string words = rowOf(role).words;
  if (!name.empty()) words += " " + name;
  if (!owner.empty()) words += " of " + owner;
  return words;
}

bool writes(FileRole role) { return rowOf(role).writes; }

PlannedFile plannedByName(FileRole role, const std::string& name, const std::string& shown) {
  PlannedFile file;
  file.role = role;
  file.name = name;
  file.shown = shown;
  file.identity = os::identityOf(name);
  if (file.identity.kind == os::FileKind::Absent) {
    const NameParts parts = partsOf(name);
    // A bare name has no folder part, and "." gives it the current folder's identity to compare
    // by.
    file.folder = os::identityOf(parts.folder.empty() ? "." : parts.folder);
    file.leaf = parts.leaf;
  }
  return file;
}

PlannedFile plannedOpen(FileRole role, int fd, const std::string& name, const std::string& shown) {
  PlannedFile file;
  file.role = role;
  file.name = name;
  file.shown = shown;
  file.identity = os::identityOfOpen(fd);
  return file;
}

void refuseClashes(const std::vector<PlannedFile>& files) {
  // Pairs are tried as (0,1), (0,2), (1,2), (0,3) and so on, so the order of the list decides
  // which clash is reported. A list of none or one has no pair.
  for (std::size_t later = 1; later < files.size(); ++later) {
    const PlannedFile& b = files[later];
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const PlannedFile& a = files[earlier];
      if (!(writes(a.role) || writes(b.role)) || excused(a, b) || !sameFile(a, b)) continue;
      // When b only reads, a must be the writer, since the test above let the pair through. With a
      // settings file at 2 and a report at 5 on one path, the report is refused.
      const PlannedFile& refused = writes(b.role) ? b : a;
      const PlannedFile& other = writes(b.role) ? a : b;
      throw FatalError{FailureKind::CannotOpen, pathOf(refused), "it is " + other.shown};
    }
  }
}
