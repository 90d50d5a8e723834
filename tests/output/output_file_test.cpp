/*
 * Checks, on real files in a temporary folder, that a file is replaced as a whole or not at all.
 * New bytes go into a second file beside the target, and finishing renames it over the target;
 * replaceOutputFile takes the open, write and finish steps in one call. Failures are provoked by
 * arming a fault on the n-th operating system call of a kind, after which both the content and the
 * folder's list of names are compared. Links, loops, permissions and devices are the cases where a
 * bare rename would do the wrong thing.
 */
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "scripted_faults.h"
#include "temporary_folder.h"

namespace {

const std::string earlier = "an earlier file, which a failed write must leave whole\r\n";
const std::string bytes = "the new file's bytes\r\n";

// Every name in the folder, sorted, blank-separated.
std::string namesIn(const std::string& folder) {
  // A directory iterator gives names in no specified order, so they are sorted before being
  // joined. Each name is followed by a blank, the last one too, which is why the expected strings
  // end in one.
  std::string names;
  std::vector<std::string> sorted;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    sorted.push_back(entry.path().filename().string());
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) names += name + " ";
  return names;
}

class OutputFileTest : public ::testing::Test {
 protected:
  // The armed fault is not part of the fixture, so one left over from a test that stopped early
  // would strike in the next test.
  void TearDown() override { faults::disarm(); }
  std::string path() const { return folder.file("table.csv"); }
  TemporaryFolder folder;
};

TEST_F(OutputFileTest, TheEarlierFileStaysUntilTheNewOneIsFinished) {
  writeFile(path(), earlier);
  OutputFile file = openOutputFile(path());
  writeOutputFile(file, bytes);
  EXPECT_EQ(readFile(path()), earlier);
  // The list of names proves that the bytes are already on disk beside the target and not just
  // held in memory until the finish.
  EXPECT_EQ(namesIn(folder.path), "table.csv table.csv.part ");
  finishOutputFile(file);
  EXPECT_EQ(readFile(path()), bytes);
  EXPECT_EQ(namesIn(folder.path), "table.csv ");
}

TEST_F(OutputFileTest, AFileOfTheUsersBesideItIsNeverTouched) {
  // This is the name the new file took in the test above. With it occupied, the new file has to
  // find another, and the list at the end shows that this other name is gone too.
  writeFile(path() + ".part", "the user's own file\n");
  replaceOutputFile(path(), bytes);
  EXPECT_EQ(readFile(path()), bytes);
  EXPECT_EQ(readFile(path() + ".part"), "the user's own file\n");
  EXPECT_EQ(namesIn(folder.path), "table.csv table.csv.part ");
}

TEST_F(OutputFileTest, AnAbandonedFileLeavesTheEarlierOneAndNothingBesideIt) {
  writeFile(path(), earlier);
  {
    // The inner block ends without finishOutputFile, so it is the destruction of file that has to
    // remove the new file.
    OutputFile file = openOutputFile(path());
    writeOutputFile(file, bytes);
  }
  EXPECT_EQ(readFile(path()), earlier);
  EXPECT_EQ(namesIn(folder.path), "table.csv ");
}

// Each step of writing a file that is there, failing in turn: every
// failure before the rename leaves the earlier file and nothing beside it;
// the folder's flush fails with the new file in place.
TEST_F(OutputFileTest, EveryFailingStepLeavesTheEarlierFileOrTheWholeNewOne) {
  const std::string noSpace = "No space left on device";
  const std::string ioError = "Input/output error";
  const struct {
    const char* step;
    os::Call call;
    // Every case arms afresh, so n counts the calls made by one replacement. A change in the order
    // or number of opens, closes or flushes in the code under test shifts these numbers.
    int n;  // the n-th call of its kind: open the file, then the new one beside it; ...
    int error;
    FailureKind kind;
    std::string reason;
    bool replaced;
  } cases[] = {
      {"open", os::Call::Open, 1, EACCES, FailureKind::AccessDenied, "Permission denied", false},
      {"create beside", os::Call::Open, 2, EIO, FailureKind::CannotOpen, ioError, false},
      {"write", os::Call::Write, 1, ENOSPC, FailureKind::WriteFailure, noSpace, false},
      {"write beyond the size limit", os::Call::Write, 1, EFBIG, FailureKind::WriteFailure,
       "File too large", false},
      {"flush the file", os::Call::Flush, 1, EIO, FailureKind::WriteFailure, ioError, false},
      {"close", os::Call::Close, 2, EIO, FailureKind::WriteFailure, ioError, false},
      {"rename", os::Call::Rename, 1, EIO, FailureKind::WriteFailure, ioError, false},
      {"flush the folder", os::Call::Flush, 2, EIO, FailureKind::WriteFailure, ioError, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Put back before the fault is armed, so that no call made by this setup can count towards n,
    // and so that no case depends on what the one before left.
    writeFile(path(), earlier);
    faults::failNth(c.call, c.n, c.error);
    expectFatal([&] { replaceOutputFile(path(), bytes); }, c.kind, path(), c.reason);
    // A fault still armed means that the n-th call never came, and the case would have tested
    // nothing.
    EXPECT_FALSE(faults::armed()) << "the step was not taken";
    faults::disarm();
    EXPECT_EQ(readFile(path()), c.replaced ? bytes : earlier);
    EXPECT_EQ(namesIn(folder.path), "table.csv ");
  }
}

TEST_F(OutputFileTest, AFileNotThereYetIsCreatedOnlyWhole) {
  OutputFile file = openOutputFile(path());
  writeOutputFile(file, bytes);
  // Until the finish a reader finds no file at all under the final name, not an empty or partial
  // one.
  EXPECT_FALSE(fileExists(path()));
  finishOutputFile(file);
  EXPECT_EQ(readFile(path()), bytes);
  expectFatal([&] { openOutputFile(folder.file("no/table.csv")); }, FailureKind::FileNotFound,
              folder.file("no/table.csv"), "No such file or directory");
  // A folder cannot be replaced by a file, and this is found on opening, before any bytes are
  // written.
  expectFatal([&] { openOutputFile(folder.path); }, FailureKind::AccessDenied, folder.path,
              "Is a directory");
  EXPECT_EQ(namesIn(folder.path), "table.csv ");
}

// A rename replaces a link with a plain file: the link stays, and the file
// it points to, in another folder, is replaced there.
TEST_F(OutputFileTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  std::filesystem::create_directory(folder.file("results"));
  std::filesystem::create_directory(folder.file("study"));
  writeFile(folder.file("results/table.csv"), earlier);
  // The target is relative to the folder that holds the link, study, and not to the current
  // folder; resolved from anywhere else it would miss results.
  std::filesystem::create_symlink("../results/table.csv", folder.file("study/table.csv"));
  // The target does not exist yet: writing through the link has to create it and keep the link.
  std::filesystem::create_symlink("results/none.csv", folder.file("dangling.csv"));
  replaceOutputFile(folder.file("study/table.csv"), bytes);
  replaceOutputFile(folder.file("dangling.csv"), bytes);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("study/table.csv")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("dangling.csv")));
  EXPECT_EQ(readFile(folder.file("results/table.csv")), bytes);
  EXPECT_EQ(readFile(folder.file("results/none.csv")), bytes);
  EXPECT_EQ(namesIn(folder.file("results")), "none.csv table.csv ");
  EXPECT_EQ(namesIn(folder.file("study")), "table.csv ");
}

// Links that lead to each other reach no file to write through to: a
// rename over the first would put a plain file in its place.
TEST_F(OutputFileTest, ALinkLoopIsRefusedAndLeftAsItWas) {
  std::filesystem::create_symlink("b.csv", folder.file("a.csv"));
  std::filesystem::create_symlink("a.csv", folder.file("b.csv"));
  expectFatal([&] { openOutputFile(folder.file("a.csv")); }, FailureKind::CannotOpen,
              folder.file("a.csv"), "Too many levels of symbolic links");
  // Both checks look at the link itself without following it, as following it would only run into
  // the loop.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("a.csv")));
  EXPECT_EQ(std::filesystem::read_symlink(folder.file("a.csv")), "b.csv");
  EXPECT_EQ(namesIn(folder.path), "a.csv b.csv ");
}

TEST_F(OutputFileTest, TheNewFileKeepsTheOldOnesMode) {
  // A file created with 0666 under the common umask 022 gets 0644, which is none of these three,
  // so a mode that was not carried over shows up.
  for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    writeFile(path(), earlier);
    ASSERT_EQ(::chmod(path().c_str(), mode), 0);
    replaceOutputFile(path(), bytes);
    struct stat status {};
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640.
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
}

TEST_F(OutputFileTest, ADeviceIsWrittenStraight) {
  OutputFile file = openOutputFile("/dev/null");
  // Renaming over a device would put a plain file in its place, so there is no second file and its
  // name stays empty.
  EXPECT_TRUE(file.temporary.empty());
  writeOutputFile(file, bytes);
  finishOutputFile(file);
  EXPECT_EQ(file.fd, -1);
}

}  // namespace
