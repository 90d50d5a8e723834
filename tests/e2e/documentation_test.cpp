// The documentation held to the program: the README's example run, every
// batch a page runs in examples/, and every link between the pages. The
// blocks of a page that show a particular output are compared where that
// output is tested (the help, the batch lines, the tables, the Python
// script).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_uvred.h"
#include "source_files.h"

namespace {

// Every page of the documentation, by its path in the source tree.
std::vector<std::string> documentationPages() {
  std::vector<std::string> pages = {"README.md", "HACKING.md"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(UVRED_SOURCE_DIR) + "/docs"))
    if (entry.path().extension() == ".md")
      pages.push_back("docs/" + entry.path().filename().string());
  return pages;
}

void copyExampleFolder(const TemporaryFolder& folder) {
  copyExamples(folder);
  writeFile(folder.file("run.txt"), sourceFile("examples/run.txt"));
}

TEST(Documentation, TheReadmeExampleRunWritesTheReportShown) {
  const std::string settings = sourceFile("examples/run.txt");
  EXPECT_EQ(documentedBlock("README.md", "output.dpm "), settings);
  EXPECT_EQ(documentedBlock("docs/settings.md", "output.dpm "), settings);
  TemporaryFolder folder;
  copyExampleFolder(folder);
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = readFile(folder.file("red_report.txt"));
  EXPECT_EQ(report, documentedBlock("README.md", "Realization, Particles", "\r\n"));
  EXPECT_EQ(report, documentedBlock("docs/report.md", "Realization, Particles", "\r\n"));
}

// CI runs the README's set-up commands as the README gives them, so that a
// newcomer's first commands are never the ones left untried.
TEST(Documentation, TheReadmeSetUpCommandsAreWhatCiRuns) {
  const std::string block = documentedBlock("README.md", "# build uvred and run it");
  const std::string ci = "\n" + sourceFile(".ci/run");
  std::istringstream lines(block);
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    EXPECT_NE(ci.find("\n" + line + "\n"), std::string::npos) << line;
    ++commands;
  }
  EXPECT_EQ(commands, 2);
}

// A batch a page shows must run as shown, with nothing on standard error:
// an option renamed or a settings file gone fails here.
TEST(Documentation, EveryBatchThatAPageRunsInTheExamplesSucceeds) {
  int commands = 0;
  for (const std::string& page : documentationPages())
    for (const std::vector<std::string>& arguments : documentedExampleCommands(page)) {
      TemporaryFolder folder;
      copyExampleFolder(folder);
      const RunResult run = runUvredWith(folder.path, arguments);
      EXPECT_EQ(run.status, 0) << page << ": uvred " << ::testing::PrintToString(arguments);
      EXPECT_EQ(run.err, "") << page;
      ++commands;
    }
  EXPECT_GE(commands, 4);  // the README's, the summary's, the distribution's, the page's
}

// The anchor a heading gets: lower case, blanks as hyphens, punctuation
// dropped, as the usual Markdown renderers make it.
std::string anchorOf(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80)
      anchor += static_cast<char>(std::tolower(byte));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

bool hasAnchor(const std::string& page, const std::string& anchor) {
  const std::string text = "\n" + sourceFile(page);
  for (std::size_t at = text.find("\n#"); at != std::string::npos; at = text.find("\n#", at + 1)) {
    const std::size_t title = text.find_first_not_of('#', at + 1) + 1;
    if (anchorOf(text.substr(title, text.find('\n', title) - title)) == anchor) return true;
  }
  return false;
}

// A link of a page, [text](target), to another file of the tree (and to
// one of its headings) must lead there, in the tree and in the packages,
// which carry docs/ whole.
TEST(Documentation, EveryLinkBetweenThePagesLeadsSomewhere) {
  int links = 0;
  for (const std::string& page : documentationPages()) {
    const std::string text = sourceFile(page);
    const std::string folder = std::filesystem::path(page).parent_path().string();
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 1)) {
      const std::size_t begin = at + 2;
      const std::string target = text.substr(begin, text.find(')', begin) - begin);
      if (target.rfind("http", 0) == 0) continue;
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const std::string linked =
          file.empty() ? page
                       : (std::filesystem::path(folder) / file).lexically_normal().generic_string();
      EXPECT_TRUE(std::filesystem::exists(std::string(UVRED_SOURCE_DIR) + "/" + linked))
          << page << " links to " << target;
      if (hash != std::string::npos) {
        EXPECT_TRUE(hasAnchor(linked, target.substr(hash + 1))) << page << " links to " << target;
      }
      ++links;
    }
  }
  EXPECT_GT(links, 20);
}

// The names in backquotes on a line of text that end in one of the
// extensions of source files.
std::vector<std::string> sourceNamesOn(const std::string& line) {
  std::vector<std::string> names;
  for (std::size_t open = line.find('`'); open != std::string::npos;) {
    const std::size_t close = line.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string name = line.substr(open + 1, close - open - 1);
    for (const char* extension : {".h", ".cpp"})
      if (name.size() > std::strlen(extension) &&
          name.compare(name.size() - std::strlen(extension), std::string::npos, extension) == 0 &&
          name.find_first_of(" *") == std::string::npos)
        names.push_back(name);
    open = line.find('`', close + 1);
  }
  return names;
}

bool inTree(const std::string& path) {
  return std::filesystem::exists(std::string(UVRED_SOURCE_DIR) + "/" + path);
}

// HACKING.md's map of the layers: each row names the files of its folder.
// A file renamed or removed must leave the map, and a concept added (a
// header, named by it or by its source) must be placed on it, or the next
// developer is misled.
TEST(Documentation, TheLayersMapNamesEveryConceptOfItsFolderAndNoFileThatIsGone) {
  std::istringstream lines(sourceFile("HACKING.md"));
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t folderAt = line.find("| `src/");
    if (line.rfind("| ", 0) != 0 || folderAt == std::string::npos) continue;
    const std::size_t begin = folderAt + 3;
    const std::string folder = line.substr(begin, line.find('`', begin) - begin);
    std::vector<std::string> stems;
    for (const std::string& name : sourceNamesOn(line)) {
      EXPECT_TRUE(inTree(folder + name)) << "HACKING.md names " << folder << name;
      stems.push_back(std::filesystem::path(name).stem().string());
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(UVRED_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".h") continue;
      EXPECT_NE(std::find(stems.begin(), stems.end(), entry.path().stem().string()), stems.end())
          << folder << entry.path().filename().string() << " is not on HACKING.md's map of "
          << folder;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 6);
}

// Every other file named by a path, in the map (where a row's path may
// start at its folder, as a subfolder's files do) and in the reading order.
TEST(Documentation, EveryPathHackingNamesIsInTheTree) {
  std::istringstream lines(sourceFile("HACKING.md"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t folderAt = line.find("| `src/");
    const std::string folder =
        line.rfind("| ", 0) == 0 && folderAt != std::string::npos
            ? line.substr(folderAt + 3, line.find('`', folderAt + 3) - (folderAt + 3))
            : std::string();
    for (const std::string& name : sourceNamesOn(line)) {
      if (name.find('/') == std::string::npos) continue;
      EXPECT_TRUE(inTree(name) || inTree("src/" + name) ||
                  (!folder.empty() && inTree(folder + name)))
          << "HACKING.md names " << name;
    }
  }
}

}  // namespace
