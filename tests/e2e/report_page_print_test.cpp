// The report page printed as a reviewer prints it, in headless Chromium and
// in headless Firefox, on A4 and on Letter: for the example batch, for a
// batch of the solver's layouts read with --weight (the widest summary) and
// for a batch of 20 runs (a distribution table of many sheets), and for the
// questions after the RED (the particle-count precision with its bootstrap,
// the RED bias, the shares below given doses). Every row of
// every table must be in the PDF's text whole and in order, so no column is
// cut at the margin, and every word of the page, its picture's too, must be
// printed at 9 pt or more on both papers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "page_tables.h"
#include "picture_checks.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// The text without its blanks and line ends, and with the ligatures a PDF's
// text may hold spelled out: a cell that wraps inside its column is one
// word again, and a cell is found wherever its sheet has put it.
std::string flattened(const std::string& text) {
  const std::pair<const char*, const char*> ligatures[] = {{"\xef\xac\x80", "ff"},
                                                           {"\xef\xac\x81", "fi"},
                                                           {"\xef\xac\x82", "fl"},
                                                           {"\xef\xac\x83", "ffi"},
                                                           {"\xef\xac\x84", "ffl"}};
  std::string flat;
  for (const char c : text)
    if (c != ' ' && c != '\n' && c != '\t' && c != '\f' && c != '\r') flat += c;
  for (const auto& [ligature, letters] : ligatures)
    for (std::size_t at = flat.find(ligature); at != std::string::npos;
         at = flat.find(ligature, at))
      flat.replace(at, std::string(ligature).size(), letters);
  return flat;
}

// Every row of every table of the page, its cells' text flattened and
// joined.
std::vector<std::string> tableRows(const std::string& html) {
  std::vector<std::string> rows;
  for (std::size_t row = html.find("<tr>"); row != std::string::npos;
       row = html.find("<tr>", row + 1)) {
    const std::size_t rowEnd = html.find("</tr>", row);
    std::string cells;
    for (std::size_t cell = html.find("<t", row + 4); cell < rowEnd;
         cell = html.find("<t", cell + 1)) {
      const std::size_t open = html.find('>', cell) + 1;
      const std::size_t close = html.find("</t", open);
      cells += unescapedHtml(html.substr(open, close - open));
      cell = close;
    }
    rows.push_back(flattened(cells));
  }
  return rows;
}

enum class Browser { Chromium, Firefox };

// Headless Chromium with a profile of its own and nothing in the background.
std::string chromium(const std::string& profile) {
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      profile + "'";
  if (geteuid() == 0) command += " --no-sandbox";
  return command;
}

// Prints the page `name` of the folder on `paper` ("A4" or "Letter") into
// name-paper.pdf; whether the browser did.
bool print(Browser browser, const TemporaryFolder& folder, const std::string& name,
           const std::string& paper) {
  const std::string pdf = folder.file(name + "-" + paper + ".pdf");
  if (browser == Browser::Firefox)
    return runCommand(std::string(UVRED_SOURCE_DIR) + "/tests/e2e/firefox_print '" +
                      folder.file(name) + "' '" + pdf + "' " + paper)
               .status == 0;
  // The printer's paper, as a reader's print dialogue would set it.
  std::string html = readFile(folder.file(name));
  html.insert(html.find("</head>"), "<style>@page { size: " + paper + "; }</style>\n");
  const std::string sized = folder.file(name + "-" + paper + ".html");
  writeFile(sized, html);
  return runCommand(chromium(folder.file(name + "-" + paper + ".profile")) +
                    " --no-pdf-header-footer --print-to-pdf='" + pdf + "' 'file://" + sized +
                    "' 2>/dev/null")
             .status == 0;
}

// The height of each word of the PDF, in points, as pdftotext's boxes give
// it: the font's size times its ascent and descent, above 1.1 em in the
// faces a browser takes for sans-serif and monospace here (DejaVu Sans
// 1.164, Liberation Sans 1.117, Noto Sans Mono 1.362). A word turned
// upright (a picture's upright axis titles) has its letters' height across
// the page: its line's words all stand at one left and right, one above
// the other.
std::vector<std::pair<double, std::string>> wordHeights(const std::string& pdf) {
  struct Word {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
  };
  std::vector<std::pair<double, std::string>> words;
  const std::string boxes = runCommand("pdftotext -bbox-layout '" + pdf + "' -").out;
  for (std::size_t line = boxes.find("<line "); line != std::string::npos;
       line = boxes.find("<line ", line + 1)) {
    const std::size_t lineEnd = boxes.find("</line>", line);
    std::vector<Word> inLine;
    for (std::size_t at = boxes.find("<word ", line); at < lineEnd;
         at = boxes.find("<word ", at + 1)) {
      Word word;
      if (std::sscanf(boxes.c_str() + at,
                      "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &word.xMin,
                      &word.yMin, &word.xMax, &word.yMax) != 4)
        continue;
      const std::size_t open = boxes.find('>', at) + 1;
      word.text = boxes.substr(open, boxes.find("</word>", open) - open);
      inLine.push_back(word);
    }
    bool upright = inLine.size() > 1;
    for (const Word& word : inLine)
      upright = upright && word.xMin == inLine[0].xMin && word.xMax == inLine[0].xMax;
    for (const Word& word : inLine)
      words.emplace_back(upright ? word.xMax - word.xMin : word.yMax - word.yMin, word.text);
  }
  return words;
}

constexpr double leastPoints = 9.0;
constexpr double leastEmHeight = 1.1;

struct PrintedBatch {
  const char* name;
  std::function<void(const TemporaryFolder&)> prepare;
  std::vector<std::string> arguments;  // before --report page.html and the operands
  std::vector<std::string> operands;
};

void writeRun(const TemporaryFolder& folder, const std::string& name, const std::string& particles,
              const char* model, const char* a, const char* b) {
  Settings settings;
  settings.particleFile = particles;
  settings.particleCapacity = "5000";
  settings.realizationCapacity = "50";
  settings.modelCode = model;
  settings.coefficientA = a;
  settings.coefficientB = b;
  settings.reportFile = name + ".red";
  writeFile(folder.file(name), settingsFile(settings));
}

std::vector<std::string> twentyRuns() {
  std::vector<std::string> names;
  for (int run = 1; run <= 20; ++run)
    names.push_back("reactor-B-lamp-" + std::to_string(run) +
                    (run % 2 ? "-ms2.txt" : "-qbeta.txt"));
  return names;
}

const PrintedBatch printedBatches[] = {
    {"examples",
     [](const TemporaryFolder& folder) { copyExamples(folder); },
     {},
     {"ms2.txt", "t1uv.txt", "qbeta.txt"}},
    {"layouts_weighted",
     [](const TemporaryFolder& folder) {
       for (const char* sample : {"fractional_parcels.dpm", "unsteady_13_columns.dpm"})
         writeFile(folder.file(sample), sourceFile(std::string("tests/data/") + sample));
       writeRun(folder, "parcels-ms2.txt", "fractional_parcels.dpm", "1", "17.5", "1.5");
       writeRun(folder, "parcels-qbeta.txt", "fractional_parcels.dpm", "2", "0.05", "0.0085");
       writeRun(folder, "unsteady-ms2.txt", "unsteady_13_columns.dpm", "1", "17.5", "1.5");
       writeRun(folder, "unsteady-qbeta.txt", "unsteady_13_columns.dpm", "2", "0.05", "0.0085");
     },
     {"--dose", "uv-dose", "--weight", "n-in-parcel"},
     {"parcels-ms2.txt", "parcels-qbeta.txt", "unsteady-ms2.txt", "unsteady-qbeta.txt"}},
    {"after_the_red",
     [](const TemporaryFolder& folder) { copyExamples(folder); },
     {"--convergence", "c.csv", "--bootstrap", "200", "--below", "5,10,20", "--bias-against",
      "ms2.txt"},
     {"ms2.txt", "t1uv.txt", "qbeta.txt"}},
    {"twenty_runs",
     [](const TemporaryFolder& folder) {
       copyExamples(folder);
       int run = 0;
       for (const std::string& name : twentyRuns()) {
         const std::string a = std::to_string(10 + run++);
         if (name.find("ms2") != std::string::npos)
           writeRun(folder, name, "output.dpm", "1", a.c_str(), "1.5");
         else
           writeRun(folder, name, "output.dpm", "2", "0.05", "0.0085");
       }
     },
     {},
     twentyRuns()},
};

using PrintCase = std::tuple<std::size_t, Browser>;

class PrintedPage : public ::testing::TestWithParam<PrintCase> {
 protected:
  void SetUp() override {
    if (windowsProgram()) GTEST_SKIP() << "the page is checked with the Linux build";
    const char* browserTool =
        std::get<1>(GetParam()) == Browser::Chromium ? "chromium" : "firefox-esr";
    for (const char* tool : {browserTool, "pdfinfo", "pdftotext"})
      if (runCommand(std::string("command -v ") + tool + " >/dev/null").status != 0)
        GTEST_SKIP() << tool << " is not installed";
    const PrintedBatch& batch = printedBatches[std::get<0>(GetParam())];
    batch.prepare(folder_);
    std::vector<std::string> arguments = {"-q"};
    arguments.insert(arguments.end(), batch.arguments.begin(), batch.arguments.end());
    arguments.insert(arguments.end(), {"--report", "page.html"});
    arguments.insert(arguments.end(), batch.operands.begin(), batch.operands.end());
    const RunResult run = runUvredWith(folder_.path, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    page_ = readFile(folder_.file("page.html"));
  }

  TemporaryFolder folder_;
  std::string page_;
};

TEST_P(PrintedPage, HoldsEveryRowOfEveryTableOnA4AndLetter) {
  const Browser browser = std::get<1>(GetParam());
  const std::vector<std::string> rows = tableRows(page_);
  ASSERT_GT(rows.size(), 10u);
  for (const auto& [paper, size] :
       {std::pair{"A4", "pts (A4)"}, std::pair{"Letter", "612 x 792 pts (letter)"}}) {
    SCOPED_TRACE(paper);
    ASSERT_TRUE(print(browser, folder_, "page.html", paper));
    const std::string pdf = folder_.file(std::string("page.html-") + paper + ".pdf");
    const CommandResult info = runCommand("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
    // In the order the sheets hold their text, a row's cells follow one
    // another, each line of a wrapped cell after the one before.
    const std::string text = flattened(runCommand("pdftotext -raw '" + pdf + "' -").out);
    for (const std::string& row : rows) EXPECT_NE(text.find(row), std::string::npos) << row;
  }
}

// Every word of the page, the picture's too, on both papers.
TEST_P(PrintedPage, PrintsEveryWordAtNinePointsOrMore) {
  const Browser browser = std::get<1>(GetParam());
  for (const char* paper : {"A4", "Letter"}) {
    SCOPED_TRACE(paper);
    ASSERT_TRUE(print(browser, folder_, "page.html", paper));
    const auto words = wordHeights(folder_.file(std::string("page.html-") + paper + ".pdf"));
    ASSERT_GT(words.size(), 100u);
    // A list's bullet is the browser's mark, not text of the page.
    for (const auto& [height, word] : words)
      if (word != "\xe2\x80\xa2") {
        EXPECT_GE(height, leastPoints * leastEmHeight) << word;
      }
  }
}

std::string printCaseName(const ::testing::TestParamInfo<PrintCase>& info) {
  return std::string(printedBatches[std::get<0>(info.param)].name) +
         (std::get<1>(info.param) == Browser::Chromium ? "_Chromium" : "_Firefox");
}

INSTANTIATE_TEST_SUITE_P(
    Batches, PrintedPage,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(printedBatches)),
                       ::testing::Values(Browser::Chromium, Browser::Firefox)),
    printCaseName);

}  // namespace
