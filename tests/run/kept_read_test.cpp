#include "run/kept_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include "base/os.h"
#include "run/particle_file_state.h"
#include "temporary_folder.h"

namespace {

// Notes each call as text in the order it comes, so a single comparison checks both the values and
// their sequence.
struct Recorded final : RealizationProgress {
  std::vector<std::string> calls;
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    calls.push_back(std::to_string(realization) + ":" + std::to_string(count) +
                    (last ? " last" : ""));
  }
  void particleBytesRead(int64_t bytes) override {
    calls.push_back(std::to_string(bytes) + " bytes");
  }
};

RunSettings capacities(int32_t particles, int32_t realizations) {
  RunSettings settings;
  settings.particleCapacity = particles;
  settings.realizationCapacity = realizations;
  return settings;
}

// A run's tables as a read of two realizations leaves them.
void fillAsRead(Tables& tables) {
  createTables(capacities(10, 4), "/run.txt", tables);
  tables.doseTable.realizations = 2;
  countOf(tables.doseTable, 1) = 3;
  countOf(tables.doseTable, 2) = 2;
  // A marker dose: finding 7.5 in another run's table later shows that the doses themselves came
  // over, not just the counts.
  doseAt(tables.doseTable, 2, 2) = 7.5f;
}

TEST(KeptRead, TheSameReadIsTakenOverWithItsProgressAnyOtherIsNot) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, "twelve bytes");
  const int fd = os::openForReading(path);
  ASSERT_GE(fd, 0);

  Tables read;
  fillAsRead(read);
  const ParticleRead first = particleReadOf(*stateOf(fd), read.doseTable);
  KeptRead kept;
  keepRead(kept, first, read, {});
  EXPECT_EQ(read.doseTable.doses, nullptr);

  // Other capacities are another read.
  Tables wider;
  createTables(capacities(11, 4), "/run.txt", wider);
  const ParticleRead other = particleReadOf(*stateOf(fd), wider.doseTable);
  Recorded progress;
  Warnings warnings;
  EXPECT_FALSE(takeKeptRead(kept, other, wider.doseTable, progress, warnings));
  EXPECT_TRUE(progress.calls.empty());

  // The same file of the same size, written again: another read.
  writeFile(path, "twelve BYTES");
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  Tables same;
  createTables(capacities(10, 4), "/run.txt", same);
  const ParticleRead rewritten = particleReadOf(*stateOf(fd), same.doseTable);
  EXPECT_FALSE(takeKeptRead(kept, rewritten, same.doseTable, progress, warnings));

  // Written again with its time of last write put back (touch -d, a copy
  // that keeps times): the status-change time, which no program can set,
  // still tells. It has the system's finest tick; one may pass.
  const auto written = std::filesystem::last_write_time(path);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeFile(path, "twelve bytes");
  std::filesystem::last_write_time(path, written);
  const ParticleRead putBack = particleReadOf(*stateOf(fd), same.doseTable);
  EXPECT_EQ(putBack.file.size, rewritten.file.size);
  EXPECT_EQ(putBack.file.modified, rewritten.file.modified);
  EXPECT_FALSE(takeKeptRead(kept, putBack, same.doseTable, progress, warnings));

  // The read as it was: taken over, reported as the reader reports it.
  EXPECT_TRUE(takeKeptRead(kept, first, same.doseTable, progress, warnings));
  EXPECT_EQ(same.doseTable.realizations, 2);
  EXPECT_EQ(doseAt(same.doseTable, 2, 2), 7.5f);
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"12 bytes", "1:3", "2:2 last"}));
  EXPECT_FALSE(kept.tables);
  (void)os::closeFile(fd);
}

TEST(KeptRead, AnotherReadingOfTheColumnsIsAnotherRead) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, "twelve bytes");
  const int fd = os::openForReading(path);
  ASSERT_GE(fd, 0);
  ColumnReading reading;
  reading.dose = "uv-dose";
  Tables read;
  fillAsRead(read);
  const ParticleRead byColumn = particleReadOf(*stateOf(fd), read.doseTable, &reading);
  KeptRead kept;
  keepRead(kept, byColumn, read, {});

  const auto takenOver = [&](const ColumnReading* columns) {
    Tables run;
    createTables(capacities(10, 4), "/run.txt", run);
    const ParticleRead other = particleReadOf(*stateOf(fd), run.doseTable, columns);
    Recorded progress;
    Warnings warnings;
    return takeKeptRead(kept, other, run.doseTable, progress, warnings);
  };
  // The default reading, another dose column, a weight, another split.
  EXPECT_FALSE(takenOver(nullptr));
  ColumnReading other = reading;
  other.dose = "3";
  EXPECT_FALSE(takenOver(&other));
  other = reading;
  other.weight = "weight";
  EXPECT_FALSE(takenOver(&other));
  other = reading;
  other.split = SplitRule::Name;
  EXPECT_FALSE(takenOver(&other));
  other = reading;
  other.split = SplitRule::Count;
  other.splitCount = 2;
  EXPECT_FALSE(takenOver(&other));
  ASSERT_TRUE(kept.tables);
  // The same reading: taken over.
  EXPECT_TRUE(takenOver(&reading));
  EXPECT_FALSE(kept.tables);
  (void)os::closeFile(fd);
}

TEST(KeptRead, APipeHasNoStateAndIsNeverKept) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_FALSE(stateOf(ends[0]).has_value());
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
