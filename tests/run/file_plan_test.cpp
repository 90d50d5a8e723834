/*
 * Checks which planned files refuseClashes lets stand side by side, using identities made up in
 * memory so that nothing on disk is touched. Files that are there are matched by identity, files
 * still to be made by their folder's identity and leaf, or by name when the folder is missing too.
 * A match counts only if at least one of the two is written. The clash arrives as a FatalError,
 * which clashOf turns into text for comparison; the wording of the roles is checked on its own.
 */
#include "run/file_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"

namespace {

// The volume is the same throughout, so the index alone decides whether two identities are one
// file.
os::FileIdentity identity(unsigned long long index, os::FileKind kind = os::FileKind::Regular) {
  os::FileIdentity id;
  id.kind = kind;
  id.known = true;
  id.volume = 7;
  id.index = index;
  return id;
}

// A file that is there, by its identity.
PlannedFile there(FileRole role, unsigned long long index, const std::string& shown,
                  os::FileKind kind = os::FileKind::Regular) {
  PlannedFile file;
  file.role = role;
  // Path and shown name differ so that the message tells them apart: the refused file appears by
  // its path and the other by its shown name, as in "/f/r: it is p".
  file.name = "/f/" + shown;
  file.shown = shown;
  file.identity = identity(index, kind);
  return file;
}

// A file not there yet, in the folder of that identity (0: none either).
PlannedFile notThere(FileRole role, unsigned long long folder, const std::string& leaf) {
  PlannedFile file;
  file.role = role;
  file.name = "/f/" + leaf;
  file.shown = leaf;
  // With 0 the folder's identity stays as constructed, which leaves only the names to compare.
  if (folder != 0) file.folder = identity(folder, os::FileKind::Other);
  file.leaf = leaf;
  return file;
}

// The reason of the clash refuseClashes finds, "" for none.
std::string clashOf(const std::vector<PlannedFile>& files) {
  // Only FatalError is caught; any other exception goes on and fails the test.
  try {
    refuseClashes(files);
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind, FailureKind::CannotOpen);
    return error.path + ": " + error.reason;
  }
  return "";
}

TEST(FilePlan, RefusesTheWriterAndNamesTheOther) {
  using R = FileRole;
  // The list order is part of a case. A lone writer is the one refused wherever it stands, but of
  // two writers it is the later.
  const struct {
    const char* what;
    std::vector<PlannedFile> files;
    std::string clash;
  } cases[] = {
      {"a writer over a reader listed before it",
       {there(R::Particle, 1, "p"), there(R::Report, 1, "r")},
       "/f/r: it is p"},
      {"a reader after the writer",
       {there(R::Picture, 1, "w"), there(R::Particle, 1, "p")},
       "/f/w: it is p"},
      {"two writers: the later",
       {there(R::SummaryTable, 1, "t"), there(R::Picture, 1, "w")},
       "/f/w: it is t"},
      {"two readers", {there(R::Settings, 1, "s"), there(R::Particle, 1, "p")}, ""},
      {"two files", {there(R::Particle, 1, "p"), there(R::Report, 2, "r")}, ""},
      {"a device keeps nothing",
       {there(R::SummaryTable, 1, "t", os::FileKind::Device),
        there(R::Picture, 1, "w", os::FileKind::Device)},
       ""},
      {"a stream has no path",
       {there(R::StandardOutput, 1, "o"), there(R::Settings, 1, "s")},
       "standard output: it is s"},
      {"both streams on one file",
       {there(R::StandardOutput, 1, "o"), there(R::StandardError, 1, "e")},
       ""},
      {"two new files of one folder and name",
       {notThere(R::SummaryTable, 5, "x.csv"), notThere(R::DistributionTable, 5, "x.csv")},
       "/f/x.csv: it is x.csv"},
      {"two new files of two folders",
       {notThere(R::SummaryTable, 5, "x.csv"), notThere(R::DistributionTable, 6, "x.csv")},
       ""},
      {"a new file and one there",
       {there(R::Report, 5, "x.csv"), notThere(R::Report, 5, "x.csv")},
       ""},
      {"no folder either: the names",
       {notThere(R::SummaryTable, 0, "x.csv"), notThere(R::DistributionTable, 0, "x.csv")},
       "/f/x.csv: it is x.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(clashOf(c.files), c.clash) << c.what;
}

TEST(FilePlan, OneReportFromOneSettingsFileGivenTwiceIsNoClash) {
  PlannedFile first = there(FileRole::Report, 1, "r of s1");
  PlannedFile again = first;
  // The owner is the settings file that asked for the report. With owner 9 on both, one settings
  // file was given twice and would write the same report again, so it passes.
  first.owner = again.owner = identity(9);
  EXPECT_EQ(clashOf({first, again}), "");
  // Now two different settings files want one report, and the later would overwrite the earlier: a
  // clash, although every other field is equal.
  again.owner = identity(10);
  EXPECT_EQ(clashOf({first, again}), "/f/r of s1: it is r of s1");
}

TEST(FilePlan, RolesAreWordedWithTheirNameAndTheirSettingsFile) {
  // The name and the settings file are optional, and their words drop out when they are not given,
  // down to the bare role.
  EXPECT_EQ(shownAs(FileRole::Particle, "p2.dpm", "s2.txt"), "the particle file p2.dpm of s2.txt");
  EXPECT_EQ(shownAs(FileRole::Report, "r.txt", "s1.txt"), "the report file r.txt of s1.txt");
  EXPECT_EQ(shownAs(FileRole::Settings, "s1.txt"), "the settings file s1.txt");
  EXPECT_EQ(shownAs(FileRole::SummaryTable), "the summary table");
  EXPECT_EQ(shownAs(FileRole::StandardError), "standard error");
  // This split decides what can clash: two readers may share a file, a writer may not.
  EXPECT_FALSE(writes(FileRole::Particle));
  EXPECT_TRUE(writes(FileRole::Picture));
}

}  // namespace
