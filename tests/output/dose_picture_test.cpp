#include "output/dose_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "output/svg_canvas.h"
#include "output/xml_text.h"

#include "dose/dose_distribution.h"
#include "dose/statistics.h"
#include "picture_checks.h"
#include "temporary_folder.h"

namespace {

constexpr DoseUnit millijoules = DoseUnit::MilliJoulePerSquareCentimetre;
constexpr DoseUnit joules = DoseUnit::JoulePerSquareMetre;

// A particle file of skewed doses (J/m^2) around `median`.
void addFile(DosePicture& picture, const std::string& name, float median, int particles,
             unsigned seed, float spread = 0.4f) {
  std::mt19937 random(seed);
  std::lognormal_distribution<float> dose(std::log(median), spread);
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
  // One realization has no spread to summarize, so the run takes its only RED as the mean and
  // leaves halfWidth at its default. That branch reads reds[0], so reds must hold at least one
  // value.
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
  // The linear run is in J/m^2, so its numbers are ten times larger: its mean of 131.88 is about
  // 13.2 mJ/cm^2, close to the 13.6 of run.txt.
  addRun(picture, "linear.txt", 0, joules, {131.0f, 133.5f, 129.9f, 134.2f, 130.8f});
  addRun(picture, "other.txt", 1, millijoules, {22.4f});
  return picture;
}

std::string count(const std::string& path, const std::string& group, const std::string& element) {
  // SVG elements live in a namespace, which a plain element name in XPath 1.0 does not match, so
  // the query goes by local-name(). It counts direct children of the group and returns the number
  // as text.
  return xpath(path, "count(//*[local-name()='g'][@class='" + group + "']/*[local-name()='" +
                         element + "'])");
}

class DosePictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    missing_ = missingPictureTool();
    // Skipping in SetUp also keeps the test body from running, so the tests below can rely on the
    // tools.
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed";
  }
  std::string write(const DosePicture& picture) {
    // The name is fixed, so a second write in the same test replaces the first picture.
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
  // Histograms, cumulative curves and mean doses go by particle file, so two of each; mean REDs go
  // by run, so three.
  EXPECT_EQ(count(path, "cumulative", "path"), "2");
  EXPECT_EQ(count(path, "mean-doses", "line"), "2");
  EXPECT_EQ(count(path, "mean-reds", "line"), "3");
  // A lane each, and a band for each but the single realization.
  EXPECT_EQ(count(path, "reds", "rect"), "5");
  // One circle for each realization: 5 + 5 + 1.
  EXPECT_EQ(count(path, "reds", "circle"), "11");
  // The parser has already undone the escapes, so the query compares with the raw name, and the
  // count of 1 also rules out a name listed twice.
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
  // Each of these would let the picture run a script or refer to something beyond its own text.
  for (const char* outside : {"<script", "href", "url(", "@import", "<image", "<foreignObject"})
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
  EXPECT_NE(svg.find("font-family=\"sans-serif\""), std::string::npos);
  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
}

TEST_F(DosePictureFile, NamesOfAnyBytesStayValidXml) {
  // The name mixes control characters that XML 1.0 forbids, bytes that are not valid UTF-8, the
  // ]]> that may not stand in text, and an entity that is already escaped.
  DosePicture picture = batchPicture("ctl\x01\x1F bad\xC3(\xFF\xFE) ]]> &amp;");
  // The length of 20 is needed because of the null byte; without it the string would end after
  // "nul".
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

// The widths the picture lays its texts out by hold the text as librsvg
// draws it in the machine's sans-serif, regular and bold, and are no wild
// overestimate: a text's ink, rendered at 100 px, lies within its width.
TEST_F(DosePictureFile, TextWidthsHoldTheRenderedText) {
  const char* const texts[] = {"mean dose 25.09 mJ/cm²",
                               "RED 13.30 ± 0.38 mJ/cm²",
                               "RED 184.64072 ± 0.00063 J/m²",
                               "R10",
                               "F2",
                               "ms2-validation_run.txt",
                               "WWW MMM mmm www",
                               "0123456789.,-+e",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                               "abcdefghijklmnopqrstuvwxyz",
                               "!\"#$%&'()*/:;<=>?@[\\]^_`{|}~",
                               "Fraction of particles per bin",
                               "18.46415"};
  constexpr double size = 100.0;
  for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
    for (const char* text : texts) {
      const double width = textWidth(text, size, weight);
      const std::string path = folder_.file("text.svg");
      writeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width + 40.0) +
                          "\" height=\"160\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>"
                          "<text x=\"20\" y=\"120\" font-family=\"sans-serif\" font-size=\"100\"" +
                          std::string(weight == FontWeight::Bold ? " font-weight=\"bold\"" : "") +
                          ">" + xmlText(text) + "</text></svg>");
      const RenderedPicture picture = renderedPicture(path, folder_.file("text.png"), 1.0);
      std::size_t first = picture.width;
      std::size_t last = 0;
      for (std::size_t row = 0; row < picture.height; ++row)
        for (std::size_t column = 0; column < picture.width; ++column)
          if (picture.pixels[row * picture.width + column] != 0xFFFFFFu) {
            first = std::min(first, column);
            last = std::max(last, column);
          }
      ASSERT_LT(first, picture.width) << text;
      const auto ink = static_cast<double>(last - first + 1);
      EXPECT_LE(ink, width) << text << (weight == FontWeight::Bold ? " (bold)" : "");
      EXPECT_GE(ink, 0.8 * width) << text << (weight == FontWeight::Bold ? " (bold)" : "");
    }
  }
}

TEST_F(DosePictureFile, ALogarithmicAxisForDosesSpanningMoreThanAHundredfold) {
  DosePicture picture;
  picture.unit = joules;
  // The two medians, 10 and 4000, are already 400-fold apart, so the axis must turn logarithmic
  // whatever the spread of the random doses.
  addFile(picture, "wide.dpm", 10.0f, 2000, 3);
  addFile(picture, "far.dpm", 4000.0f, 2000, 4);
  addRun(picture, "run.txt", 0, joules, {9.0f, 9.5f});
  const std::string path = write(picture);
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "count(//*[local-name()='text'][contains(., 'logarithmic scale')])"), "1");
}

TEST_F(DosePictureFile, NoCompletedRunStillGivesAValidPicture) {
  // A picture with no files and no runs: there is no range of doses to build the axes from, and no
  // name for the title.
  const std::string path = write(DosePicture{});
  ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
  EXPECT_EQ(xpath(path, "string(/*/*[local-name()='title'])"),
            "Dose distribution: no completed run");
}

// Whether the segment passes through the box's inside (a segment that only
// touches its edge, as a leader does its own label, does not).
bool crosses(const PictureSegment& line, const PictureBox& box) {
  // The box is shrunk by this much on every side, so a line along its edge or ending on it does
  // not count.
  constexpr double edge = 0.01;
  // The part of the segment still inside, as fractions of its length. Each side of the box narrows
  // it, and the segment crosses when something is left after all four.
  double from = 0.0;
  double to = 1.0;
  const double dx = line.x2 - line.x1;
  const double dy = line.y2 - line.y1;
  // For the left, right, top and bottom side in turn, a point at fraction t is inside when t * p
  // <= q. Take a line from (0,5) to (10,5) and a box from 2 to 4 across and 0 to 10 down: left
  // gives t >= 0.201, right gives t <= 0.399, so it crosses.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {line.x1 - (box.left + edge), (box.right - edge) - line.x1,
                      line.y1 - (box.top + edge), (box.bottom - edge) - line.y1};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so no fraction can be computed: it is wholly outside
    // when q is negative, and otherwise the side sets no limit. The check also avoids a division
    // by zero.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p means the segment enters across this side, which raises the start; a positive p
    // means it leaves, which lowers the end.
    if (p[k] < 0.0)
      from = std::max(from, t);
    else
      to = std::min(to, t);
    if (from > to) return false;
  }
  return true;
}

bool overlaps(const PictureBox& a, const PictureBox& b) {
  // Boxes must share more than this both across and down. With one ending at 10 and the next
  // starting at 10, the test 10.01 < 10 fails, so neighbours that touch are accepted.
  constexpr double edge = 0.01;
  return a.left + edge < b.right && b.left + edge < a.right && a.top + edge < b.bottom &&
         b.top + edge < a.bottom;
}

std::string describe(const PictureBox& box) {
  return "[" + px(box.left) + "," + px(box.top) + " to " + px(box.right) + "," + px(box.bottom) +
         "]";
}

// Two boxes at least `gap` apart, across or down.
bool apart(const PictureBox& a, const PictureBox& b, double gap) {
  constexpr double slack = 1e-9;
  return a.right + gap <= b.left + slack || b.right + gap <= a.left + slack ||
         a.bottom + gap <= b.top + slack || b.bottom + gap <= a.top + slack;
}

// `inner` within `outer`, at least `gap` from each of its edges.
bool inside(const PictureBox& inner, const PictureBox& outer, double gap) {
  constexpr double slack = 1e-9;
  return inner.left >= outer.left + gap - slack && inner.right <= outer.right - gap + slack &&
         inner.top >= outer.top + gap - slack && inner.bottom <= outer.bottom - gap + slack;
}

// What "touch" means here: texts closer than this (their letters' full
// height, in the wider of the faces a sans-serif is), a text closer than
// this to the edge of its label's box or to another's, and two boxes
// closer than twice this.
constexpr double clearance = 1.5;

// The boxes of the strip's labels, which hold texts, and the lanes' names,
// which are texts themselves.
bool isTextOfItsOwn(const PictureBox& label, const std::vector<PictureBox>& texts) {
  for (const PictureBox& text : texts)
    if (std::fabs(text.left - label.left) < 0.01 && std::fabs(text.right - label.right) < 0.01)
      return true;
  return false;
}

// A box, within the page, that covers no mark and crosses no line.
void expectClearOfTheData(const PictureBox& box, const DrawnPicture& drawn, const char* what) {
  const PictureLayout& layout = drawn.layout;
  EXPECT_GE(box.left, 0.0) << what << " " << describe(box);
  EXPECT_LE(box.right, drawn.width) << what << " " << describe(box);
  for (const PictureBox& mark : layout.marks)
    EXPECT_FALSE(overlaps(box, mark))
        << what << " " << describe(box) << " over mark " << describe(mark);
  for (const PictureSegment& line : layout.lines)
    EXPECT_FALSE(crosses(line, box))
        << what << " " << describe(box) << " over the line from " << px(line.x1) << ","
        << px(line.y1) << " to " << px(line.x2) << "," << px(line.y2);
}

// The parts of a picture one below the other from its top, each one
// document as wide as the picture and no taller than a sheet holds, and
// every text, label, mark and line within one of them, clear of its edges:
// none is cut where a sheet ends.
void expectWholeParts(const DrawnPicture& drawn) {
  ASSERT_FALSE(drawn.parts.empty());
  double top = 0.0;
  std::size_t documents = 0;
  for (std::size_t at = drawn.svg.find("<svg "); at != std::string::npos;
       at = drawn.svg.find("<svg ", at + 1))
    ++documents;
  EXPECT_EQ(documents, drawn.parts.size());
  for (const DrawnPart& part : drawn.parts) {
    EXPECT_EQ(part.box.top, top);
    EXPECT_EQ(part.box.left, 0.0);
    EXPECT_EQ(part.box.right, drawn.width);
    EXPECT_GT(part.box.bottom, part.box.top);
    if (drawn.parts.size() > 1) {
      EXPECT_LE(part.box.bottom - part.box.top, mostSheetPartHeight);
    }
    EXPECT_NE(drawn.svg.find(part.svg), std::string::npos);
    top = part.box.bottom;
  }
  const auto withinAPart = [&](const PictureBox& box, double gap) {
    for (const DrawnPart& part : drawn.parts)
      if (box.top >= part.box.top + gap && box.bottom <= part.box.bottom - gap) return true;
    return false;
  };
  for (const auto* boxes : {&drawn.layout.texts, &drawn.layout.labels, &drawn.layout.marks})
    for (const PictureBox& box : *boxes)
      EXPECT_TRUE(withinAPart(box, clearance)) << describe(box) << " across the end of a part";
  for (const PictureSegment& line : drawn.layout.lines)
    EXPECT_TRUE(withinAPart(
        {line.x1, std::min(line.y1, line.y2), line.x2, std::max(line.y1, line.y2)}, 0.0))
        << "the line from " << px(line.x1) << "," << px(line.y1) << " to " << px(line.x2) << ","
        << px(line.y2) << " across the end of a part";
}

// Every label box against every drawn mark, line and other label, and
// against what the document draws: each box is a rect of the SVG. Every
// text against every other, against the labels' boxes, the marks and the
// lines, and the page's sides: none touches another, and none is cut
// where a part ends.
void expectNoLabelCoversData(const DrawnPicture& drawn) {
  expectWholeParts(drawn);
  const PictureLayout& layout = drawn.layout;
  ASSERT_FALSE(layout.marks.empty());
  ASSERT_FALSE(layout.lines.empty());
  ASSERT_FALSE(layout.texts.empty());
  std::vector<PictureBox> frames;
  for (const PictureBox& label : layout.labels)
    if (!isTextOfItsOwn(label, layout.texts)) frames.push_back(label);
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const PictureBox& label = layout.labels[i];
    expectClearOfTheData(label, drawn, "label");
    for (std::size_t k = i + 1; k < layout.labels.size(); ++k)
      EXPECT_TRUE(apart(label, layout.labels[k], 2.0 * clearance))
          << "labels " << describe(label) << " and " << describe(layout.labels[k]);
  }
  for (std::size_t i = 0; i < layout.texts.size(); ++i) {
    const PictureBox& text = layout.texts[i];
    expectClearOfTheData(text, drawn, "text");
    for (std::size_t k = i + 1; k < layout.texts.size(); ++k)
      EXPECT_TRUE(apart(text, layout.texts[k], clearance))
          << "texts " << describe(text) << " and " << describe(layout.texts[k]);
    for (const PictureBox& frame : frames)
      EXPECT_TRUE(inside(text, frame, clearance) || apart(text, frame, clearance))
          << "text " << describe(text) << " on the edge of " << describe(frame);
  }
}

// Lines of the strip's labels: the boxes whose rects the SVG draws.
std::size_t drawnLabelBoxes(const DrawnPicture& drawn) {
  std::size_t found = 0;
  // The search is for literal text, so it depends on px() giving the same digits as the drawing
  // code and on the order of the attributes in the rect.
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
    // Every third run, from j = 2 on, uses the linear model. Its REDs are multiplied by ten below
    // because 1 mJ/cm^2 is 10 J/m^2, so its line falls among the others.
    const bool linear = j % 3 == 2;
    std::vector<float> reds;
    for (int r = 0; r < realizations; ++r) {
      // The centres are 0.05 apart while single REDs scatter by 0.4, so the runs overlap heavily.
      const float red = 13.0f + 0.05f * static_cast<float>(j) + spread(random);
      reds.push_back(linear ? red * 10.0f : red);
    }
    // The names count down from run100.txt, so their order differs from the order of adding. With
    // two files the runs alternate between them.
    addRun(picture, "run" + std::to_string(100 - j) + ".txt", static_cast<std::size_t>(j % files),
           linear ? joules : millijoules, reds);
  }
  return picture;
}

// The geometry of the picture as a screen shows it (and --plot writes it)
// and as the report page prints it on a sheet, narrower, in parts.
class DosePictureLayout : public ::testing::TestWithParam<PictureMedium> {
 protected:
  static DrawnPicture draw(const DosePicture& picture) {
    return drawDosePicture(picture, GetParam());
  }
  static bool onScreen() { return GetParam() == PictureMedium::Screen; }
};

struct CrowdShown {
  std::size_t stripLabels;  // boxes in the strip; 0 when the legend carries them
  std::size_t laneNames;    // 0 where the lanes are too narrow for their tags
};

struct CrowdRow {
  int runs;
  int realizations;
  int files;
  CrowdShown screen;
  CrowdShown sheet;
};

TEST_P(DosePictureLayout, NoLabelCoversABarALineOrAnotherLabel) {
  const CrowdRow rows[] = {
      {1, 5, 1, {2, 1}, {2, 1}},   {3, 5, 1, {4, 3}, {4, 3}},     {3, 12, 2, {5, 3}, {5, 3}},
      {8, 5, 2, {10, 8}, {10, 8}}, {20, 5, 1, {21, 20}, {0, 0}},  {20, 30, 2, {22, 20}, {0, 0}},
      {30, 5, 2, {0, 0}, {0, 0}},  {3, 17588, 1, {4, 3}, {4, 3}}, {8, 17588, 2, {10, 8}, {10, 8}}};
  for (const CrowdRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.runs) + " runs of " + std::to_string(row.realizations) +
                 " on " + std::to_string(row.files) + " files");
    const DrawnPicture drawn = draw(crowdedPicture(row.runs, row.realizations, row.files));
    expectNoLabelCoversData(drawn);
    // The strip's labels and the lanes' names.
    const CrowdShown& shown = onScreen() ? row.screen : row.sheet;
    EXPECT_EQ(drawn.layout.labels.size(), shown.stripLabels + shown.laneNames);
    EXPECT_EQ(drawnLabelBoxes(drawn), shown.stripLabels);
    EXPECT_EQ(drawn.svg.find(">Lanes in the legend&apos;s order. In each: ") != std::string::npos,
              shown.laneNames == 0);
  }
}

// Both models on two files, as a real batch has them: the lines crowd
// around the files' mean doses, so the strip shows tags, which keep clear
// of each other and hold their texts clear of their edges.
TEST_P(DosePictureLayout, TheTagsOfAMixedModelBatchTouchNothing) {
  DosePicture picture;
  picture.unit = millijoules;
  addFile(picture, "output.dpm", 210.0f, 1498, 11);
  addFile(picture, "steady_outlet.dpm", 310.0f, 1500, 12, 0.1f);
  addRun(picture, "ms2.txt", 0, millijoules, {13.92f, 13.93f, 13.67f, 13.33f, 13.18f});
  addRun(picture, "qbeta.txt", 0, joules, {113.1f, 112.0f, 113.5f, 112.2f, 109.9f});
  addRun(picture, "steady-ms2.txt", 1, millijoules,
         {29.4f, 28.9f, 29.3f, 30.3f, 29.3f, 29.6f, 29.1f});
  addRun(picture, "steady-t1.txt", 1, joules,
         {243.0f, 238.0f, 250.0f, 264.0f, 250.0f, 255.0f, 247.0f});
  const DrawnPicture drawn = draw(picture);
  expectNoLabelCoversData(drawn);
  EXPECT_EQ(drawnLabelBoxes(drawn), 6u);
  for (const char* tag : {">R1</text>", ">R4</text>", ">F1</text>", ">F2</text>"})
    EXPECT_NE(drawn.svg.find(tag), std::string::npos) << tag;
}

// The texts of a group, by default the legend, in order, in all the parts
// it is in.
std::vector<std::string> groupTexts(const std::string& svg, const std::string& group = "legend") {
  const std::string open = "<g class=\"" + group + "\">";
  std::vector<std::string> texts;
  for (std::size_t begin = svg.find(open); begin != std::string::npos;
       begin = svg.find(open, begin + 1)) {
    const std::size_t end = svg.find("</g>", begin);
    for (std::size_t at = svg.find("<text", begin); at < end; at = svg.find("<text", at + 1)) {
      const std::size_t from = svg.find('>', at) + 1;
      texts.push_back(svg.substr(from, svg.find("</text>", from) - from));
    }
  }
  return texts;
}

// A name wider than the legend goes on under itself, whole: its lines,
// joined, are the name, and no line is cut short with "…".
TEST_P(DosePictureLayout, ANameWiderThanTheLegendWrapsAndIsNeverCut) {
  const std::string file =
      "/data/studies/reactor 3, validation/second campaign, 2024/"
      "outlet-plane_sample_after_the_lamps_run-0042.dpm";
  const std::string settings = "ms2-validation-run-with-the-highest-flow-rate-and-lowest-UVT.txt";
  const std::string unbroken(90, 'x');  // no place to break: between any two characters
  DosePicture picture;
  picture.unit = millijoules;
  addFile(picture, file, 150.0f, 1500, 13);
  addFile(picture, unbroken + ".dpm", 200.0f, 900, 14);
  addRun(picture, settings, 0, millijoules, {13.9f, 13.9f, 13.7f, 13.3f, 13.2f});
  addRun(picture, "t1.txt", 1, millijoules, {7.4f, 7.2f, 7.6f});
  for (const bool tagged : {false, true}) {
    if (tagged)
      for (int j = 0; j < 8; ++j)
        addRun(picture, "more" + std::to_string(j) + ".txt", 0, millijoules, {13.0f, 13.1f});
    SCOPED_TRACE(tagged ? "tags in the strip" : "full labels");
    const DrawnPicture drawn = draw(picture);
    expectNoLabelCoversData(drawn);
    std::string joined;
    std::size_t lines = 0;
    for (const std::string& text : groupTexts(drawn.svg)) {
      EXPECT_EQ(text.find("…"), std::string::npos) << text;
      joined += text;
      ++lines;
    }
    for (const std::string& name : {file, settings, unbroken + ".dpm"}) {
      EXPECT_NE(joined.find(xmlText(name)), std::string::npos) << name;
      // The particle file's name again, whole, under each of its runs.
      EXPECT_NE(joined.find("particle file " + xmlText(file)), std::string::npos);
    }
    EXPECT_EQ(drawn.svg.find(">" + xmlText(file) + "</text>"), std::string::npos)
        << "the name should not fit on one line";
  }
}

// Doses and REDs within a few units in the last place of a single: the
// ticks need seven or eight digits, and the panels stand further right
// so that their labels keep clear of the upright axis titles.
TEST_P(DosePictureLayout, TickLabelsOfANarrowSpreadKeepClearOfTheAxisTitles) {
  DosePicture picture;
  picture.unit = millijoules;
  addFile(picture, "narrow.dpm", 184.64f, 1000, 15, 0.00001f);
  addRun(picture, "n1.txt", 0, millijoules, {18.4640f, 18.46405f, 18.4641f, 18.46415f, 18.4642f});
  addRun(picture, "n2.txt", 0, joules, {184.6402f, 184.6404f, 184.6406f, 184.6408f, 184.641f});
  const DrawnPicture drawn = draw(picture);
  expectNoLabelCoversData(drawn);
  EXPECT_NE(drawn.svg.find(">18.46415</text>"), std::string::npos);
}

TEST(DosePictureLabels, FullLabelsWhileTheyFitThenTagsThenTheLegendAlone) {
  const std::string three = dosePictureSvg(crowdedPicture(3, 5, 1));
  EXPECT_NE(three.find(">run100.txt</text>"), std::string::npos);
  EXPECT_EQ(three.find(">R1</text>"), std::string::npos);
  const std::string eight = dosePictureSvg(crowdedPicture(8, 5, 2));
  // The tag in the strip and before the name in the legend.
  EXPECT_NE(eight.find(">R8</text>"), std::string::npos);
  EXPECT_NE(eight.find(">F2</text>"), std::string::npos);
  const std::string many = dosePictureSvg(crowdedPicture(30, 5, 2));
  EXPECT_NE(many.find("the legend gives each line"), std::string::npos);
}

TEST_P(DosePictureLayout, ManyRealizationsAreABoxWithWhiskersAndThePanelSaysSo) {
  const DrawnPicture boxed = draw(crowdedPicture(2, 201, 1));
  expectNoLabelCoversData(boxed);
  EXPECT_EQ(boxed.svg.find("<circle", boxed.svg.find("class=\"reds\"")),
            boxed.svg.find("<circle", boxed.svg.find("class=\"legend\"")));
  EXPECT_NE(boxed.svg.find("Runs of more than 200 realizations: a box"), std::string::npos);
  const DrawnPicture marked = draw(crowdedPicture(2, 200, 1));
  EXPECT_EQ(marked.svg.find("Runs of more than 200"), std::string::npos);
}

std::string firstMarkColour(const DosePicture& picture, std::size_t lane) {
  const std::string svg = dosePictureSvg(picture);
  std::size_t at = svg.find("class=\"reds\"");
  // Goes to circle number lane * 5 + 1, so each run must have exactly five realizations drawn as
  // circles. For lane 1 that is the sixth circle, the first of the second run.
  for (std::size_t k = 0; k <= lane * 5; ++k) at = svg.find("<circle", at + 1);
  // The 6 steps over fill=" and the 7 characters taken after it are a colour written as # and six
  // hex digits.
  const std::size_t fill = svg.find("fill=\"", at) + 6;
  return svg.substr(fill, 7);
}

TEST(DosePictureLabels, ARunKeepsItsColourHoweverTheBatchIsOrdered) {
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

TEST_P(DosePictureLayout, ThePrecisionPanelBelowTheLanesCoversNoLabel) {
  for (const int runs : {1, 3, 8}) {
    SCOPED_TRACE(runs);
    DosePicture picture = crowdedPicture(runs, 5, 2);
    const DrawnPicture without = draw(picture);
    for (int j = 0; j < runs; ++j)
      picture.runs[static_cast<std::size_t>(j)].convergence =
          seriesOf(2.5 + 0.3 * j, 3000.0 * std::pow(2.5 + 0.3 * j, 2.0));
    // One without its series draws none.
    if (runs == 3) picture.runs[1].convergence.reset();
    const DrawnPicture drawn = draw(picture);
    expectNoLabelCoversData(drawn);
    const std::size_t sentences = runs == 3 ? 2 : static_cast<std::size_t>(runs);
    std::string joined;
    for (const std::string& text : groupTexts(drawn.svg, "particles-needed")) joined += text;
    std::size_t found = 0;
    const std::string said = " particles per realization for ±1%";
    for (std::size_t at = joined.find(said); at != std::string::npos;
         at = joined.find(said, at + 1))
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

// The report page prints the sheet's picture across the narrower of A4 and
// Letter between its margins of 11 mm, 532.9 pt: there its smallest text
// must come to 9 pt. Each part stands alone as a document, the first with
// the title.
TEST_F(DosePictureFile, OnASheetEveryPartIsADocumentAndEveryTextPrintsAtNinePoints) {
  DosePicture picture = crowdedPicture(20, 5, 2);
  picture.runs[0].convergence = seriesOf(2.5, 18750.0);
  const DrawnPicture drawn = drawDosePicture(picture, PictureMedium::Sheet);
  EXPECT_EQ(drawn.width, sheetPictureWidth);
  ASSERT_GE(drawn.parts.size(), 4u);  // the panels, the precision, the legend in two or more
  constexpr double printedWidth = (210.0 - 2.0 * 11.0) / 25.4 * 72.0;
  double smallest = 1000.0;
  for (std::size_t at = drawn.svg.find(" font-size=\""); at != std::string::npos;
       at = drawn.svg.find(" font-size=\"", at + 1))
    smallest = std::min(smallest, std::stod(drawn.svg.substr(at + 12)));
  EXPECT_GE(smallest * printedWidth / drawn.width, 9.0) << smallest << " px";
  for (std::size_t k = 0; k < drawn.parts.size(); ++k) {
    SCOPED_TRACE(k);
    const std::string path = folder_.file("part.svg");
    writeFile(path, drawn.parts[k].svg);
    ASSERT_EQ(runCommand("xmllint --noout '" + path + "'").status, 0);
    EXPECT_EQ(xpath(path, "count(/*/*[local-name()='title'])"), k == 0 ? "1" : "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Media, DosePictureLayout,
                         ::testing::Values(PictureMedium::Screen, PictureMedium::Sheet),
                         [](const ::testing::TestParamInfo<PictureMedium>& info) {
                           return info.param == PictureMedium::Screen ? "Screen" : "Sheet";
                         });

}  // namespace
