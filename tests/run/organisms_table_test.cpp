/*
 * Checks how a CSV table of organisms becomes names, model codes and coefficients, and in which
 * words a faulty table is refused. Bytes go into a file of a temporary folder and come back
 * through readOrganismsTable, so opening and parsing are tested together. A good table is compared
 * field by field. The faulty ones stand in one list, each with the failure kind and the full
 * diagnostic expected, and the FatalError they raise is caught by fatalErrorOf, directly or
 * through expectFatal.
 */
#include "run/organisms_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "temporary_folder.h"

namespace {

// The file name is fixed, so a second call with the same folder puts its table in the place of the
// first; a failure of the read passes through to the caller as a FatalError.
std::vector<Organism> organismsOf(const TemporaryFolder& folder, const std::string& bytes) {
  writeFile(folder.file("organisms.csv"), bytes);
  return readOrganismsTable(folder.file("organisms.csv"));
}

TEST(OrganismsTable, ReadsEachRowAsTheSettingsLinesOfItsModelWouldBeRead) {
  const TemporaryFolder folder;
  // A byte order mark, CR LF, a column of the user's own, another order,
  // blanks around fields, a quoted name holding a comma, a blank line.
  const std::vector<Organism> organisms =
      organismsOf(folder,
                  "\xEF\xBB\xBFModel, name ,b,a,notes\r\n"
                  "1,MS2,1.5,17.5,from the 2024 collimated beam\r\n"
                  "\r\n"
                  " 2 , \"Qbeta, strain 3\" ,0.0085,0.05,\r\n"
                  "1,T1UV,.11,4.2e0,\r\n");
  ASSERT_EQ(organisms.size(), 3u);
  EXPECT_EQ(organisms[0].name, "MS2");
  EXPECT_EQ(organisms[0].modelCode, ModelCode::Quadratic);
  // Columns are found by their header names, in either case: b stands before a here, so 1.5 is B
  // and 17.5 is A.
  EXPECT_EQ(organisms[0].coefficientA, 17.5f);
  EXPECT_EQ(organisms[0].coefficientB, 1.5f);
  EXPECT_EQ(organisms[1].name, "Qbeta, strain 3");
  EXPECT_EQ(organisms[1].modelCode, ModelCode::Linear);
  // The hexadecimal literals pin the exact float, so a coefficient one bit off from the nearest
  // single fails.
  EXPECT_EQ(organisms[1].coefficientA, 0x1.99999ap-5f);  // 0.05, rounded to single
  EXPECT_EQ(organisms[1].coefficientB, 0x1.16872cp-7f);  // 0.0085
  EXPECT_EQ(organisms[2].coefficientA, 4.2f);
  EXPECT_EQ(organisms[2].coefficientB, 0.11f);
}

struct BadTable {
  const char* what;
  std::string bytes;
  FailureKind kind;
  // Compared whole with placedReason, so it begins with the line and, where one is given, the
  // column.
  std::string reason;
};

TEST(OrganismsTable, RefusesWhatCannotBeRightNamingTheLineAndWhatToWrite) {
  // Columns count from 1 at the start of the line: in "MS2,1,17,5,1.5" the name takes 1 to 3 and
  // the model 5, so the 17 begins at 7. That row and "MS2,1,17.5,1.5,2" both have five fields for
  // four columns, but the first is reported as a decimal comma and the second by its count alone.
  // Names are duplicates whatever their case, as ms2 and MS2 show.
  const std::vector<BadTable> cases = {
      {"a missing column", "name,model,A\nMS2,1,17.5\n", FailureKind::ValueSyntaxError,
       "line 1: the header has no column \"B\"; an organisms table begins with the line "
       "name,model,A,B"},
      {"a spreadsheet's semicolons", "name;model;A;B\nMS2;1;17,5;1,5\n",
       FailureKind::ValueSyntaxError,
       "line 1: the header has no column \"name\"; an organisms table begins with the line "
       "name,model,A,B (its fields are separated by semicolons: save the table with commas)"},
      {"an unknown model", "name,model,A,B\nMS2,1,17.5,1.5\nX,3,1,1\n", FailureKind::InvalidSetting,
       "line 3, column 3: model code 3 is neither 1 (quadratic) nor 2 (linear)"},
      {"a decimal comma", "name,model,A,B\nMS2,1,17,5,1.5\n", FailureKind::InvalidSetting,
       "line 2, column 7: \"17,5\" is read as two fields, 17 and 5, since a comma separates "
       "fields; for 17.5 write a decimal point"},
      {"a comma after a point", "name,model,A,B\nMS2,1,17.5,1.5,2\n", FailureKind::ValueSyntaxError,
       "line 2: 5 fields where the header has 4"},
      {"a quoted decimal comma", "name,model,A,B\nMS2,1,\"17,5\",1.5\n",
       FailureKind::ValueSyntaxError,
       "line 2, column 7: \"17,5\" is no number for coefficient A; write a decimal point, not "
       "a comma"},
      {"a duplicate name", "name,model,A,B\nMS2,1,17.5,1.5\nT1UV,1,4.2,0.11\nms2,2,0,1\n",
       FailureKind::InvalidSetting,
       "line 4, column 1: the organism \"ms2\" is named on line 2 already"},
      {"model 1 with B = 0", "name,model,A,B\nMS2,1,17.5,0\n", FailureKind::InvalidSetting,
       "line 2, column 12: model 1 with B = 0 has no root; for a first-order curve use model 2 "
       "with A = 0 and B = 1/D10 (m\u00b2/J)"},
      {"a missing field", "name,model,A,B\nMS2,1,17.5\n", FailureKind::ValueSyntaxError,
       "line 2: 3 fields where the header has 4"},
      {"a word for a number", "name,model,A,B\nMS2,1,17.5,one\n", FailureKind::ValueSyntaxError,
       "line 2, column 12: \"one\" is no number for coefficient B"},
      {"a name no file may hold", "name,model,A,B\nMS2/old,1,17.5,1.5\n",
       FailureKind::ValueSyntaxError,
       "line 2, column 1: the name \"MS2/old\" holds a character that no file name may hold "
       "(/ \\ : * ? \" < > |)"},
      {"an open quotation mark", "name,model,A,B\n\"MS2,1,17.5,1.5\n",
       FailureKind::ValueSyntaxError,
       "line 2, column 1: a quotation mark that does not close the field it opens, or text "
       "after it"},
      {"no row", "name,model,A,B\n\n", FailureKind::ValueSyntaxError,
       "line 1: the table names no organism: one row per organism follows its header"},
      {"nothing", "", FailureKind::ValueSyntaxError,
       "line 0: the table is empty; it begins with the line name,model,A,B"},
  };
  const TemporaryFolder folder;
  for (const BadTable& bad : cases) {
    // Every case fails at the same source line, so the trace is what tells them apart. A fatal
    // assertion inside expectFatal leaves that function only, and the loop goes on to the next
    // case.
    SCOPED_TRACE(bad.what);
    expectFatal([&] { organismsOf(folder, bad.bytes); }, bad.kind, folder.file("organisms.csv"),
                bad.reason);
  }
}

TEST(OrganismsTable, RefusesATableThatCannotBeOpenedOrIsNoText) {
  const TemporaryFolder folder;
  expectFatal([&] { readOrganismsTable(folder.file("none.csv")); }, FailureKind::FileNotFound,
              folder.file("none.csv"), "No such file or directory");
  // The length is passed because the bytes hold zeros: built from the literal alone, the string
  // would end before the first of them, after three bytes instead of six.
  const std::optional<FatalError> utf16 =
      fatalErrorOf([&] { organismsOf(folder, std::string("\xFF\xFEn\0a\0", 6)); });
  ASSERT_TRUE(utf16.has_value());
  EXPECT_EQ(utf16->kind, FailureKind::ValueSyntaxError);
}

}  // namespace
