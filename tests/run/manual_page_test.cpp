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

// The roff source of the section `name`, up to the next section.
std::string section(const std::string& page, const std::string& name) {
  const std::size_t start = page.find(".SH " + name + "\n");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

TEST(ManualPage, TagsEveryOptionOfTheTableOnce) {
  const std::string page = manualPage();
  const std::string options = section(page, "OPTIONS");
  for (const OptionHelp& option : optionHelp()) {
    const std::string tag = "\\fB" + roffText("--" + std::string(option.longName)) + "\\fR";
    const std::size_t at = options.find(tag);
    EXPECT_NE(at, std::string::npos) << option.longName;
    EXPECT_EQ(options.find(tag, at + 1), std::string::npos) << option.longName;
  }
  EXPECT_EQ(page.rfind(".TH UVRED 1 ", 0), 0u);
}

// Regression: the synopsis was written apart from --help's usage lines and
// lacked the --organisms and --merge forms.
TEST(ManualPage, SynopsisIsTheHelpsUsage) {
  EXPECT_EQ(section(manualPage(), "SYNOPSIS"),
            ".SH SYNOPSIS\n"
            ".B uvred\n"
            "[\\fIOPTION\\fR]... \\fISETTINGS\\fR...\n"
            ".br\n"
            ".B uvred\n"
            "\\fB\\-\\-organisms\\fR \\fIFILE\\fR [\\fIOPTION\\fR]... \\fIPARTICLES\\fR...\n"
            ".br\n"
            ".B uvred\n"
            "\\fB\\-\\-merge\\fR [\\fIOPTION\\fR]... \\fIRESULTS\\fR...\n"
            ".br\n"
            ".B uvred");
}

}  // namespace
