/*
 * Pins how a FatalError is made, worded and turned into an exit status. openFailure chooses the
 * kind from an errno value, diagnosticText forms the bytes for standard error, and exitStatus
 * separates failed opens from math errors.
 */
#include "base/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Several reasons share a kind, so the system's own text at the end is what tells ENOENT from
// ENOTDIR. EMFILE stands for a reason without a kind of its own.
TEST(OpenFailure, MapsTheReasonToItsKind) {
  const struct {
    int error;
    FailureKind kind;
    const char* text;
  } cases[] = {
      {ENOENT, FailureKind::FileNotFound,
       "uvred: file not found: /d/f: No such file or directory\n"},
      {ENOTDIR, FailureKind::FileNotFound, "uvred: file not found: /d/f: Not a directory\n"},
      {EACCES, FailureKind::AccessDenied, "uvred: access denied: /d/f: Permission denied\n"},
      {EISDIR, FailureKind::AccessDenied, "uvred: access denied: /d/f: Is a directory\n"},
      {ENAMETOOLONG, FailureKind::InvalidFileName,
       "uvred: invalid file name: /d/f: File name too long\n"},
      {ENXIO, FailureKind::NoSuchDevice,
       "uvred: no such device: /d/f: No such device or address\n"},
      {EMFILE, FailureKind::CannotOpen, "uvred: cannot open: /d/f: Too many open files\n"},
  };
  for (const auto& c : cases) {
    const FatalError error = openFailure(c.error, "/d/f");
    EXPECT_EQ(error.kind, c.kind) << c.text;
    EXPECT_EQ(diagnosticText(error), c.text);
    EXPECT_EQ(exitStatus(error.kind), 2);
  }
}

TEST(DiagnosticText, ShowsControlCharactersOfANameEscaped) {
  // The length 14 is given because the name contains a NUL, at which a plain C string would end.
  // The two bytes from 0xc3 on are one UTF-8 letter and stay unescaped.
  const FatalError error{FailureKind::InvalidFileName, std::string("/d/p.dpm\0x\t\x7f\xc3\xa9", 14),
                         "Invalid argument"};
  EXPECT_EQ(diagnosticText(error),
            "uvred: invalid file name: /d/p.dpm\\x00x\\x09\\x7f\xc3\xa9: Invalid argument\n");
}

// The number follows the error and not the function: log10 gives M6202 for SING but M6201 for
// DOMAIN.
TEST(MathError, WritesTheFixedThreeLinesAndExitsWithThree) {
  EXPECT_EQ(diagnosticText(mathError("sqrt", "DOMAIN")),
            "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n");
  EXPECT_EQ(diagnosticText(mathError("log10", "SING")),
            "\nrun-time error M6202: MATH\n- log10: SING error\n");
  EXPECT_EQ(diagnosticText(mathError("log10", "DOMAIN")),
            "\nrun-time error M6201: MATH\n- log10: DOMAIN error\n");
  EXPECT_EQ(exitStatus(FailureKind::MathError), 3);
}

}  // namespace
