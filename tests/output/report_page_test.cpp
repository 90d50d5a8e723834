#include "output/report_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UtcTimeText, CivilDatesAcrossLeapYearsAndCenturies) {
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
  EXPECT_EQ(html.find("<?xml"), std::string::npos);
  EXPECT_NE(html.find("<figure>\n<svg></svg>\n</figure>"), std::string::npos);
}

}  // namespace
