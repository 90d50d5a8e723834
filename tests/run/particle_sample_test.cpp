// A particle file read on its own: the doses packed in file order whatever
// the file's shape (one realization, realizations far beyond the first, a
// file large enough for several threads), the same doses and counts as a
// run's table, and the failures of the read raised as they are.
#include "run/particle_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/os.h"
#include "input/line_source.h"
#include "particles/particle_file_reader.h"
#include "solver_file.h"
#include "temporary_folder.h"

namespace {

struct NoProgress final : RealizationProgress {
  void realizationClosed(int32_t, int32_t, bool) override {}
};

// The doses as the run's reader leaves them in a table of exactly the
// capacities the file needs, realization after realization.
std::vector<float> tableDoses(const std::string& path, const std::vector<int>& sizes) {
  int largest = 0;
  for (int size : sizes) largest = std::max(largest, size + 1);
  RunSettings settings;
  settings.particleCapacity = largest;
  settings.realizationCapacity = static_cast<int32_t>(sizes.size());
  Tables tables;
  createTables(settings, path, tables);
  LineSource source;
  const int fd = os::openForReading(path);
  openLineSource(source, fd, path, false);
  NoProgress progress;
  readParticleFile(source, tables.doseTable, progress);
  (void)os::closeFile(fd);
  std::vector<float> doses;
  for (int32_t r = 1; r <= tables.doseTable.realizations; ++r)
    doses.insert(doses.end(), dosesOf(tables.doseTable, r),
                 dosesOf(tables.doseTable, r) + countOf(tables.doseTable, r));
  return doses;
}

struct Shape {
  const char* what;
  std::vector<int> sizes;
  int threads;
};

class ParticleSampleShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ParticleSampleShapes, HoldTheDosesInFileOrderWithTheirStarts) {
  const Shape& shape = GetParam();
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, solverLines(shape.sizes).text(false));
  ParticleSample sample;
  NoProgress progress;
  readParticleSample(path, shape.threads, progress, sample);

  const std::vector<float> expected = tableDoses(path, shape.sizes);
  ASSERT_EQ(sample.tables->doseTable.realizations, static_cast<int32_t>(shape.sizes.size()));
  ASSERT_EQ(sample.starts.size(), shape.sizes.size() + 1);
  ASSERT_EQ(sample.starts.back(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(0, std::memcmp(sample.tables->doseTable.doses, expected.data(),
                           expected.size() * sizeof(float)));
  const std::vector<DoseColumn> columns = sampleColumns(sample);
  for (std::size_t r = 0; r < shape.sizes.size(); ++r) {
    EXPECT_EQ(sample.starts[r + 1] - sample.starts[r], shape.sizes[r]) << r;
    EXPECT_EQ(columns[r].count, shape.sizes[r]) << r;
    EXPECT_EQ(columns[r].doses, sample.tables->doseTable.doses + sample.starts[r]) << r;
  }
  EXPECT_EQ(sample.columns.size(), 15u);
  EXPECT_EQ(sample.columns.back(), "name");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ParticleSampleShapes,
    ::testing::Values(Shape{"OneRealization", {40}, 1},
                      Shape{"FarBeyondTheFirst", {3, 500, 2000, 7}, 1},
                      Shape{"OfOneParticleEach", std::vector<int>(60, 1), 1},
                      // Over 16 MiB: cut into ranges for several threads.
                      Shape{"ReadOnThreads", std::vector<int>(100, 1000), 4},
                      Shape{"LargerAfterTheFirstOnThreads", {10, 30000, 50000, 20000}, 4}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.what); });

TEST(ParticleSample, AFailedReadIsRaisedWithTheFilesPath) {
  TemporaryFolder folder;
  const std::string path = folder.file("short.dpm");
  writeFile(path, "(one header line)\n");
  ParticleSample sample;
  NoProgress progress;
  try {
    readParticleSample(path, 1, progress, sample);
    FAIL() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind, FailureKind::EndOfFileDuringRead);
    EXPECT_EQ(error.path, path);
  }
  try {
    readParticleSample(folder.file("absent.dpm"), 1, progress, sample);
    FAIL() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind, FailureKind::FileNotFound);
    EXPECT_EQ(error.path, folder.file("absent.dpm"));
  }
}

}  // namespace
