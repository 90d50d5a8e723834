/*
 * Checks the text of the HTML report and of the pieces it is built from: the UTC time, the
 * shell-quoted command line and the dose models' equations with their units. The page tests fill a
 * ReportPage by hand, render it with reportPageHtml and search the result for exact fragments, so
 * a change of markup or rounding fails them. One helper builds completed runs. Another cuts a
 * run's rows out of the page, which keeps a figure shown for one run from being taken for
 * another's.
 */
#include "output/report_page.h"

#include <gtest/gtest.h>

#include "output/model_equation.h"

#include <string>
#include <vector>

namespace {

TEST(UtcTimeText, CivilDatesAcrossLeapYearsAndCenturies) {
  // Seconds since 1970 with the text expected of them. 2000 is a leap year because 400 divides it;
  // 2100 is not, so the second after 4107542399 falls on 1 March. The value -1 has to round down
  // to the day before, not towards zero.
  const std::pair<long long, const char*> cases[] = {
      {0, "1970-01-01 00:00:00 UTC"},          {1700000000, "2023-11-14 22:13:20 UTC"},
      {951782400, "2000-02-29 00:00:00 UTC"},  {4107542399, "2100-02-28 23:59:59 UTC"},
      {4107542400, "2100-03-01 00:00:00 UTC"}, {-1, "1969-12-31 23:59:59 UTC"},
      {1798761600, "2027-01-01 00:00:00 UTC"}, {-2208988800, "1900-01-01 00:00:00 UTC"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(utcTimeText(seconds), text) << seconds;
}

TEST(CommandLineText, QuotesWhatAShellWouldSplitOrExpand) {
  EXPECT_EQ(commandLineText("uvred", {"-q", "--plot=doses.svg", "ms2.txt"}),
            "uvred -q --plot=doses.svg ms2.txt");
  // An apostrophe cannot stand inside single quotes, so the quotes close, an escaped apostrophe
  // follows and they open again. The empty argument needs its pair of quotes, or it would vanish
  // from the line.
  EXPECT_EQ(commandLineText("uvred", {"my run.txt", "", "it's", "*.txt", "$HOME"}),
            "uvred 'my run.txt' '' 'it'\\''s' '*.txt' '$HOME'");
}

TEST(ReportPageHtml, EscapesEveryNameAndLeavesNoEmptyTable) {
  ReportPage page;
  page.version = "uvred 1.0";
  page.commandLine = "uvred '<b>.txt'";
  page.pictureSvg = "<?xml version=\"1.0\"?>\n<svg></svg>\n";
  SummaryRow run;
  run.settings = "<b>&.txt";
  run.status = "file not found";
  page.runs = {run};
  page.warnings = {"uvred: warning: <b>.txt: realization 1"};
  const std::string html = reportPageHtml(page);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("<td>&lt;b&gt;&amp;.txt</td>"), std::string::npos);
  EXPECT_NE(html.find("<li>uvred: warning: &lt;b&gt;.txt: realization 1</li>"), std::string::npos);
  // An XML declaration may stand only at the very start of a document, so the picture loses its
  // own when it is placed inside the figure.
  EXPECT_EQ(html.find("<?xml"), std::string::npos);
  EXPECT_NE(html.find("<figure>\n<svg></svg>\n</figure>"), std::string::npos);
}

// The one value `half` fills the standard deviation, the standard error and the half-width, so a
// search for its text cannot tell these three columns apart.
SummaryRow completedRun(const char* settings, ModelCode model, float mean, float half) {
  SummaryRow run;
  run.settings = settings;
  run.settingsRead = true;
  run.modelCode = model;
  run.status = "ok";
  RedFigures figures;
  figures.realizations = 5;
  figures.particles = 1498;
  figures.minParticles = 299;
  figures.maxParticles = 300;
  RunSummary summary;
  summary.realizations = 5;
  summary.meanRed = mean;
  summary.standardDeviation = half;
  summary.standardError = half;
  summary.tValue = 2.7704973f;
  summary.halfWidth = half;
  figures.summary = summary;
  run.figures = figures;
  return run;
}

// The summary's rows of a run, in each block of its columns: its figures in
// the page's unit, the mean, the standard deviation, the standard error, t
// and the half-width.
std::string figuresOf(const std::string& html, const std::string& settings) {
  std::string rows;
  const std::size_t end = html.find("<h2>Organisms and models</h2>");
  // A failed find gives npos, the largest size_t, which is never below `end`, so the loop also
  // stops when no further row exists.
  for (std::size_t row = html.find("<tr><td>" + settings + "</td>"); row < end;
       row = html.find("<tr><td>" + settings + "</td>", row + 1))
    rows += html.substr(row, html.find("</tr>", row) - row);
  return rows;
}

TEST(ReportPageHtml, ShowsEveryRunInThePageUnitAndSaysWhichWereConverted) {
  ReportPage page;
  page.runs = {completedRun("ms2.txt", ModelCode::Quadratic, 13.303694f, 0.38241664f),
               completedRun("qbeta.txt", ModelCode::Linear, 112.55042f, 2.0264733f)};
  // One mJ/cm² is 10 J/m², so the linear run's 112.55042 J/m² shows as 11.255, while the quadratic
  // run is already in the page's unit and is only rounded.
  page.unit = DoseUnit::MilliJoulePerSquareCentimetre;
  std::string html = reportPageHtml(page);
  EXPECT_NE(figuresOf(html, "ms2.txt").find("<td class=\"number\">13.304</td>"), std::string::npos);
  EXPECT_NE(figuresOf(html, "qbeta.txt").find("<td class=\"number\">11.255</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<th>mean RED (mJ/cm²)</th>"), std::string::npos);
  EXPECT_NE(html.find("The REDs and doses of runs in J/m² are shown here in mJ/cm²"),
            std::string::npos);
  page.unit = DoseUnit::JoulePerSquareMetre;
  html = reportPageHtml(page);
  EXPECT_NE(figuresOf(html, "ms2.txt").find("<td class=\"number\">133.04</td>"), std::string::npos);
  // The half-width keeps two significant digits where the mean keeps five: 0.38241664 mJ/cm²
  // becomes 3.8 J/m², and 2.0264733 below keeps its zero as 2.0.
  EXPECT_NE(figuresOf(html, "ms2.txt").find("<td class=\"number\">3.8</td>"), std::string::npos);
  EXPECT_NE(figuresOf(html, "qbeta.txt").find("<td class=\"number\">112.55</td>"),
            std::string::npos);
  EXPECT_NE(figuresOf(html, "qbeta.txt").find("<td class=\"number\">2.0</td>"), std::string::npos);
  EXPECT_NE(html.find("<th>mean RED (J/m²)</th>"), std::string::npos);
  EXPECT_NE(html.find("The REDs and doses of runs in mJ/cm² are shown here in J/m²"),
            std::string::npos);
  // Without the linear run, what is left is in the page's unit already, so nothing is converted
  // and the note must go.
  page.runs.pop_back();
  page.unit = DoseUnit::MilliJoulePerSquareCentimetre;
  EXPECT_EQ(reportPageHtml(page).find("class=\"note\""), std::string::npos);
}

TEST(ModelEquation, EachModelWithTheUnitsOfAAndB) {
  const ModelEquation quadratic = modelEquation(ModelCode::Quadratic);
  EXPECT_EQ(quadratic.equation, "d = A·L + B·L², d in mJ/cm²");
  EXPECT_EQ(coefficientText(17.5f, quadratic.unitOfA), "17.5 mJ/cm² per log");
  EXPECT_EQ(coefficientText(1.5f, quadratic.unitOfB), "1.5 mJ/cm² per log²");
  const ModelEquation linear = modelEquation(ModelCode::Linear);
  EXPECT_EQ(linear.equation, "L = B·D − A, D in J/m²");
  EXPECT_EQ(coefficientText(0.05f, linear.unitOfA), "0.05 log");
  EXPECT_EQ(coefficientText(0.0085f, linear.unitOfB), "0.0085 log per J/m²");
  // Code 3 is neither model: the equation is empty, and the coefficient stands alone without a
  // trailing blank.
  const ModelEquation none = modelEquation(static_cast<ModelCode>(3));
  EXPECT_EQ(none.equation, "");
  EXPECT_EQ(coefficientText(0.1f, none.unitOfA), "0.1");
}

}  // namespace
