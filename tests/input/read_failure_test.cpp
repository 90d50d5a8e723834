// Read failures of the operating system, made with the scripted fault point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/fatal_error.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "scripted_faults.h"
#include "temporary_input.h"

namespace {

class ReadFailure : public ::testing::Test {
 protected:
  void TearDown() override { faults::disarm(); }
};

void expectReadFailure(const FatalError& error, const std::string& path, int errorNumber) {
  EXPECT_EQ(error.kind, FailureKind::ReadFailure);
  EXPECT_EQ(error.path, path);
  EXPECT_EQ(error.reason, std::strerror(errorNumber));
}

TEST_F(ReadFailure, OfTheFirstReadIsRaisedWithTheReason) {
  TemporaryInput input("1.5\n");
  faults::failNth(os::Call::Read, 1, EIO);
  try {
    nextLine(input.source);
    FAIL() << "no FatalError";
  } catch (const FatalError& error) {
    expectReadFailure(error, input.path(), EIO);
  }
}

TEST_F(ReadFailure, DuringAStatementIsRaisedWithTheReason) {
  // Blanks before a quoted text that goes on to the next line: the statement
  // reads past the first block.
  TemporaryInput input(std::string(std::size_t{3} << 20, ' ') + "'ab\ncd'\n");
  faults::failNth(os::Call::Read, 2, EACCES);
  char text[10];
  try {
    readStatement(input.reader, {textDestination(text, 10)});
    FAIL() << "no FatalError";
  } catch (const FatalError& error) {
    expectReadFailure(error, input.path(), EACCES);
  }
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
  try {
    nextLine(input.source);
    FAIL() << "no FatalError";
  } catch (const FatalError& error) {
    expectReadFailure(error, input.path(), EIO);
  }
}

}  // namespace
