// The memory a particle costs, for each reading and with the outputs or
// without, on one thread and on four, measured as the program's peak
// resident set on two files that differ only in their number of particles,
// both read on as many threads: the difference over the particles between
// them is what each particle costs, whatever the program's fixed costs. The
// figures are those of the tables in docs/threads.md, which this test reads:
// one for realizations of 10,000 particles, one for realizations of 300 in
// columns of 5,000 slots, where each realization's page of its column
// shows. Each measured figure must lie within a tenth (a third on four
// threads) and half a byte of the table's, so that the tables say what the
// program takes.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// Realizations of `realization` particles, the first at the reference
// position, in the solver's layout with a header that names the columns,
// which the default reading reads as well (the dose is the 14th number): a
// dose of 10 to 410 J/m^2, a weight from 0 to 1 in the column "mass". The
// same bytes on every run.
std::string particleFile(int particles, int realization) {
  uint64_t state = 1;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  };
  std::string text =
      "(outlet 14)\n(x y z u v w diameter t parcel-mass mass n-in-parcel flow-time time uv-dose "
      "name)\n";
  char line[192];
  for (int i = 0; i < particles; ++i) {
    char position[48];
    if (i % realization == 0)
      std::snprintf(position, sizeof position, "1.0e-01 2.0e-01 3.0e-01");
    else
      std::snprintf(position, sizeof position, "%.3e %.3e %.3e", next(), next(), next());
    const double dose = 10.0 + 400.0 * next();
    std::snprintf(line, sizeof line, "((%s 0 0 0 0 0 0 %.2e 0 0 0 %.4e) injection-0:%d)\n",
                  position, next(), dose, i % realization);
    text += line;
  }
  return text;
}

struct Combination {
  std::string reading;  // as the tables' first column names it
  std::string outputs;  // "none" or "distribution, picture or page"
  std::vector<std::string> options;
};

using Figures = std::map<std::string, std::pair<double, double>>;

// The tables of docs/threads.md, in their order: for each reading and
// outputs, the bytes a particle at 1 and at 4 threads.
std::vector<Figures> documentedTables() {
  std::vector<Figures> tables;
  bool inTable = false;
  std::istringstream page(sourceFile("docs/threads.md"));
  for (std::string line; std::getline(page, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) {
      while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      cells.push_back(cell);
    }
    if (cells.size() != 5 || cells[3].empty() ||
        !std::isdigit(static_cast<unsigned char>(cells[3][0]))) {
      inTable = inTable && line.rfind('|', 0) == 0;
      continue;
    }
    if (!inTable) tables.emplace_back();
    inTable = true;
    tables.back()[cells[1] + " / " + cells[2]] = {std::stod(cells[3]), std::stod(cells[4])};
  }
  return tables;
}

// Transparent huge pages would count a table's touched 2 MiB pages whole,
// a step of 2 MiB that no particle costs; the program's children inherit
// the setting.
struct HugePagesOff {
  HugePagesOff() { (void)::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }
  ~HugePagesOff() { (void)::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
  HugePagesOff(const HugePagesOff&) = delete;
  HugePagesOff& operator=(const HugePagesOff&) = delete;
};

const std::vector<std::string> outputOptions = {"--distribution", "d.csv",    "--plot",
                                                "p.svg",          "--report", "page.html"};

const Combination defaultReading{"default", "none", {}};
const Combination weightedWithOutputs{"`--dose --weight`",
                                      "distribution, picture or page",
                                      {"--dose", "uv-dose", "--weight", "mass"}};

// Measures each combination on files of `fewer` and `more` particles in
// realizations of `realization`, `slots` slots a realization, and checks
// the figures against the documented table.
void expectDocumentedCosts(const Figures& documented, int realization, int slots,
                           const std::vector<Combination>& combinations) {
  // Both files large enough to be read on 4 threads (one for every 8 MiB).
  constexpr int fewer = 600000;
  constexpr int more = 1200000;
  const HugePagesOff hugePagesOff;
  TemporaryFolder folder;
  for (const int particles : {fewer, more}) {
    const std::string stem = std::to_string(particles);
    writeFile(folder.file(stem + ".dpm"), particleFile(particles, realization));
    ASSERT_GT(readFile(folder.file(stem + ".dpm")).size(), std::size_t{32} << 20);
    Settings settings;
    settings.particleFile = stem + ".dpm";
    settings.particleCapacity = std::to_string(slots);
    settings.realizationCapacity = std::to_string(more / realization + 1);
    settings.modelCode = "1";
    settings.coefficientA = "17.5";
    settings.coefficientB = "1.5";
    settings.reportFile = stem + ".red";
    writeFile(folder.file(stem + ".txt"), settingsFile(settings));
  }
  std::string measured;
  for (Combination combination : combinations) {
    if (combination.outputs != "none" && combination.reading != "default")
      combination.options.insert(combination.options.end(), outputOptions.begin(),
                                 outputOptions.end());
    const std::string key = combination.reading + " / " + combination.outputs;
    ASSERT_EQ(documented.count(key), 1u) << key << " is not in docs/threads.md's table";
    measured += "| " + combination.reading + " | " + combination.outputs;
    for (const char* threads : {"1", "4"}) {
      long peaks[2] = {0, 0};
      for (int size = 0; size < 2; ++size) {
        RunOptions options;
        options.measurePeakMemory = true;
        options.arguments = {"-q", "--threads", threads};
        options.arguments.insert(options.arguments.end(), combination.options.begin(),
                                 combination.options.end());
        options.arguments.push_back(std::to_string(size == 0 ? fewer : more) + ".txt");
        const RunResult run = runUvred(folder.path, "", options);
        ASSERT_EQ(run.status, 0) << key << ": " << run.err;
        peaks[size] = run.peakKilobytes;
      }
      const double perParticle =
          static_cast<double>(peaks[1] - peaks[0]) * 1024.0 / static_cast<double>(more - fewer);
      const double expected =
          std::string(threads) == "1" ? documented.at(key).first : documented.at(key).second;
      char figure[16];
      std::snprintf(figure, sizeof figure, "%.1f", perParticle);
      measured += std::string(" | ") + figure;
      // Each run is measured on one processor at fixed addresses
      // (peak_memory.cpp), where the peak the system reports is the same
      // every time on one thread. On four threads how many doses are held
      // for the parts read ahead follows the threads' timing: on a loaded
      // machine, where one thread is held back while the others read on,
      // the figure moves by up to a third.
      const double margin = std::string(threads) == "1" ? expected / 10 : expected / 3;
      EXPECT_NEAR(perParticle, expected, margin + 0.5) << key << " at " << threads << " threads";
    }
    measured += " |\n";
  }
  std::printf("bytes a particle in realizations of %d, %d slots each, as measured:\n%s",
              realization, slots, measured.c_str());
}

TEST(Memory, EachParticleCostsWhatTheDocumentationSays) {
#ifdef UVRED_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
#endif
  if (windowsProgram()) GTEST_SKIP() << "wine's own memory is counted with the program's";
  const std::vector<Figures> tables = documentedTables();
  ASSERT_EQ(tables.size(), 2u) << "docs/threads.md holds two tables of costs";
  expectDocumentedCosts(
      tables[0], 10000, 10001,
      {
          defaultReading,
          {"default", "distribution, picture or page", outputOptions},
          {"`--dose`", "none", {"--dose", "uv-dose"}},
          {"`--dose`", "distribution, picture or page", {"--dose", "uv-dose"}},
          {"`--dose --weight`", "none", {"--dose", "uv-dose", "--weight", "mass"}},
          weightedWithOutputs,
      });
}

// Each realization touches at least one page of its column in each table,
// whatever its size: in small realizations that page is most of what a
// particle costs (the examples' settings: 300 particles, 5000 slots).
TEST(Memory, ASmallRealizationCostsItsPageOfEachTable) {
#ifdef UVRED_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
#endif
  if (windowsProgram()) GTEST_SKIP() << "wine's own memory is counted with the program's";
  const std::vector<Figures> tables = documentedTables();
  ASSERT_EQ(tables.size(), 2u) << "docs/threads.md holds two tables of costs";
  expectDocumentedCosts(tables[1], 300, 5000, {defaultReading, weightedWithOutputs});
}

}  // namespace
