#include "run/manual_page.h"

#include <gtest/gtest.h>

#include <string>

#include "run/command_line.h"

namespace {

TEST(RoffText, ShowsWhatIsTypedAndStartsNoRequest) {
  const struct {
    const char* text;
    const char* roff;
  } rows[] = {
      {"--summary FILE", "\\-\\-summary FILE"},
      {"('-': standard output)", "(\\(aq\\-\\(aq: standard output)"},
      {"printf 'run.txt\\n\\n' | uvred", "printf \\(aqrun.txt\\en\\en\\(aq | uvred"},
      // A dot or a quote at the start of any line would be a request.
      {".dpm files\n'quoted'", "\\&.dpm files\n\\&\\(aqquoted\\(aq"},
      {"a.b ~/x ^2 `c` \"d\"", "a.b \\(ti/x \\(ha2 \\(gac\\(ga \\(dqd\\(dq"},
  };
  for (const auto& row : rows) EXPECT_EQ(roffText(row.text), row.roff) << row.text;
}

TEST(ManualPage, TagsEveryOptionOfTheTableOnce) {
  const std::string page = manualPage();
  for (const OptionHelp& option : optionHelp()) {
    const std::string tag = "\\fB" + roffText("--" + std::string(option.longName)) + "\\fR";
    const std::size_t at = page.find(tag);
    EXPECT_NE(at, std::string::npos) << option.longName;
    EXPECT_EQ(page.find(tag, at + 1), std::string::npos) << option.longName;
  }
  EXPECT_EQ(page.rfind(".TH UVRED 1 ", 0), 0u);
}

}  // namespace
