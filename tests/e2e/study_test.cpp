// A study in one call (--organisms over particle files and folders) against
// the settings-file runs of the same organisms on the same files; its
// results files (--json) and their merge (--merge) against the one-call
// batch, byte for byte; and each bad input with its message and status,
// every earlier file left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// The same organisms, in the same order, as the array below, which the first test pairs with the
// table's rows by position: a change to one needs the same change to the other. The CRLF line ends
// have the table read with them as well.
const std::string organismsTable =
    "name,model,A,B\r\nMS2,1,17.5,1.5\r\nT1UV,1,4.2,0.11\r\nQbeta,2,0.05,0.0085\r\n";

// Coefficients are kept as text, since they are written into settings files as they stand and no
// rounding may come between the two ways of giving them.
struct Organism {
  const char* name;
  const char* model;
  const char* a;
  const char* b;
};
const Organism organisms[] = {
    {"MS2", "1", "17.5", "1.5"}, {"T1UV", "1", "4.2", "0.11"}, {"Qbeta", "2", "0.05", "0.0085"}};

// The files of tests/data/ in the solver's own layout, which --dose uv-dose
// reads, in the order of their names.
const std::vector<std::string> layoutFiles = {"appended_trials.dpm",
                                              "crlf.dpm",
                                              "fractional_parcels.dpm",
                                              "ids_tabs.dpm",
                                              "no_name.dpm",
                                              "steady_12_columns.dpm",
                                              "unsteady_13_columns.dpm",
                                              "upper_case_uvt.dpm"};

// Writes the file, making its folder first.
void writeInFolder(const TemporaryFolder& folder, const std::string& name,
                   const std::string& bytes) {
  // Makes one level of folder, the part before the last slash. The result of mkdir is not looked
  // at, because later files of the same folder find it there already; a folder that could not be
  // made shows when the file is written.
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) ::mkdir(folder.file(name.substr(0, slash)).c_str(), 0755);
  writeFile(folder.file(name), bytes);
}

// Splits at each comma and knows no quoting, so it suits records whose fields hold no comma. It
// starts with one empty field, so that "a,,b" gives three fields and a record ending in a comma an
// empty last one. The '\r' left by lines() is dropped.
std::vector<std::string> csvFields(const std::string& record) {
  std::vector<std::string> fields(1);
  for (const char c : record) {
    if (c == ',')
      fields.emplace_back();
    else if (c != '\r')
      fields.back() += c;
  }
  return fields;
}

// Cuts at '\n' and leaves the '\r' of a CRLF line end in place, which is why the header row is
// compared with one below. A line end at the close of the text adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A report page without the lines a merge writes otherwise than the one
// batch: the command line and the time the page was made.
std::string withoutCommandLineAndDate(std::string page) {
  // Each marked line is erased up to its '\n', which stays, so two pages keep the same number of
  // lines and can be compared whole. A page without the marker is left as it is.
  for (const char* line : {"<p class=\"about\">", "<p class=\"made\">"}) {
    const std::size_t at = page.find(line);
    if (at != std::string::npos) page.erase(at, page.find('\n', at) - at);
  }
  return page;
}

// The base class has made the folder by the time this constructor runs, so file() can be used in
// it. The organisms table lies at the top and the particle files in cases/, which the tests pass
// as a folder or file by file.
struct StudyFolder : TemporaryFolder {
  StudyFolder() {
    writeFile(file("organisms.csv"), organismsTable);
    for (const std::string& name : layoutFiles)
      writeInFolder(*this, "cases/" + name, sourceFile("tests/data/" + name));
  }
};

TEST(Study, GivesEachOrganismOnEachFileTheFiguresOfItsSettingsFileRun) {
  StudyFolder folder;
  // Written for its folder's sake: --reports wants a folder that is there already and does not
  // make it.
  writeInFolder(folder, "reports/.keep", "");
  const RunResult study =
      runUvredWith(folder.path, {"--organisms", "organisms.csv", "--dose", "uv-dose", "--summary",
                                 "-", "--reports", "reports", "cases"});
  ASSERT_EQ(study.status, 0) << study.err;
  const std::vector<std::string> rows = lines(study.out);
  // The header and 8 files x 3 organisms: 25 rows.
  ASSERT_EQ(rows.size(), 1 + layoutFiles.size() * 3);
  EXPECT_EQ(
      rows[0],
      "settings,organism,particle_file,report_file,model,A,B,unit,dose_unit,realizations,"
      "particles,min_particles,max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status,"
      "dose_column,weight_column,split\r");
  // The same runs from one settings file each, as a batch of 24.
  std::vector<std::string> settingsFiles = {"-q", "--dose", "uv-dose", "--summary", "-"};
  // Files outside, organisms inside: the order in which the study writes its rows, so that row r
  // of one table answers row r of the other.
  for (const std::string& name : layoutFiles)
    for (const Organism& organism : organisms) {
      Settings s;
      s.particleFile = name;  // beside the settings file
      s.particleCapacity = "1000";
      s.realizationCapacity = "20";
      s.modelCode = organism.model;
      s.coefficientA = organism.a;
      s.coefficientB = organism.b;
      const std::string stem = name.substr(0, name.size() - 4);
      // The settings file itself is named stem_organism.txt in the same folder; without the prefix
      // the report would have its name.
      s.reportFile = "settings_" + stem + "_" + organism.name + ".txt";
      const std::string settings = "cases/" + stem + "_" + organism.name + ".txt";
      writeFile(folder.file(settings), settingsFile(s));
      settingsFiles.push_back(settings);
    }
  const RunResult batch = runUvredWith(folder.path, settingsFiles);
  ASSERT_EQ(batch.status, 0) << batch.err;
  const std::vector<std::string> expected = lines(batch.out);
  ASSERT_EQ(expected.size(), rows.size());
  // Row 0 is the header. Row 5, for example, is file (5 - 1) / 3 = 1, crlf.dpm, and organism (5 -
  // 1) % 3 = 1, T1UV.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r]);
    const std::vector<std::string> got = csvFields(rows[r]);
    const std::vector<std::string> want = csvFields(expected[r]);
    const std::size_t file = (r - 1) / 3;
    const Organism& organism = organisms[(r - 1) % 3];
    // A run of a study has no settings file to name, so its first column is empty.
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(got[1], organism.name);
    EXPECT_EQ(got[2], "cases/" + layoutFiles[file]);
    const std::string stem = layoutFiles[file].substr(0, layoutFiles[file].size() - 4);
    EXPECT_EQ(got[3], "reports/" + stem + "_" + organism.name + "_report.txt");
    EXPECT_EQ(got[8], "J/m^2");
    // model, A, B, unit, then realizations to status and the reading.
    for (std::size_t k = 4; k <= 7; ++k) EXPECT_EQ(got[k], want[k - 1]);
    // The settings-file table has neither the organism nor the dose_unit column. Fields after the
    // first stand one place to the left there, those after both two places: realizations is got[9]
    // and want[7].
    for (std::size_t k = 9; k < got.size(); ++k) EXPECT_EQ(got[k], want[k - 2]);
    // Its report is the settings file's run's, byte for byte.
    EXPECT_EQ(readFile(folder.file(got[3])),
              readFile(folder.file("cases/settings_" + stem + "_" + organism.name + ".txt")));
  }
}

TEST(Study, OfTheExampleIsWhatItsPageShows) {
  TemporaryFolder folder;
  copyExamples(folder);
  // Holds the table printed on the page to the text here, so that a reader who copies it gets the
  // organisms of the output shown further down.
  EXPECT_EQ(documentedBlock("docs/study.md", "name,model"),
            "name,model,A,B\nMS2,1,17.5,1.5\nT1UV,1,4.2,0.11\nQbeta,2,0.05,0.0085\n");
  const RunResult run = runUvredWith(
      folder.path, {"--organisms", "organisms.csv", "--summary", "summary.csv", "output.dpm"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, documentedBlock("docs/study.md", "MS2 on output.dpm"));
  // The summary's records end in CRLF, so the page's block is asked for with those line ends
  // before the bytes are compared.
  EXPECT_EQ(readFile(folder.file("summary.csv")),
            documentedBlock("docs/study.md", "settings,organism", "\r\n"));
}

// The extension counts in either case, as A.DPM shows, and notes.txt is passed over without a
// word. b.dpm is written first, so the order of making the files is not the order expected.
TEST(Study, ReadsAFolderAsItsParticleFilesSortedByName) {
  TemporaryFolder folder;
  writeFile(folder.file("organisms.csv"), organismsTable);
  writeInFolder(folder, "runs/b.dpm", uniformRealizations({{3, "100"}, {2, "300"}}));
  writeInFolder(folder, "runs/A.DPM", uniformRealizations({{2, "200"}, {2, "200"}}));
  writeInFolder(folder, "runs/notes.txt", "not a particle file\n");
  writeInFolder(folder, "empty/notes.txt", "no particle file here\n");
  const RunResult run = runUvredWith(folder.path, {"--organisms", "organisms.csv", "runs"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Equal doses within a realization give a RED equal to that dose. For b.dpm these are 100 and
  // 300 J/m^2: mean 200, standard deviation 141.42, standard error 100, and with t = 12.706 for
  // one degree of freedom an interval of 1270.6 J/m^2, or 127.06 mJ/cm^2. Both realizations of
  // A.DPM give 200, hence +- 0.
  EXPECT_EQ(run.out,
            "MS2 on runs/A.DPM: 2 realizations of 2 particles: RED 20 mJ/cm^2 +- 0 (95%)\n"
            "T1UV on runs/A.DPM: 2 realizations of 2 particles: RED 20 mJ/cm^2 +- 0 (95%)\n"
            "Qbeta on runs/A.DPM: 2 realizations of 2 particles: RED 200 J/m^2 +- 0 (95%)\n"
            "MS2 on runs/b.dpm: 2 realizations of 2 to 3 particles: RED 20 mJ/cm^2 +- 127.06 "
            "(95%)\n"
            "T1UV on runs/b.dpm: 2 realizations of 2 to 3 particles: RED 20 mJ/cm^2 +- 127.06 "
            "(95%)\n"
            "Qbeta on runs/b.dpm: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 "
            "(95%)\n");
  const RunResult empty = runUvredWith(folder.path, {"--organisms", "organisms.csv", "empty"});
  EXPECT_EQ(empty.out, "");
  // A folder without particle files is an error with status 2, not a study of no runs that ends
  // well.
  EXPECT_EQ(empty.err, diagnostic("file not found", folder.file("empty"),
                                  "the folder holds no particle file (*.dpm)"));
  EXPECT_EQ(empty.status, 2);
}

// cmd hands a pattern on as it is: uvred.exe expands it, sorted by name;
// a POSIX shell expands it before the program starts.
TEST(Study, ExpandsAPatternOnWindows) {
  if (!windowsProgram()) GTEST_SKIP() << "a POSIX shell expands patterns itself";
  TemporaryFolder folder;
  writeFile(folder.file("organisms.csv"), "name,model,A,B\nMS2,1,17.5,1.5\n");
  // run2 is made before run1, so that the sorted order cannot come from the order of making.
  writeInFolder(folder, "runs/run2.dpm", uniformRealizations({{3, "100"}, {2, "300"}}));
  writeInFolder(folder, "runs/run1.dpm", uniformRealizations({{2, "200"}, {2, "200"}}));
  writeInFolder(folder, "runs/notes.txt", "not a particle file\n");
  const RunResult run =
      runUvredWith(folder.path, {"--organisms", "organisms.csv", "runs\\run?.dpm"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The names keep the folder and the backslash as they were typed in the pattern, and notes.txt,
  // which does not match it, is left out.
  EXPECT_EQ(run.out,
            "MS2 on runs\\run1.dpm: 2 realizations of 2 particles: RED 20 mJ/cm^2 +- 0 (95%)\n"
            "MS2 on runs\\run2.dpm: 2 realizations of 2 to 3 particles: RED 20 mJ/cm^2 +- 127.06 "
            "(95%)\n");
}

// Doses of 20 mJ/cm^2 read as such give the bits that 200 J/m^2 give: the
// quadratic model takes them as they are, the linear one times 10.
TEST(Study, ReadsDosesInTheUnitGivenAndSaysSo) {
  TemporaryFolder folder;
  writeFile(folder.file("organisms.csv"), organismsTable);
  // 1 mJ/cm^2 is 10 J/m^2, so 200 and 170 here are 20 and 17 in the other file. Two different
  // doses give a spread, so the deviation and the interval are compared on figures other than 0.
  writeFile(folder.file("joule.dpm"), uniformRealizations({{3, "200"}, {2, "170"}}));
  writeFile(folder.file("milli.dpm"), uniformRealizations({{3, "20"}, {2, "17"}}));
  const RunResult joule = runUvredWith(
      folder.path, {"--organisms", "organisms.csv", "-q", "--summary", "-", "joule.dpm"});
  const RunResult milli =
      runUvredWith(folder.path, {"--organisms", "organisms.csv", "-q", "--dose-unit", "mJ/cm2",
                                 "--summary", "-", "milli.dpm"});
  ASSERT_EQ(joule.status, 0) << joule.err;
  ASSERT_EQ(milli.status, 0) << milli.err;
  const std::vector<std::string> a = lines(joule.out);
  const std::vector<std::string> b = lines(milli.out);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t r = 1; r < a.size(); ++r) {
    std::vector<std::string> left = csvFields(a[r]);
    std::vector<std::string> right = csvFields(b[r]);
    EXPECT_EQ(left[8], "J/m^2");
    EXPECT_EQ(right[8], "mJ/cm^2");
    // The particle file's name and the dose unit differ by design and are blanked; the other
    // fields must agree to the last digit printed.
    left[2] = right[2] = left[8] = right[8] = "";
    EXPECT_EQ(left, right);
  }
}

// The runs of one study split over two calls, each writing its results
// file, and merged: every output the one call writes, byte for byte, the
// page apart from the command line it names and the time it was made.
TEST(Merge, GivesTheBytesOfTheOneCallBatch) {
  StudyFolder folder;
  // Option and file name in turn. The loops below step by two and put a prefix before the name
  // alone, so that the calls write beside each other instead of over one another.
  const std::vector<std::string> outputs = {"--summary", "s.csv", "--distribution", "d.csv",
                                            "--plot",    "p.svg", "--report",       "r.html"};
  const auto study = [&](const std::string& prefix, const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"-q", "--organisms", "organisms.csv", "--dose",
                                          "uv-dose"};
    for (std::size_t i = 0; i < outputs.size(); i += 2)
      arguments.insert(arguments.end(), {outputs[i], prefix + outputs[i + 1]});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runUvredWith(folder.path, arguments);
  };
  ASSERT_EQ(study("one-", {"cases"}).status, 0);
  // Three files go to the first call and five to the second. layoutFiles is in the order of names,
  // in which the one call reads the folder, so merging a.json before b.json gives the runs in the
  // same order.
  std::vector<std::string> first = {"--json", "a.json"};
  std::vector<std::string> second = {"--json", "b.json"};
  for (std::size_t f = 0; f < layoutFiles.size(); ++f)
    (f < 3 ? first : second).push_back("cases/" + layoutFiles[f]);
  ASSERT_EQ(study("a-", first).status, 0);
  ASSERT_EQ(study("b-", second).status, 0);
  // No organisms table, dose column or particle file is given: what the outputs need must come
  // from the two results files.
  std::vector<std::string> merge = {"--merge", "-q"};
  for (std::size_t i = 0; i < outputs.size(); i += 2)
    merge.insert(merge.end(), {outputs[i], "merged-" + outputs[i + 1]});
  merge.insert(merge.end(), {"a.json", "b.json"});
  const RunResult merged = runUvredWith(folder.path, merge);
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"s.csv", "d.csv", "p.svg"})
    EXPECT_EQ(readFile(folder.file(std::string("merged-") + name)),
              readFile(folder.file(std::string("one-") + name)))
        << name;
  EXPECT_EQ(withoutCommandLineAndDate(readFile(folder.file("merged-r.html"))),
            withoutCommandLineAndDate(readFile(folder.file("one-r.html"))));
}

TEST(Merge, OfSettingsFileBatchesGivesTheirOneCallBatch) {
  TemporaryFolder folder;
  copyExamples(folder);
  const std::vector<std::string> outputs = {"--summary", "s.csv",  "--distribution",
                                            "d.csv",     "--plot", "p.svg"};
  // Serves the merge as well as the batches, since the output options are the same and the rest of
  // the command line comes in `more`.
  const auto batch = [&](const std::string& prefix, std::vector<std::string> more) {
    std::vector<std::string> arguments = {"-q"};
    for (std::size_t i = 0; i < outputs.size(); i += 2)
      arguments.insert(arguments.end(), {outputs[i], prefix + outputs[i + 1]});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runUvredWith(folder.path, arguments);
  };
  ASSERT_EQ(batch("one-", {"ms2.txt", "t1uv.txt", "qbeta.txt"}).status, 0);
  ASSERT_EQ(batch("a-", {"--json", "a.json", "ms2.txt", "t1uv.txt"}).status, 0);
  // The option and its value joined by '=', where the call before gives them as two arguments:
  // both forms must be read alike.
  ASSERT_EQ(batch("b-", {"--json=b.json", "qbeta.txt"}).status, 0);
  const RunResult merged = batch("merged-", {"--merge", "a.json", "b.json"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"s.csv", "d.csv", "p.svg"})
    EXPECT_EQ(readFile(folder.file(std::string("merged-") + name)),
              readFile(folder.file(std::string("one-") + name)))
        << name;
}

// The reason is looked for anywhere in standard error, not compared whole, so it may leave out the
// place before it, as the truncated case does.
struct BadResults {
  const char* what;
  std::string bytes;  // of b.json, beside a good a.json
  std::string reason;
};

TEST(Merge, RefusesAResultsFileThatCannotBeMergedLeavingEveryOutputAsItWas) {
  TemporaryFolder folder;
  copyExamples(folder);
  // Two runs, ms2.txt then qbeta.txt. The message on a duplicate below counts on qbeta.txt being
  // run 2.
  ASSERT_EQ(runUvredWith(folder.path, {"-q", "--json", "a.json", "ms2.txt", "qbeta.txt"}).status,
            0);
  const std::string good = readFile(folder.file("a.json"));
  std::string edited = good;
  // The 7 characters of "red": and its blank are stepped over and the figure's first digit becomes
  // 9. The text is still well-formed JSON of the same length, so it takes the sha256 to tell that
  // it was changed.
  edited.replace(edited.find("\"red\": ") + 7, 1, "9");
  std::string version = good;
  // Replaces the 12 characters of the member and its value, which leaves the rest of the file and
  // the places of its lines as they were.
  version.replace(version.find("\"version\": 1"), 12, "\"version\": 2");
  const std::vector<BadResults> cases = {
      {"truncated", good.substr(0, good.size() / 2), "the text ends inside a value"},
      {"of another version", version,
       "line 3, column 14: a results file of version 2; this uvred reads version 1: merge it "
       "with the uvred that wrote it"},
      {"edited by hand", edited,
       "line 4, column 12: the results file was changed after uvred wrote it: its study does not "
       "match its sha256; write it again with --json rather than edit it"},
      {"no results file", "{\"runs\": []}\n",
       "line 1, column 1: this is no results file of uvred (--json): it has no member \"format\" "
       "of \"uvred results\""},
  };
  // The output of each refused merge below. It must still hold this text after them, so the
  // results files have to be checked before an output is opened.
  writeFile(folder.file("s.csv"), "an earlier table\r\n");
  for (const BadResults& bad : cases) {
    SCOPED_TRACE(bad.what);
    writeFile(folder.file("b.json"), bad.bytes);
    const RunResult run =
        runUvredWith(folder.path, {"--merge", "--summary", "s.csv", "a.json", "b.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 asks whether standard error begins with the given head. The head is
    // the diagnostic without a reason, cut where ": line" begins in the message, since the place
    // that follows differs from case to case.
    EXPECT_EQ(run.err.rfind(diagnostic("value syntax error", folder.file("b.json"), "")
                                .substr(0, run.err.find(": line")),
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
  }
  // One run's results twice: both named.
  ASSERT_EQ(runUvredWith(folder.path, {"-q", "--json", "c.json", "qbeta.txt"}).status, 0);
  // c.json was made by a call of its own, so the two are told to be the same run by what they
  // hold, not by the file or their number in it: run 1 here, run 2 there.
  const RunResult twice =
      runUvredWith(folder.path, {"--merge", "--summary", "s.csv", "a.json", "c.json"});
  EXPECT_EQ(twice.err,
            diagnostic("duplicate run", folder.file("c.json"),
                       "its run 1 (qbeta.txt) is run 2 of " + shownPath(folder.file("a.json")) +
                           " again; merge each run's results once"));
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
  // Files read in two units, which one picture cannot draw on one scale.
  ASSERT_EQ(
      runUvredWith(folder.path, {"-q", "--dose-unit", "mJ/cm2", "--json", "milli.json", "ms2.txt"})
          .status,
      0);
  // The runs differ, qbeta.txt and ms2.txt, so the refusal of duplicates cannot come first. The
  // message names the second file as the one that does not fit the first.
  const RunResult units =
      runUvredWith(folder.path, {"--merge", "--summary", "s.csv", "c.json", "milli.json"});
  EXPECT_EQ(units.err, diagnostic("invalid setting", folder.file("milli.json"),
                                  "its particle files were read as mJ/cm^2, those of " +
                                      shownPath(folder.file("c.json")) +
                                      " as J/m^2; a study draws its particle doses in one unit"));
  EXPECT_EQ(units.status, 1);
  EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
}

// A curve of B < 0 is warned of once, before any file is read, as a
// settings-file batch warns of it; the file whose doses pass its turning
// point fails its run. The reading warnings of that file, where none of
// its organisms completed, are kept with its first run in the results
// file, so that a merge says them where the one call said them.
TEST(Study, WarnsOfATurningCurveAndKeepsTheWarningsOfAFileNoOrganismCompleted) {
  TemporaryFolder folder;
  // Each file splits into a realization of 50 particles and one of 3, a
  // suspicious split; high.dpm's doses lie beyond the turning point
  // 17.5^2 / (4 * 0.5) = 153.125 mJ/cm^2.
  writeFile(folder.file("low.dpm"), uniformRealizations({{50, "100"}, {3, "110"}}));
  // 5000 J/m^2 is 500 mJ/cm^2, past the turning point, while the 100 and 110 of low.dpm are 10 and
  // 11 and stay below it. In both files 3 particles are fewer than a tenth of 50, so both give the
  // split warning.
  writeFile(folder.file("high.dpm"), uniformRealizations({{50, "5000"}, {3, "5100"}}));
  writeFile(folder.file("turn.csv"), "name,model,A,B\nTurn,1,17.5,-0.5\n");
  const RunResult run =
      runUvredWith(folder.path, {"-q", "--organisms", "turn.csv", "--json", "one.json", "--report",
                                 "one.html", "low.dpm", "high.dpm"});
  // Kept without its line end, because the same text is looked for in standard error, where a line
  // end follows, and in the results file, where a quote does.
  const std::string turning = "uvred: warning: " + shownPath(folder.file("turn.csv")) +
                              ": line 2: organism Turn: model 1 with B = -0.5 < 0 turns back at "
                              "the dose -A\u00b2/(4B) = 153.125 mJ/cm\u00b2 (1531.25 J/m\u00b2): "
                              "a dose beyond it has no log inactivation and is refused";
  const auto split = [](const std::string& file) {
    return "uvred: " + file +
           ": warning: realization 2 holds 3 particles, under a tenth of the largest 50: the "
           "reference position may recur inside a realization";
  };
  // The order is part of the check: the curve's warning before those of the files, then the files
  // in the order given, then the run that failed. The dose is told in both units and with its
  // record, so that the user can find it.
  EXPECT_EQ(run.err,
            turning + "\n" + split("low.dpm") + "\n" + split("high.dpm") + "\n" +
                "uvred: Turn on high.dpm: invalid setting: " + shownPath(folder.file("turn.csv")) +
                ": organism Turn: the dose 5000 J/m\u00b2 (500 mJ/cm\u00b2) of particle "
                "1 of realization 1 (record 1 of " +
                shownPath(folder.file("high.dpm")) +
                ") lies beyond the turning point 153.125 mJ/cm\u00b2 of model 1 with B = "
                "-0.5, where the curve has no log inactivation\n");
  // One failed run sets the status, although low.dpm completed.
  EXPECT_EQ(run.status, 1);
  const std::string results = readFile(folder.file("one.json"));
  // A Windows path's backslashes doubled, as JSON writes them.
  std::string inJson;
  for (const char c : turning) inJson += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(results.find("\"warnings\": [\"" + inJson + "\"]"), std::string::npos) << results;
  // The warning must follow directly on the status of the failed run: with no completed run of
  // high.dpm to carry it, this is where a merge finds it.
  EXPECT_NE(results.find("\"status\": \"invalid setting\",\n      \"warnings\": [\"" +
                         split("high.dpm") + "\"]"),
            std::string::npos)
      << results;
  const RunResult merged =
      runUvredWith(folder.path, {"-q", "--merge", "--report", "merged.html", "one.json"});
  // The merge ends with the status of the call it repeats, as the failed run is in the results
  // file too.
  EXPECT_EQ(merged.status, 1);
  const std::string page = readFile(folder.file("one.html"));
  EXPECT_EQ(withoutCommandLineAndDate(readFile(folder.file("merged.html"))),
            withoutCommandLineAndDate(page));
  EXPECT_LT(page.find("organism Turn: model 1"), page.find("realization 2 holds"));
}

// Here kind and reason together make the whole message, which is compared to the last byte, unlike
// that of the results files above.
struct BadTable {
  const char* what;
  std::string table;
  std::string kind;
  std::string reason;
};

TEST(Study, RefusesABadOrganismsTableBeforeWritingAnything) {
  TemporaryFolder folder;
  // A good particle file, so that a refusal can come from the table alone.
  writeFile(folder.file("run.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  writeFile(folder.file("s.csv"), "an earlier table\r\n");
  // Columns count characters from 1. In "MS2,1,17,5,1.5" the model is at column 5 and the 17 at
  // column 7; the decimal comma makes five fields under a header of four, which is how it can be
  // told from a plain bad number.
  const std::vector<BadTable> cases = {
      {"a missing column", "name,model,A\nMS2,1,17.5\n", "value syntax error",
       "line 1: the header has no column \"B\"; an organisms table begins with the line "
       "name,model,A,B"},
      {"an unknown model", "name,model,A,B\nMS2,3,17.5,1.5\n", "invalid setting",
       "line 2, column 5: model code 3 is neither 1 (quadratic) nor 2 (linear)"},
      {"a decimal comma", "name,model,A,B\nMS2,1,17,5,1.5\n", "invalid setting",
       "line 2, column 7: \"17,5\" is read as two fields, 17 and 5, since a comma separates "
       "fields; for 17.5 write a decimal point"},
      {"a duplicate name", "name,model,A,B\nMS2,1,17.5,1.5\nMS2,2,0.05,0.0085\n", "invalid setting",
       "line 3, column 1: the organism \"MS2\" is named on line 2 already"},
  };
  for (const BadTable& bad : cases) {
    SCOPED_TRACE(bad.what);
    writeFile(folder.file("organisms.csv"), bad.table);
    const RunResult run = runUvredWith(
        folder.path, {"--organisms", "organisms.csv", "--summary", "s.csv", "run.dpm"});
    EXPECT_EQ(run.err, diagnostic(bad.kind, folder.file("organisms.csv"), bad.reason));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
  }
}

// The names in the folder, its subfolders' too.
std::set<std::string> namesIn(const std::string& folder) {
  // Names are relative and written with '/', so they read the same on each platform, and the set
  // makes the order in which the folder is walked of no account.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).generic_string());
  return names;
}

// Regression: a reports folder that is not there was told as "file not
// found: ...: Not a directory", which sent the user looking for a file.
TEST(Study, RefusesAReportsFolderThatIsNotThereBeforeWritingAnything) {
  const struct {
    const char* what;
    bool fileInItsPlace;
    std::string kind;
    std::string reason;
  } cases[] = {
      {"no such folder", false, "file not found",
       "the reports folder (--reports) does not exist: make it first"},
      {"a file in its place", true, "cannot open", "--reports names a file, not a folder"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    // A folder for each case, since the second leaves a file named reports that the first must not
    // meet.
    TemporaryFolder folder;
    writeFile(folder.file("organisms.csv"), organismsTable);
    writeFile(folder.file("run.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
    writeFile(folder.file("s.csv"), "an earlier table\r\n");
    if (bad.fileInItsPlace) writeFile(folder.file("reports"), "not a folder\n");
    // Taken after the inputs are written, so that any difference later is the run's doing.
    const std::set<std::string> before = namesIn(folder.path);
    const RunResult run =
        runUvredWith(folder.path, {"--organisms", "organisms.csv", "--summary", "s.csv", "--json",
                                   "r.json", "--reports", "reports", "run.dpm"});
    EXPECT_EQ(run.err, diagnostic(bad.kind, folder.file("reports"), bad.reason));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Shows that neither r.json nor a reports folder was made. s.csv was there before, so its name
    // proves nothing and its bytes are compared below.
    EXPECT_EQ(namesIn(folder.path), before);
    EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
    if (bad.fileInItsPlace) {
      EXPECT_EQ(readFile(folder.file("reports")), "not a folder\n");
    }
  }
}

}  // namespace
