// The picture of a batch as the program writes it: an SVG document that
// parses as XML, names the particle files in its title, draws a histogram
// per particle file and a mean line per completed run, and renders in its
// colours; and the file itself, written once after the last run and never
// over a file the batch must keep.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "picture_checks.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// Runs batches with --plot and examines the picture from two sides. The PictureOfABatch tests
// query the SVG through xmllint, xpath() and a rendering, and their fixture skips them where a
// tool is missing. The PictureFile tests compare only bytes, diagnostics and exit statuses, so
// they need none of those tools. In the refusal tests a missing red.txt, or an unchanged file, is
// the evidence that nothing ran or was overwritten.
std::string count(const std::string& path, const std::string& group, const std::string& element) {
  // SVG elements live in a namespace, which a plain name in XPath 1.0 would not match, hence
  // local-name(). Only direct children of the group count, its class must equal the name exactly,
  // and the number comes back as text.
  return xpath(path, "count(//*[local-name()='g'][@class='" + group + "']/*[local-name()='" +
                         element + "'])");
}

std::string legendHas(const std::string& path, const std::string& text) {
  // The whole text of the entry must match, not a part of it. The text is placed between single
  // quotes, so it must not contain one.
  return xpath(path, "count(//*[@class='legend']/*[local-name()='text'][.='" + text + "'])");
}

class PictureOfABatch : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = missingPictureTool();
    // A skip in SetUp keeps the test body from running at all, so the bodies may use the tools
    // without checking again.
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  }
};

TEST_F(PictureOfABatch, TheReadmeExampleParsesNamesItsFileAndDrawsEveryRun) {
  TemporaryFolder folder;
  copyExamples(folder);
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--plot", "doses.svg", "ms2.txt", "t1uv.txt", "qbeta.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = folder.file("doses.svg");
  // An assertion rather than an expectation, because the queries below mean nothing on a document
  // that does not parse.
  ASSERT_EQ(runCommand("xmllint --noout '" + svg + "'").status, 0);
  // The path takes only a title directly under the root, which is the document's own, not one
  // nested in a shape or group.
  EXPECT_EQ(xpath(svg, "string(/*/*[local-name()='title'])"), "Dose distribution of output.dpm");
  // All three runs read output.dpm, so they share one histogram, while each has its own mean line.
  EXPECT_EQ(count(svg, "histograms", "path"), "1");
  EXPECT_EQ(count(svg, "mean-reds", "line"), "3");
  EXPECT_EQ(count(svg, "reds", "rect"), "6");  // three lanes, three bands
  EXPECT_EQ(count(svg, "reds", "circle"), "15");
  for (const char* name : {"output.dpm", "ms2.txt", "t1uv.txt", "qbeta.txt"})
    EXPECT_EQ(legendHas(svg, name), "1") << name;
  // qbeta gives its RED in J/m^2, drawn converted on the first run's axis.
  EXPECT_EQ(xpath(svg, "count(//*[local-name()='text'][contains(., '1 mJ/cm² = 10 J/m²')])"), "1");
  const std::set<uint32_t> colours = renderedColours(svg, folder.file("doses.png"), 2.0);
  EXPECT_GT(colours.size(), 16u);
  // ms2.txt, qbeta.txt, t1uv.txt in the order of their names.
  for (const uint32_t colour : {0x0072B2u, 0xD55E00u, 0x000000u, 0xE69F00u})
    EXPECT_EQ(colours.count(colour), 1u) << std::hex << colour;
}

TEST_F(PictureOfABatch, RunsOnOneParticleFileShareAHistogramAndAnotherFileGetsItsOwn) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), uniformRealizations({{20, "100"}, {20, "160"}}));
  writeFile(folder.file("second.dpm"), uniformRealizations({{10, "400"}, {10, "800"}}));
  Settings first;
  writeFile(folder.file("a.txt"), settingsFile(first));
  // The settings of a.txt are already written, so the same object can be altered for b.txt. It
  // keeps the particle file and gets its own report, so the two runs do not write over each other.
  first.reportFile = "b_report.txt";
  first.modelCode = "1";
  first.coefficientA = "18.5";
  first.coefficientB = "2.0";
  writeFile(folder.file("b.txt"), settingsFile(first));
  Settings second;
  second.particleFile = "second.dpm";
  second.reportFile = "c_report.txt";
  writeFile(folder.file("c.txt"), settingsFile(second));
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--plot", "p.svg", "a.txt", "b.txt", "c.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = folder.file("p.svg");
  ASSERT_EQ(runCommand("xmllint --noout '" + svg + "'").status, 0);
  EXPECT_EQ(xpath(svg, "string(/*/*[local-name()='title'])"),
            "Dose distributions of output.dpm and second.dpm");
  EXPECT_EQ(count(svg, "histograms", "path"), "2");
  // Histograms and mean doses follow the particle files, of which there are two; mean REDs follow
  // the runs, of which there are three.
  EXPECT_EQ(count(svg, "mean-doses", "line"), "2");
  EXPECT_EQ(count(svg, "mean-reds", "line"), "3");
  for (const char* name : {"output.dpm", "second.dpm", "a.txt", "b.txt", "c.txt"})
    EXPECT_EQ(legendHas(svg, name), "1") << name;
}

TEST_F(PictureOfABatch, WithoutACompletedRunSaysSo) {
  TemporaryFolder folder;
  Settings missing;
  missing.particleFile = "missing.dpm";
  writeFile(folder.file("missing.txt"), settingsFile(missing));
  const RunResult run = runUvredWith(folder.path, {"-q", "--plot", "p.svg", "missing.txt"});
  // The failed run decides the exit status, yet the picture is still written and must be a valid
  // document.
  EXPECT_EQ(run.status, 2);
  const std::string svg = folder.file("p.svg");
  ASSERT_EQ(runCommand("xmllint --noout '" + svg + "'").status, 0);
  EXPECT_EQ(xpath(svg, "string(/*/*[local-name()='title'])"),
            "Dose distribution: no completed run");
}

TEST(PictureFile, GoesToStandardOutputWithoutTheLinesPerRun) {
  GoodRunFolder folder;
  const RunResult run = runUvredWith(folder.path, {"--plot", "-", "good.txt"});
  // The XML declaration is 38 characters long and the closing tag with its newline 7. Output that
  // begins and ends with them has no line of a run before or after the picture, even without -q.
  EXPECT_EQ(run.out.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(run.out.substr(run.out.size() - 7), "</svg>\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(PictureFile, ThatIsAParticleFileIsRefusedBeforeAnyRunAndTheFileKept) {
  GoodRunFolder folder;
  const std::string particles = readFile(folder.file("output.dpm"));
  const RunResult run = runUvredWith(folder.path, {"-q", "--plot", "output.dpm", "good.txt"});
  EXPECT_EQ(run.err, diagnostic("cannot open", folder.file("output.dpm"),
                                "it is the particle file output.dpm of good.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("output.dpm")), particles);
  // A completed run of good.txt leaves red.txt, so its absence shows that the refusal came first.
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

// A run that would fail before it opens its particle file still names it.
TEST(PictureFile, ThatIsTheParticleFileOfARunThatWouldNeverReadItIsRefusedToo) {
  GoodRunFolder folder;
  Settings tooLarge;
  tooLarge.particleFile = "p.svg";
  tooLarge.particleCapacity = "2000000000";  // a dose table beyond 4 GiB
  writeFile(folder.file("large.txt"), settingsFile(tooLarge));
  const std::string particles = readFile(folder.file("output.dpm"));
  // The picture's target holds real particle data, so the comparison at the end would show any
  // overwriting.
  writeFile(folder.file("p.svg"), particles);
  const RunResult run = runUvredWith(folder.path, {"-q", "--plot", "p.svg", "large.txt"});
  EXPECT_EQ(run.err, diagnostic("cannot open", folder.file("p.svg"),
                                "it is the particle file p.svg of large.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("p.svg")), particles);
}

TEST(PictureFile, ThatIsASettingsFileOrATableIsRefusedBeforeAnyRun) {
  GoodRunFolder folder;
  const std::string settings = readFile(folder.file("good.txt"));
  RunResult run = runUvredWith(folder.path, {"--plot", "good.txt", "good.txt"});
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("good.txt"), "it is the settings file good.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("good.txt")), settings);
  // This test never creates d.csv: the clash between the two outputs has to be found from their
  // paths, before either exists.
  run = runUvredWith(folder.path, {"--distribution", "d.csv", "--plot", "d.csv", "good.txt"});
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("d.csv"), "it is the distribution table"));
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(PictureFile, ReportThatIsThePictureIsRefusedBeforeAnyRun) {
  GoodRunFolder folder;
  Settings onto;
  onto.reportFile = "p.svg";
  writeFile(folder.file("onto.txt"), settingsFile(onto));
  writeFile(folder.file("p.svg"), "an earlier picture\n");
  // The second run is sound by itself. That its report is missing too shows that the whole batch
  // is refused, not just the run at fault.
  const RunResult run = runUvredWith(folder.path, {"--plot", "p.svg", "onto.txt", "good.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, diagnostic("cannot open", folder.file("p.svg"), "it is the picture"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("p.svg")), "an earlier picture\n");
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(PictureFile, ThatCannotBeWrittenIsAWriteFailureAfterTheRuns) {
  if (windowsProgram()) GTEST_SKIP() << "Windows has no /dev/full";
  GoodRunFolder folder;
  // On Linux every write to /dev/full fails for lack of space, which gives a write failure without
  // filling a disk.
  const RunResult run = runUvredWith(folder.path, {"-q", "--plot", "/dev/full", "good.txt"});
  EXPECT_EQ(run.err, diagnostic("write failure", "/dev/full", "No space left on device"));
  EXPECT_EQ(run.status, 4);
  // The report is there although the picture failed: the runs are finished before the picture is
  // written.
  EXPECT_TRUE(fileExists(folder.file("red.txt")));
}

}  // namespace
