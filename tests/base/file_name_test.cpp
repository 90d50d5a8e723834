/*
 * Checks the joining and splitting of file names as plain text: the names here need not exist, and
 * a part such as sub/.. is expected back unresolved.
 */
#include "base/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileName, NameBesideTakesARelativeNameToTheFilesFolder) {
  const struct {
    const char* file;
    const char* name;
    const char* beside;
  } cases[] = {
      {"ms2.txt", "output.dpm", "output.dpm"},
      {"../caseB/ms2.txt", "output.dpm", "../caseB/output.dpm"},
      {"caseA/ms2.txt", "sub/../p.dpm", "caseA/sub/../p.dpm"},
      {"/studies/ms2.txt", "out/r.txt", "/studies/out/r.txt"},
      {"caseA/ms2.txt", "/data/output.dpm", "/data/output.dpm"},  // absolute: as it is
      {"caseA/ms2.txt", "", ""},  // no name: no file, not the folder
  };
  for (const auto& c : cases) EXPECT_EQ(nameBeside(c.file, c.name), c.beside) << c.file;
}

// The folder keeps its closing slash, so folder and leaf put together give the name again; a name
// ending in a slash has an empty leaf.
TEST(FileName, PartsOfANameAreItsFolderAndItsLeaf) {
  EXPECT_EQ(partsOf("a/b/c.txt").folder, "a/b/");
  EXPECT_EQ(partsOf("a/b/c.txt").leaf, "c.txt");
  EXPECT_EQ(partsOf("c.txt").folder, "");
  EXPECT_EQ(partsOf("/c.txt").folder, "/");
  EXPECT_EQ(partsOf("a/").leaf, "");
}

}  // namespace
