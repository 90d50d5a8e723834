#include "output/dose_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/statistics.h"
#include "picture_checks.h"
#include "temporary_folder.h"

namespace {

constexpr DoseUnit millijoules = DoseUnit::MilliJoulePerSquareCentimetre;
constexpr DoseUnit joules = DoseUnit::JoulePerSquareMetre;

// A particle file of skewed doses (J/m^2) around `median`.
void addFile(DosePicture& picture, const std::string& name, float median, int particles,
             unsigned seed) {
  std::mt19937 random(seed);
  std::lognormal_distribution<float> dose(std::log(median), 0.4f);
  std::vector<float> doses(static_cast<std::size_t>(particles));
  for (float& d : doses) d = dose(random);
  std::vector<float> copy = doses;
  const DoseDistribution all = describeDoses(copy.data(), copy.size(), picture.unit);
  addParticleFile(picture.histograms, DoseSequence({{doses.data(), particles}}), all);
  picture.files.push_back({name, particles, all.mean});
}

void addRun(DosePicture& picture, const std::string& settings, std::size_t file, DoseUnit unit,
            const std::vector<float>& reds) {
  PictureRun run;
  run.settings = settings;
  run.file = file;
  run.unit = unit;
  run.reds = reds;
  if (const auto summary = summarizeRealizations(reds.data(), static_cast<int32_t>(reds.size()))) {
    run.meanRed = summary->meanRed;
    run.halfWidth = summary->halfWidth;
  } else {
    run.meanRed = reds[0];
  }
  picture.runs.push_back(run);
}

// Two particle files, three runs: two on the first under both models, one
// of a single realization on the second.
DosePicture batchPicture(const std::string& secondFile) {
  DosePicture picture;
  picture.unit = millijoules;
  addFile(picture, "output.dpm", 150.0f, 1500, 1);
  addFile(picture, secondFile, 260.0f, 900, 2);
  addRun(picture, "run.txt", 0, millijoules, {13.9f, 13.9f, 13.7f, 13.3f, 13.2f});
  addRun(picture, "linear.txt", 0, joules, {131.0f, 133.5f, 129.9f, 134.2f, 130.8f});
  addRun(picture, "other.txt", 1, millijoules, {22.4f});
  return picture;
}

std::string count(const std::string& path, const std::string& group, const std::string& element) {
  return xpath(path, "count(//*[local-name()='g'][@class='" + group + "']/*[local-name()='" +
                         element + "'])");
}

class DosePictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    missing_ = missingPictureTool();
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed";
  }
  std::string write(const DosePicture& picture) {
    const std::string path = folder_.file("picture.svg");
    writeFile(path, dosePictureSvg(picture));
    return path;
  }
  TemporaryFolder folder_;
  std::string missing_;
};

TEST_F(DosePictureFile, ValidXmlWithTitleLegendHistogramsAndOneMeanLinePerRun) {
  const std::string path = write(batchPicture("odd <&> \"name\".dpm"));
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "string(/*/*[local-name()='title'])"),
            "Dose distributions of output.dpm and odd <&> \"name\".dpm");
  EXPECT_EQ(count(path, "histograms", "path"), "2");
  EXPECT_EQ(count(path, "cumulative", "path"), "2");
  EXPECT_EQ(count(path, "mean-doses", "line"), "2");
  EXPECT_EQ(count(path, "mean-reds", "line"), "3");
  EXPECT_EQ(count(path, "bands", "rect"), "2");  // none for the single realization
  EXPECT_EQ(count(path, "reds", "circle"), "11");
  for (const char* name : {"output.dpm", "odd <&> \"name\".dpm", "run.txt", "linear.txt",
                           "other.txt"})
    EXPECT_EQ(xpath(path, std::string("count(//*[@class='legend']/*[local-name()='text'][.='") +
                              name + "'])"),
              "1")
        << name;
  // The mixed units are said on the dose axis.
  EXPECT_EQ(xpath(path, "count(//*[local-name()='text'][contains(., '1 mJ/cm² = 10 J/m²')])"),
            "1");
}

TEST_F(DosePictureFile, SelfContainedWithGenericFonts) {
  const std::string svg = dosePictureSvg(batchPicture("b.dpm"));
  for (const char* outside : {"<script", "href", "url(", "@import", "<image", "<foreignObject"})
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
  EXPECT_NE(svg.find("font-family=\"sans-serif\""), std::string::npos);
  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
}

TEST_F(DosePictureFile, NamesOfAnyBytesStayValidXml) {
  DosePicture picture = batchPicture("ctl\x01\x1F bad\xC3(\xFF\xFE) ]]> &amp;");
  picture.runs[0].settings = std::string("nul\0and tab\tquote' <", 20);
  const std::string path = write(picture);
  EXPECT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
}

TEST_F(DosePictureFile, RendersInThePaletteWithMoreThanAHandfulOfColours) {
  const std::string path = write(batchPicture("b.dpm"));
  // At twice the size every line is at least two pixels wide, so its own
  // colour shows unblended somewhere.
  const std::set<uint32_t> colours = renderedColours(path, folder_.file("picture.png"), 2.0);
  EXPECT_GT(colours.size(), 16u);
  for (const uint32_t colour : {0x0072B2u, 0x56B4E9u, 0xE69F00u, 0xD55E00u, 0xCC79A7u})
    EXPECT_EQ(colours.count(colour), 1u) << std::hex << colour;
}

TEST_F(DosePictureFile, ALogarithmicAxisForDosesSpanningMoreThanAHundredfold) {
  DosePicture picture;
  picture.unit = joules;
  addFile(picture, "wide.dpm", 10.0f, 2000, 3);
  addFile(picture, "far.dpm", 4000.0f, 2000, 4);
  addRun(picture, "run.txt", 0, joules, {9.0f, 9.5f});
  const std::string path = write(picture);
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "count(//*[local-name()='text'][contains(., 'logarithmic scale')])"),
            "1");
}

TEST_F(DosePictureFile, NoCompletedRunStillGivesAValidPicture) {
  const std::string path = write(DosePicture{});
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "string(/*/*[local-name()='title'])"),
            "Dose distribution: no completed run");
}

}  // namespace
