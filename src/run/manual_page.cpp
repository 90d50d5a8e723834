/*
 * Builds the whole manual page as one string of roff source, joining fixed prose with text taken
 * from the command line's own functions. manualPage sets the order of the sections and calls the
 * helpers, which wrap text in man macros; text bound for the page goes through roffText, while the
 * macros themselves must not, or they would be printed instead of obeyed. The synopsis and the
 * options follow usageForms and optionHelp, but the settings, the exit statuses and the
 * environment are prose written out here, to be changed by hand when the behaviour changes. The
 * functions share no state, and each returns a new string.
 */
#include "run/manual_page.h"

#include <cstddef>
#include <vector>

#include "run/command_line.h"

namespace {

// A roff argument: quoted, so that its blanks stay inside it.
std::string argument(std::string_view text) { return "\"" + roffText(text) + "\""; }

// A paragraph tagged by `tag`, set in bold.
std::string taggedParagraph(std::string_view tag, std::string_view text) {
  // .TP takes the next line as its tag and what follows as the indented body, so the tag must stay
  // on one line. The closing line end lets the caller put a macro straight after.
  return ".TP\n.B " + argument(tag) + "\n" + roffText(text) + "\n";
}

// A block shown as typed, line for line.
std::string literal(std::string_view lines) {
  // .nf stops roff from filling lines, which would run the block together into a paragraph; .RS
  // indents it. Both last until they are undone, so the .fi and .RE at the end must stay paired
  // with them.
  std::string page = ".PP\n.RS\n.nf\n";
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    // A last line without a line end is taken up to the end of the text, and at then passes the
    // size and ends the loop. Text that does end in a line end gives no extra empty line.
    if (end == std::string_view::npos) end = lines.size();
    // Each line is escaped by itself, so one that begins with a dot is protected wherever it
    // stands in the block.
    page += roffText(lines.substr(at, end - at)) + "\n";
    at = end + 1;
  }
  return page + ".fi\n.RE\n.PP\n";
}

// One form of a call after ".B uvred": an option in bold, a placeholder's
// capitals in italics, brackets and dots as they are. The escapes roffText
// writes hold no capitals, so the capitals are found in its text.
std::string synopsisLine(std::string_view form) {
  std::string line;
  for (std::size_t at = 0; at < form.size();) {
    std::size_t end = form.find(' ', at);
    if (end == std::string_view::npos) end = form.size();
    // The words of a form must be parted by single blanks, with none in front: an empty word would
    // have no front() to look at below.
    const std::string_view typed = form.substr(at, end - at);
    // roffText takes each word for the start of a line, so "..." becomes "\&...". The added \& has
    // no width and does not show, and it is needed when the word does come first on the line.
    const std::string word = roffText(typed);
    if (!line.empty()) line += ' ';
    // The test is on the word as typed, because the escaped one begins with a backslash. The whole
    // word turns bold, with any capitals it holds.
    if (typed.front() == '-') {
      line += "\\fB" + word + "\\fR";
    } else {
      const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
      // Cuts the word into runs of capitals and runs of anything else. "[FILE...]" gives "[",
      // "FILE" and "...]", and so "[\fIFILE\fR...]". A run holds at least the character at i, so
      // the loop always moves on.
      for (std::size_t i = 0; i < word.size();) {
        std::size_t next = i;
        while (next < word.size() && isCapital(word[next]) == isCapital(word[i])) ++next;
        const std::string run = word.substr(i, next - i);
        line += isCapital(word[i]) ? "\\fI" + run + "\\fR" : run;
        i = next;
      }
    }
    at = end + 1;
  }
  return line;
}

std::string synopsisSection() {
  std::string page = ".SH SYNOPSIS\n";
  const std::vector<std::string_view> forms = usageForms();
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // Without .br roff would fill the forms into one paragraph; the first form needs none.
    if (i > 0) page += ".br\n";
    page += ".B uvred\n";
    // An empty form is the call without arguments: the bold name stands alone.
    if (!forms[i].empty()) page += synopsisLine(forms[i]) + "\n";
  }
  return page;
}

std::string optionsSection() {
  std::string page = ".SH OPTIONS\n";
  for (const OptionHelp& option : optionHelp()) {
    page += ".TP\n";
    // The tag mixes bold and italics, so it is built with font escapes instead of .B. A short name
    // x, a long name example and a value FILE give "\fB\-x\fR, \fB\-\-example\fR \fIFILE\fR".
    std::string names;
    // 0 means that the option has no short name. The character goes in without roffText, so it
    // must be one that roff gives no meaning to.
    if (option.shortName != 0) names += "\\fB\\-" + std::string(1, option.shortName) + "\\fR, ";
    names += "\\fB" + roffText("--" + std::string(option.longName)) + "\\fR";
    if (!option.valueName.empty()) names += " \\fI" + roffText(option.valueName) + "\\fR";
    page += names + "\n" + roffText(option.description) + "\n";
  }
  // .PP ends the indent of the last option, so that this paragraph stands at the section's own
  // margin.
  page += ".PP\n" +
          roffText(
              "Options may stand before, between or after the settings files, as GNU tools "
              "take them: --summary=FILE works too, -- ends the options (for a settings file "
              "whose name begins with -), and short options may be bundled (-qV). Long options "
              "are never abbreviated.") +
          "\n";
  return page;
}

}  // namespace

std::string roffText(std::string_view text) {
  std::string escaped;
  // The text is taken to start a line of the page. Where the caller puts it inside a line instead,
  // the \& that this may add prints nothing.
  bool lineStart = true;
  for (const char c : text) {
    // A line that begins with a dot or a quote would be a request.
    if (lineStart && (c == '.' || c == '\'')) escaped += "\\&";
    // Set only after the test above, which asks about the character before this one. Line ends
    // themselves are copied unchanged, so text of several lines stays so.
    lineStart = c == '\n';
    switch (c) {
      // The backslash must be escaped or roff would read an escape of its own: the \n typed in the
      // printf example leaves here as \en and is shown as \n.
      case '\\': escaped += "\\e"; break;
      // A bare minus may be set as a hyphen, which cannot be pasted back into a shell; --summary
      // becomes \-\-summary.
      case '-': escaped += "\\-"; break;
      // The man macros' output devices turn these into typographic marks.
      case '\'': escaped += "\\(aq"; break;
      case '`': escaped += "\\(ga"; break;
      case '^': escaped += "\\(ha"; break;
      case '~': escaped += "\\(ti"; break;
      // This is also what lets argument() put its result between quotes: a quote inside the text
      // cannot end the argument early.
      case '"': escaped += "\\(dq"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string manualPage() {
  std::string version = versionText();
  // Drops the last character of the version text, which must not be empty. The version goes into a
  // quoted argument of .TH, and a line end there would cut the request in two.
  version.pop_back();
  // A macro is obeyed only at the start of a line. The result of roffText has no line end added,
  // so a "\n" must follow it before the next macro, while taggedParagraph, literal and the two
  // section functions end their own last line. Nothing is put between batchDescription() and the
  // sentence on the dialogue, so any gap there has to come from the description's own text.
  std::string page =
      ".TH UVRED 1 \"\" " + argument(version) + " \"User Commands\"\n" +
      // Option names and file names must read as typed: no hyphenation, no
      // stretched blanks.
      ".nh\n.ad l\n"
      ".SH NAME\n" +
      roffText(
          "uvred - the reduction equivalent dose (RED) of a UV reactor from the particle "
          "sample file of a CFD run") +
      "\n" + synopsisSection() + ".SH DESCRIPTION\n" +
      roffText(
          "uvred reads the particle sample file that a CFD solver's particle tracking "
          "writes, one record per particle with the UV dose it received (J/m^2). It splits "
          "the records into realizations: the first record's position is the injection "
          "point, and every later record at exactly that position starts the next "
          "realization. It turns every dose into a surviving fraction by the dose-response "
          "model of the settings, averages each realization's fractions into one log "
          "inactivation, converts that back into the reduction equivalent dose (RED), and "
          "reports the mean RED over the realizations with its standard deviation, its "
          "standard error and its 95% confidence half-width.") +
      "\n.PP\n" + roffText(batchDescription()) +
      roffText(
          "The dialogue runs its settings file, writing its report file, and waits for "
          "Enter at the end.") +
      "\n" + ".SH THE SETTINGS FILE\n" +
      roffText(
          "Seven values, one a line, in this order. Whatever follows a value on its line is "
          "a remark and is never read. A name that holds a blank, a comma or a slash goes "
          "between quotation marks. The file is UTF-8 text; a byte order mark is skipped.") +
      "\n" +
      taggedParagraph("1",
                      "The particle file written by the solver. In a batch a relative name "
                      "is taken in the settings file's own folder; the dialogue takes it in "
                      "the current folder.") +
      taggedParagraph("2",
                      "The particle capacity: particle slots per realization, at least the "
                      "largest realization's count plus one.") +
      taggedParagraph("3",
                      "The realization capacity: at least the number of realizations in "
                      "the file. Capacities cost memory only as far as the file fills them.") +
      taggedParagraph("4",
                      "The model, for a log inactivation L. 1, quadratic: d = A*L + B*L^2 "
                      "for a dose d in mJ/cm^2; the particle doses, in J/m^2, are divided "
                      "by 10 first (not those read with --dose-unit mJ/cm2, in mJ/cm^2 "
                      "already), and the RED is in mJ/cm^2. 2, linear: L = B*D - A for a "
                      "dose D in J/m^2 (a dose read with --dose-unit mJ/cm2 is multiplied "
                      "by 10 first); the RED is in J/m^2.") +
      taggedParagraph("5", "The coefficient A of the model.") +
      taggedParagraph("6", "The coefficient B of the model.") +
      taggedParagraph("7",
                      "The report file, created when absent: each realization's particle "
                      "count, log inactivation and RED, then the summary.") +
      ".PP\n" + roffText("For example:") + "\n" +
      literal(
          "output.dpm          particle file written by the solver\n"
          "5000                particle capacity (slots per realization)\n"
          "20                  realization capacity\n"
          "1                   model: 1 quadratic, 2 linear\n"
          "18.5                coefficient A\n"
          "2.0                 coefficient B\n"
          "red_report.txt      report file") +
      optionsSection() + ".SH EXIT STATUS\n" +
      roffText(
          "A batch ends with the status of its first failed run, 0 when every run "
          "completed.") +
      "\n" +
      taggedParagraph("0",
                      "Every run completed (in the dialogue, also when the particle file "
                      "could not be found).") +
      taggedParagraph("1",
                      "A value that cannot be read: the end of the file or of a line "
                      "during a read, a syntax or conversion error, a line too long, a "
                      "settings file that is not UTF-8; in a batch, an invalid setting.") +
      taggedParagraph("2",
                      "A file that cannot be opened: not found, access denied, an invalid "
                      "name, no such device, or a file the batch would write twice or over "
                      "one it reads.") +
      taggedParagraph("3", "A math error: a square root or a logarithm outside its domain.") +
      taggedParagraph("4", "A read or write failure, such as a full disk.") +
      taggedParagraph("5",
                      "Out of memory, or a table too large or too small for the particle "
                      "file.") +
      taggedParagraph("64", "A usage error on the command line.") +
      taggedParagraph("70", "An internal failure, a fault of uvred itself; please report it.") +
      taggedParagraph("128+n", "Interrupted by signal n (SIGINT, SIGTERM, SIGHUP).") +
      ".SH ENVIRONMENT\n" +
      taggedParagraph("UVRED_THREADS",
                      "The number of threads that read a particle file, 1 to "
                      "1024, for the dialogue and a batch alike (--threads "
                      "before it); by default as many as uvred may run on.") +
      ".SH EXAMPLES\n" +
      roffText("The settings file run.txt, run as the dialogue runs it, from a script:") + "\n" +
      literal("printf 'run.txt\\n\\n' | uvred") +
      roffText(
          "Three organisms on one particle file, with a summary table and the picture of "
          "the doses:") +
      "\n" + literal("uvred --summary summary.csv --plot doses.svg ms2.txt t1uv.txt qbeta.txt") +
      roffText(
          "A sample file in the solver's own layout: its columns, then the dose from its "
          "uv-dose column, a realization at each record of the first record's name, the "
          "summary table on standard output:") +
      "\n" +
      literal(
          "uvred --columns outlet.dpm\n"
          "uvred --dose uv-dose --split name --summary - run1.txt run2.txt") +
      ".SH SEE ALSO\n" +
      roffText(
          "README.md and docs/ in share/doc/uvred where uvred is installed: the report "
          "file, the tables, the picture, the report page, the solver's layouts, threads "
          "and memory, every diagnostic.") +
      "\n";
  return page;
}
