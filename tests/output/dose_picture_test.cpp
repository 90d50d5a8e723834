#include "output/dose_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "output/svg_canvas.h"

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
  // A lane each, and a band for each but the single realization.
  EXPECT_EQ(count(path, "reds", "rect"), "5");
  EXPECT_EQ(count(path, "reds", "circle"), "11");
  for (const char* name :
       {"output.dpm", "odd <&> \"name\".dpm", "run.txt", "linear.txt", "other.txt"})
    EXPECT_EQ(xpath(path, std::string("count(//*[@class='legend']/*[local-name()='text'][.='") +
                              name + "'])"),
              "1")
        << name;
  // The mixed units are said on the dose axis.
  EXPECT_EQ(xpath(path, "count(//*[local-name()='text'][contains(., '1 mJ/cm² = 10 J/m²')])"), "1");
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
  // The runs sorted by name: linear.txt, other.txt, run.txt.
  for (const uint32_t colour : {0x0072B2u, 0x009E73u, 0xD55E00u, 0x000000u, 0xE69F00u})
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
  EXPECT_EQ(xpath(path, "count(//*[local-name()='text'][contains(., 'logarithmic scale')])"), "1");
}

TEST_F(DosePictureFile, NoCompletedRunStillGivesAValidPicture) {
  const std::string path = write(DosePicture{});
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "string(/*/*[local-name()='title'])"),
            "Dose distribution: no completed run");
}

// Whether the segment passes through the box's inside (a segment that only
// touches its edge, as a leader does its own label, does not).
bool crosses(const PictureSegment& line, const PictureBox& box) {
  constexpr double edge = 0.01;
  double from = 0.0;
  double to = 1.0;
  const double dx = line.x2 - line.x1;
  const double dy = line.y2 - line.y1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {line.x1 - (box.left + edge), (box.right - edge) - line.x1,
                      line.y1 - (box.top + edge), (box.bottom - edge) - line.y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0)
      from = std::max(from, t);
    else
      to = std::min(to, t);
    if (from > to) return false;
  }
  return true;
}

bool overlaps(const PictureBox& a, const PictureBox& b) {
  constexpr double edge = 0.01;
  return a.left + edge < b.right && b.left + edge < a.right && a.top + edge < b.bottom &&
         b.top + edge < a.bottom;
}

std::string describe(const PictureBox& box) {
  return "[" + px(box.left) + "," + px(box.top) + " to " + px(box.right) + "," + px(box.bottom) +
         "]";
}

// Every label box against every drawn mark, line and other label, and
// against what the document draws: each box is a rect of the SVG.
void expectNoLabelCoversData(const DrawnPicture& drawn) {
  const PictureLayout& layout = drawn.layout;
  ASSERT_FALSE(layout.labels.empty());
  ASSERT_FALSE(layout.marks.empty());
  ASSERT_FALSE(layout.lines.empty());
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const PictureBox& label = layout.labels[i];
    EXPECT_GE(label.left, 0.0);
    EXPECT_LE(label.right, 1100.0);
    for (std::size_t k = i + 1; k < layout.labels.size(); ++k)
      EXPECT_FALSE(overlaps(label, layout.labels[k]))
          << "labels " << describe(label) << " and " << describe(layout.labels[k]);
    for (const PictureBox& mark : layout.marks)
      EXPECT_FALSE(overlaps(label, mark))
          << "label " << describe(label) << " over mark " << describe(mark);
    for (const PictureSegment& line : layout.lines)
      EXPECT_FALSE(crosses(line, label))
          << "label " << describe(label) << " over the line from " << px(line.x1) << ","
          << px(line.y1) << " to " << px(line.x2) << "," << px(line.y2);
  }
}

// Lines of the strip's labels: the boxes whose rects the SVG draws.
std::size_t drawnLabelBoxes(const DrawnPicture& drawn) {
  std::size_t found = 0;
  for (const PictureBox& box : drawn.layout.labels)
    if (drawn.svg.find("<rect x=\"" + px(box.left) + "\" y=\"" + px(box.top) + "\" width=\"" +
                       px(box.right - box.left) + "\" height=\"" + px(box.bottom - box.top) +
                       "\"") != std::string::npos)
      ++found;
  return found;
}

// runs runs of `realizations` each, on one or two particle files, in both
// models, their REDs close together so that their lines crowd.
DosePicture crowdedPicture(int runs, int realizations, int files) {
  DosePicture picture;
  picture.unit = millijoules;
  addFile(picture, "output.dpm", 150.0f, 3000, 7);
  if (files > 1) addFile(picture, "narrow.dpm", 200.0f, 800, 8);
  std::mt19937 random(9);
  std::normal_distribution<float> spread(0.0f, 0.4f);
  for (int j = 0; j < runs; ++j) {
    const bool linear = j % 3 == 2;
    std::vector<float> reds;
    for (int r = 0; r < realizations; ++r) {
      const float red = 13.0f + 0.05f * static_cast<float>(j) + spread(random);
      reds.push_back(linear ? red * 10.0f : red);
    }
    addRun(picture, "run" + std::to_string(100 - j) + ".txt", static_cast<std::size_t>(j % files),
           linear ? joules : millijoules, reds);
  }
  return picture;
}

struct CrowdRow {
  int runs;
  int realizations;
  int files;
  std::size_t stripLabels;  // boxes in the strip; 0 when the legend carries them
};

TEST(DosePictureLayout, NoLabelCoversABarALineOrAnotherLabel) {
  const CrowdRow rows[] = {{1, 5, 1, 2},   {3, 5, 1, 4},   {3, 12, 2, 5},    {8, 5, 2, 10},
                           {20, 5, 1, 21}, {20, 30, 2, 0}, {3, 17588, 1, 4}, {8, 17588, 2, 10}};
  for (const CrowdRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.runs) + " runs of " + std::to_string(row.realizations) +
                 " on " + std::to_string(row.files) + " files");
    const DrawnPicture drawn =
        drawDosePicture(crowdedPicture(row.runs, row.realizations, row.files));
    expectNoLabelCoversData(drawn);
    // The strip's labels and one name under each lane.
    EXPECT_EQ(drawn.layout.labels.size(), row.stripLabels + static_cast<std::size_t>(row.runs));
    EXPECT_EQ(drawnLabelBoxes(drawn), row.stripLabels);
  }
}

TEST(DosePictureLayout, FullLabelsWhileTheyFitThenTagsThenTheLegendAlone) {
  const std::string three = dosePictureSvg(crowdedPicture(3, 5, 1));
  EXPECT_NE(three.find(">run100.txt</text>"), std::string::npos);
  EXPECT_EQ(three.find(">R1</text>"), std::string::npos);
  const std::string eight = dosePictureSvg(crowdedPicture(8, 5, 2));
  // The tag in the strip and before the name in the legend.
  EXPECT_NE(eight.find(">R8</text>"), std::string::npos);
  EXPECT_NE(eight.find(">F2</text>"), std::string::npos);
  const std::string many = dosePictureSvg(crowdedPicture(20, 30, 2));
  EXPECT_NE(many.find("the legend gives each line"), std::string::npos);
}

TEST(DosePictureLayout, ManyRealizationsAreABoxWithWhiskersAndThePanelSaysSo) {
  const DrawnPicture boxed = drawDosePicture(crowdedPicture(2, 201, 1));
  EXPECT_EQ(boxed.svg.find("<circle", boxed.svg.find("class=\"reds\"")),
            boxed.svg.find("<circle", boxed.svg.find("class=\"legend\"")));
  EXPECT_NE(boxed.svg.find("Runs of more than 200 realizations: a box"), std::string::npos);
  const DrawnPicture marked = drawDosePicture(crowdedPicture(2, 200, 1));
  EXPECT_EQ(marked.svg.find("Runs of more than 200"), std::string::npos);
}

std::string firstMarkColour(const DosePicture& picture, std::size_t lane) {
  const std::string svg = dosePictureSvg(picture);
  std::size_t at = svg.find("class=\"reds\"");
  for (std::size_t k = 0; k <= lane * 5; ++k) at = svg.find("<circle", at + 1);
  const std::size_t fill = svg.find("fill=\"", at) + 6;
  return svg.substr(fill, 7);
}

TEST(DosePictureLayout, ARunKeepsItsColourHoweverTheBatchIsOrdered) {
  DosePicture inOrder = crowdedPicture(0, 5, 1);
  DosePicture reordered = inOrder;
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    addRun(inOrder, name, 0, millijoules, {13.0f, 13.1f, 13.2f, 13.3f, 13.4f});
  for (const char* name : {"c.txt", "a.txt", "b.txt"})
    addRun(reordered, name, 0, millijoules, {13.0f, 13.1f, 13.2f, 13.3f, 13.4f});
  EXPECT_EQ(firstMarkColour(inOrder, 0), firstMarkColour(reordered, 1));  // a.txt
  EXPECT_EQ(firstMarkColour(inOrder, 1), firstMarkColour(reordered, 2));  // b.txt
  EXPECT_EQ(firstMarkColour(inOrder, 2), firstMarkColour(reordered, 0));  // c.txt
  EXPECT_NE(firstMarkColour(inOrder, 0), firstMarkColour(inOrder, 1));
}

// A series halving from 3000 particles, its half-widths rising as the law
// says, with the delta method's a little below.
PictureConvergence seriesOf(double halfWidthAt3000, double needed) {
  PictureConvergence series;
  for (double n = 3000.0; n >= 50.0; n = std::ceil(n / 2.0)) {
    series.particles.push_back(n);
    series.halfWidths.push_back(halfWidthAt3000 * std::sqrt(3000.0 / n));
    series.deltaHalfWidths.push_back(0.7 * halfWidthAt3000 * std::sqrt(3000.0 / n));
  }
  series.precision = 1.0;
  series.needed = needed;
  series.neededByDelta = std::ceil(needed * 0.49);
  return series;
}

TEST(DosePictureLayout, ThePrecisionPanelBelowTheLanesCoversNoLabel) {
  for (const int runs : {1, 3, 8}) {
    SCOPED_TRACE(runs);
    DosePicture picture = crowdedPicture(runs, 5, 2);
    const DrawnPicture without = drawDosePicture(picture);
    for (int j = 0; j < runs; ++j)
      picture.runs[static_cast<std::size_t>(j)].convergence =
          seriesOf(2.5 + 0.3 * j, 3000.0 * std::pow(2.5 + 0.3 * j, 2.0));
    // One without its series draws none.
    if (runs == 3) picture.runs[1].convergence.reset();
    const DrawnPicture drawn = drawDosePicture(picture);
    expectNoLabelCoversData(drawn);
    const std::size_t sentences = runs == 3 ? 2 : static_cast<std::size_t>(runs);
    std::size_t found = 0;
    const std::string said = " particles per realization for ±1%";
    for (std::size_t at = drawn.svg.find(said); at != std::string::npos;
         at = drawn.svg.find(said, at + 1))
      ++found;
    EXPECT_EQ(found, sentences);
    EXPECT_EQ(without.svg.find("particles-needed"), std::string::npos);
  }
}

TEST_F(DosePictureFile, ThePrecisionPanelIsValidXmlWithAPointForEverySize) {
  DosePicture picture = batchPicture("b.dpm");
  picture.runs[0].convergence = seriesOf(2.5, 18750.0);
  const std::string path = write(picture);
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  // 3000 to 47 in seven halvings: 6 sizes of at least 50, a circle each.
  EXPECT_EQ(count(path, "convergence", "circle"), "6");
  EXPECT_EQ(count(path, "convergence", "rect"), "6");
  EXPECT_EQ(xpath(path, "string(//*[@class='particles-needed']/*[local-name()='text'])"),
            "R1 run.txt: about 19,000 particles per realization for ±1% (by the delta method: "
            "about 9,200)");
  const double height = std::stod(xpath(path, "string(/*/@height)"));
  EXPECT_GT(height, 1100.0);
}

TEST(QuotedFigures, TheHalfWidthToTwoSignificantDigitsAndTheMeanToTheSamePlace) {
  struct Row {
    double mean;
    double half;
    const char* quotedMean;
    const char* quotedHalf;
  };
  const Row rows[] = {
      {13.303694, 0.38241664, "13.30", "0.38"}, {7.4344516, 0.31115636, "7.43", "0.31"},
      {112.55042, 2.0264733, "112.6", "2.0"},   {13.3, 0.0996, "13.30", "0.10"},
      {1234.5, 256.7, "1230", "260"},           {0.000123456, 0.00000123, "0.0001235", "0.0000012"},
      {-0.001, 0.38, "0.00", "0.38"},           {99.99, 9.96, "100", "10"},
  };
  for (const Row& row : rows) {
    const QuotedFigures figures = quotedFigures(row.mean, row.half);
    EXPECT_EQ(figures.mean, row.quotedMean) << row.mean << " " << row.half;
    EXPECT_EQ(figures.half, row.quotedHalf) << row.mean << " " << row.half;
  }
}

}  // namespace
