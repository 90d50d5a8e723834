// Which outputs a batch's options choose, in the order the batch plans,
// opens, tells and finishes them, and what each tells the batch about
// itself: its file for the plan, standard output, the picture.
#include "run/batch_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Chosen {
  std::vector<FileRole> planned;  // the roles of every output's files, in order
  std::vector<bool> standardOutput;
  std::vector<bool> picture;
};

Chosen chosenBy(const BatchOptions& options) {
  Chosen chosen;
  for (const auto& output : chooseBatchOutputs(options)) {
    for (const PlannedFile& file : output->plannedFiles()) chosen.planned.push_back(file.role);
    chosen.standardOutput.push_back(output->writesStandardOutput());
    chosen.picture.push_back(output->drawsPicture());
  }
  return chosen;
}

TEST(ChooseBatchOutputs, EachOptionItsOutputInTheTablesPictureAndPageOrder) {
  BatchOptions options;
  options.summary = "s.csv";
  options.distribution = "d.csv";
  options.plot = "p.svg";
  options.reportPage = "r.html";
  const Chosen all = chosenBy(options);
  EXPECT_EQ(all.planned, (std::vector<FileRole>{FileRole::SummaryTable, FileRole::DistributionTable,
                                                FileRole::Picture, FileRole::ReportPage}));
  // The line per run comes last, on standard output.
  EXPECT_EQ(all.standardOutput, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(all.picture, (std::vector<bool>{false, false, true, true, false}));
}

TEST(ChooseBatchOutputs, TheLinePerRunGivesWayToQuietAndToAnOutputOnStandardOutput) {
  BatchOptions options;
  EXPECT_EQ(chosenBy(options).standardOutput, std::vector<bool>{true}) << "no option: the lines";
  options.quiet = true;
  EXPECT_TRUE(chosenBy(options).standardOutput.empty()) << "-q";
  options.quiet = false;
  for (std::string BatchOptions::*name : {&BatchOptions::summary, &BatchOptions::distribution,
                                          &BatchOptions::plot, &BatchOptions::reportPage}) {
    BatchOptions onStandardOutput;
    onStandardOutput.*name = "-";
    const Chosen chosen = chosenBy(onStandardOutput);
    EXPECT_EQ(chosen.standardOutput, std::vector<bool>{true}) << "only the output on '-'";
    EXPECT_TRUE(chosen.planned.empty()) << "standard output is planned already";
  }
}

}  // namespace
