// Read failures of the operating system, made with the scripted fault point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "particles/particle_file_reader.h"
#include "scripted_faults.h"
#include "solver_file.h"
#include "temporary_input.h"

namespace {

class ReadFailure : public ::testing::Test {
 protected:
  void TearDown() override { faults::disarm(); }
};

// Fails the test unless `step` raises the read failure of errorNumber.
template <typename Step>
void expectReadFailure(Step&& step, const std::string& path, int errorNumber) {
  expectFatal(step, FailureKind::ReadFailure, path, std::strerror(errorNumber));
}

TEST_F(ReadFailure, OfTheFirstReadIsRaisedWithTheReason) {
  TemporaryInput input("1.5\n");
  faults::failNth(os::Call::Read, 1, EIO);
  expectReadFailure([&] { nextLine(input.source); }, input.path(), EIO);
}

TEST_F(ReadFailure, DuringAStatementIsRaisedWithTheReason) {
  // Blanks before a quoted text that goes on to the next line: the statement
  // reads past the first block.
  TemporaryInput input(std::string(std::size_t{3} << 20, ' ') + "'ab\ncd'\n");
  faults::failNth(os::Call::Read, 2, EACCES);
  char text[10];
  expectReadFailure([&] { readStatement(input.reader, {textDestination(text, 10)}); }, input.path(),
                    EACCES);
}

TEST_F(ReadFailure, WaitsForTheLineThatNeedsTheRead) {
  // A block holds at least 1 MiB: a first line of 1 MiB and a second line
  // come with the first read, and only the line after them needs another.
  const std::string first(std::size_t{1} << 20, 'x');
  TemporaryInput input(first + "\nsecond\n" + std::string(std::size_t{2} << 20, 'y'));
  faults::failNth(os::Call::Read, 2, EIO);
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_EQ(input.source.lineLength, first.size());
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_EQ(std::string(input.source.line, input.source.lineLength), "second");
  expectReadFailure([&] { nextLine(input.source); }, input.path(), EIO);
}

class CountedProgress final : public RealizationProgress {
 public:
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    calls += std::to_string(realization) + " " + std::to_string(count) + (last ? " last\n" : "\n");
  }
  void particleBytesRead(int64_t bytes) override {
    if (bytes <= lastBytes) bytesWentBack = true;
    lastBytes = bytes;
  }
  std::string calls;
  int64_t lastBytes = 0;
  bool bytesWentBack = false;
};

struct Reading {
  std::string progress;
  std::vector<float> doses;
  std::string failure;
  bool bytesWentBack = false;
};

Reading readParticles(const std::string& path, const ParallelReading& parallel) {
  Reading reading;
  reading.doses.assign(100 * 4, 0.0f);
  std::vector<int32_t> counts(4);
  DoseTable table{100, 4, reading.doses.data(), counts.data()};
  LineSource source;
  openLineSource(source, ::open(path.c_str(), O_RDONLY), path, false);
  CountedProgress progress;
  try {
    readParticleFile(source, table, progress, parallel);
  } catch (const FatalError& error) {
    reading.failure =
        std::string(kindText(error.kind)) + ": " + error.path + ": " + placedReason(error);
  }
  ::close(source.fd);
  reading.progress = progress.calls;
  reading.bytesWentBack = progress.bytesWentBack;
  return reading;
}

// A read that fails in the parallel reader's scan is not raised there: the
// record-by-record reader goes on from that range's records and reads them
// again, reporting nothing twice and no count of bytes below one
// reported before. Only a read of its own that fails is raised, as ever.
TEST_F(ReadFailure, InAParallelPassIsReadAgainRecordByRecord) {
  TemporaryInput input(solverLines({30, 20, 25}).text(false));
  ParallelReading parallel;
  for (int64_t cut = 1000; cut < 16000; cut += 1000) parallel.cuts.push_back(cut);
  const Reading normal = readParticles(input.path(), parallel);
  ASSERT_EQ(normal.failure, "");
  ASSERT_EQ(normal.progress, "1 30\n2 20\n3 25 last\n");
  int recovered = 0, raised = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("read " + std::to_string(k) + " fails");
    faults::failNth(os::Call::Read, k, EIO);
    const Reading reading = readParticles(input.path(), parallel);
    const bool met = !faults::armed();
    faults::disarm();
    if (!met) {
      EXPECT_EQ(reading.failure, "");
      break;
    }
    if (reading.failure.empty()) {
      ++recovered;
      EXPECT_EQ(reading.progress, normal.progress);
      EXPECT_FALSE(reading.bytesWentBack);
      EXPECT_EQ(reading.doses, normal.doses);
    } else {
      ++raised;
      EXPECT_EQ(reading.failure, "read failure: " + input.path() + ": " + std::strerror(EIO));
    }
  }
  // The header's read is the reader's own; the ranges' are the passes'.
  EXPECT_EQ(raised, 1);
  EXPECT_GE(recovered, 16);
}

}  // namespace
