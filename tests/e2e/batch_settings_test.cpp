// Settings that cannot be right, which a batch refuses before it reads the
// particle file, and the diagnostics of a batch's runs, each of which names
// its settings file. The dialogue takes such settings as it always has
// (particle_file_test.cpp, settings_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const std::string header =
    "settings,particle_file,report_file,model,A,B,unit,realizations,particles,min_particles,"
    "max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status\r\n";
const std::string goodLine =
    "good.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n";
const std::string goodRow =
    "good.txt,output.dpm,good.red,2,0,0.01,J/m^2,2,5,2,3,200,141.42136,100,12.706,1270.6,10,ok\r\n";
const std::string earlierReport = "an earlier report\r\n";

struct Refused {
  const char* name;
  Settings settings;
  std::string reason;
  std::string settingsFields;  // of the summary row, as read
};

Settings with(void (*change)(Settings&)) {
  Settings settings;
  settings.reportFile = "x.red";
  change(settings);
  return settings;
}

TEST(BatchSettings, ThatCannotBeRightAreRefusedBeforeTheParticleFileIsRead) {
  const Refused cases[] = {
      {"model code 3", with([](Settings& s) { s.modelCode = "3"; }),
       "line 4: model code 3 is neither 1 (quadratic) nor 2 (linear)", "3,0,0.01,"},
      {"model code 0", with([](Settings& s) { s.modelCode = "0"; }),
       "line 4: model code 0 is neither 1 (quadratic) nor 2 (linear)", "0,0,0.01,"},
      {"model 1 with B = 0", with([](Settings& s) {
         s.modelCode = "1";
         s.coefficientA = "4.2";
         s.coefficientB = "0";
       }),
       "line 6: model 1 with B = 0 has no root; for a first-order curve use model 2 with A = 0 "
       "and B = 1/D10 (m\u00b2/J)",
       "1,4.2,0,mJ/cm^2"},
      {"a decimal comma in A", with([](Settings& s) {
         s.modelCode = "1";
         s.coefficientA = "17,5";
         s.coefficientB = "1.5";
       }),
       "line 5, column 1: \"17,5\" is read as 17, since a comma ends a number; for 17.5 write a "
       "decimal point",
       "1,17,1.5,mJ/cm^2"},
      {"a decimal comma in B", with([](Settings& s) { s.coefficientB = "0,0085"; }),
       "line 6, column 1: \"0,0085\" is read as 0, since a comma ends a number; for 0.0085 write a "
       "decimal point",
       "2,0,0,J/m^2"},
      // A number that holds its point or exponent already had no decimal comma.
      {"a comma after a point in B", with([](Settings& s) { s.coefficientB = "1.5,2"; }),
       "line 6, column 1: \"1.5,2\" is read as 1.5, since a comma ends a number; the 2 after "
       "the comma is no part of it",
       "2,0,1.5,J/m^2"},
      {"a comma after an exponent in A", with([](Settings& s) { s.coefficientA = "1e-2,5"; }),
       "line 5, column 1: \"1e-2,5\" is read as 1e-2, since a comma ends a number; the 5 after "
       "the comma is no part of it",
       "2,0.01,0.01,J/m^2"},
      {"a decimal comma with an exponent in A",
       with([](Settings& s) { s.coefficientA = "1,5e-2"; }),
       "line 5, column 1: \"1,5e-2\" is read as 1, since a comma ends a number; for 1.5e-2 write "
       "a decimal point",
       "2,1,0.01,J/m^2"},
      {"commas in a capacity", with([](Settings& s) { s.particleCapacity = "1,000,000"; }),
       "line 2, column 1: \"1,000,000\" is read as 1, since a comma ends a number; for 1000000 "
       "write it without commas",
       "2,0,0.01,J/m^2"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::string particles = uniformRealizations({{3, "100"}, {2, "300"}});
    writeFile(folder.file("output.dpm"), particles);
    writeFile(folder.file("x.txt"), settingsFile(c.settings));
    Settings good;
    good.reportFile = "good.red";
    writeFile(folder.file("good.txt"), settingsFile(good));
    writeFile(folder.file("x.red"), earlierReport);
    const RunResult run = runUvredWith(folder.path, {"--summary", "s.csv", "x.txt", "good.txt"});
    EXPECT_EQ(run.out, "x.txt: failed: invalid setting\n" + goodLine);
    EXPECT_EQ(run.err, runDiagnostic("x.txt", "invalid setting", folder.file("x.txt"), c.reason));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(folder.file("s.csv")), header + "x.txt,output.dpm,x.red," +
                                                  c.settingsFields +
                                                  ",,,,,,,,,,,invalid setting\r\n" + goodRow);
    EXPECT_EQ(readFile(folder.file("x.red")), earlierReport);
    EXPECT_EQ(readFile(folder.file("x.txt")), settingsFile(c.settings));
    EXPECT_EQ(readFile(folder.file("output.dpm")), particles);
  }
}

// Model 1's curves that cannot give this file's REDs, refused once its
// doses are read (the fixture's doses are 10 and 30 mJ/cm^2, their mean
// 18): a dose beyond the turning point of B < 0, of which the run warns
// first, and a B negligible against A. A file without a record is refused
// as such, where the dialogue meets its math stop.
TEST(BatchSettings, ThatDoNotFitTheDosesAreRefusedRightAfterTheRead) {
  const std::string particles = uniformRealizations({{3, "100"}, {2, "300"}});
  const auto quadratic = [](const char* a, const char* b) {
    Settings settings;
    settings.modelCode = "1";
    settings.coefficientA = a;
    settings.coefficientB = b;
    settings.reportFile = "x.red";
    return settings;
  };
  struct Case {
    const char* name;
    Settings settings;
    std::string particles;
    std::string warning;  // of the settings file, before the read
    std::string kind;
    std::string path;  // "": the settings file
    std::string reason;
  };
  const std::string turning =
      "line 6: model 1 with B = -0.2 < 0 turns back at the dose -A\u00b2/(4B) = 22.05 "
      "mJ/cm\u00b2 (220.5 J/m\u00b2): a dose beyond it has no log inactivation and is refused";
  const Case cases[] = {
      {"DoseBeyondTheTurningPoint", quadratic("4.2", "-0.2"), particles, turning, "invalid setting",
       "",
       "line 6: the dose 300 J/m\u00b2 (30 mJ/cm\u00b2) of particle 1 of realization 2 (record 4 "
       "of @) lies beyond the turning point 22.05 mJ/cm\u00b2 of model 1 with B = -0.2, where the "
       "curve has no log inactivation"},
      {"NegligibleB", quadratic("17.5", "1e-20"), particles, "", "invalid setting", "",
       "line 6: model 1 with B = 1e-20 is negligible against A = 17.5 at the mean dose 18 "
       "mJ/cm\u00b2 of @ (4\u00b7B\u00b7d/A\u00b2 = 2.35102e-21, below 1e-08): the "
       "quadratic's root cancels to nothing in rounding; for this first-order curve use model 2 "
       "with A = 0 and B = 1/(10\u00b7A) = 0.00571429 m\u00b2/J"},
      {"NoRecord", quadratic("17.5", "1.5"), particleHeader, "", "end of file during a read",
       "output.dpm", "the file holds no record after its header lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    writeFile(folder.file("output.dpm"), c.particles);
    writeFile(folder.file("x.txt"), settingsFile(c.settings));
    writeFile(folder.file("x.red"), earlierReport);
    const RunResult run = runUvredWith(folder.path, {"x.txt"});
    const std::string failedPath = folder.file(c.path.empty() ? "x.txt" : c.path);
    std::string reason = c.reason;
    if (const std::size_t at = reason.find('@'); at != std::string::npos)
      reason.replace(at, 1, shownPath(folder.file("output.dpm")));
    EXPECT_EQ(run.out, "x.txt: failed: " + c.kind + "\n");
    EXPECT_EQ(run.err,
              (c.warning.empty() ? "" : runWarningLine("x.txt", folder.file("x.txt"), c.warning)) +
                  runDiagnostic("x.txt", c.kind, failedPath, reason));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(folder.file("x.red")), earlierReport);
  }
  // Within the turning point the run goes on, and has warned.
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), particles);
  writeFile(folder.file("x.txt"), settingsFile(quadratic("4.2", "-0.1")));
  const RunResult run = runUvredWith(folder.path, {"x.txt"});
  EXPECT_EQ(run.err, runWarningLine("x.txt", folder.file("x.txt"),
                                    "line 6: model 1 with B = -0.1 < 0 turns back at the dose "
                                    "-A\u00b2/(4B) = 44.1 mJ/cm\u00b2 (441 J/m\u00b2): a dose "
                                    "beyond it has no log inactivation and is refused"));
  EXPECT_EQ(run.status, 0);
}

// A remark after a value is no decimal comma, nor a comma that separates
// the value from it; the settings that can be right run.
TEST(BatchSettings, CommasThatEndAValueAreNoDecimalCommas) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  writeFile(folder.file("good.txt"),
            "output.dpm\n100, 5 is plenty\n10 ,5\n2,\n0 , 1\n0.01,x\ngood.red\n");
  const RunResult run = runUvredWith(folder.path, {"good.txt"});
  EXPECT_EQ(run.out, goodLine);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The math stop keeps the dialogue's three lines; the line after them says
// which run stopped, which -q would otherwise leave unsaid.
TEST(BatchSettings, MathStopIsFollowedByTheRunItStopped) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  Settings huge;
  huge.coefficientB = "1e30";  // every surviving fraction 0
  writeFile(folder.file("math.txt"), settingsFile(huge));
  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "-q" : "lines per run");
    std::vector<std::string> arguments{"math.txt"};
    if (quiet) arguments.insert(arguments.begin(), "-q");
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.out, quiet ? "" : "math.txt: failed: math error\n");
    EXPECT_EQ(run.err,
              "\nrun-time error M6202: MATH\n- log10: SING error\n"
              "uvred: math.txt: stopped by the math error above\n");
    EXPECT_EQ(run.status, 3);
  }
}

// Memory that cannot be had names the file it was for and what it was:
// with the address space a little beyond what the program needs to start,
// a settings line of 3 MiB needs a larger line buffer than it gets. Each
// limit ends the run as without one, or with that diagnostic; the loader
// may fail first at the smallest.
TEST(BatchSettings, OutOfMemoryNamesTheFileAndWhatCouldNotBeHad) {
#ifdef UVRED_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limits allow";
#endif
  if (windowsProgram()) GTEST_SKIP() << "wine reserves more address space than the limits allow";
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  Settings good;
  good.reportFile = "good.red";
  good.realizationCapacity = "10" + std::string(std::size_t{3} << 20, ' ');
  writeFile(folder.file("good.txt"), settingsFile(good));
  const std::string lead =
      "uvred: good.txt: out of memory: " + folder.file("good.txt") + ": a line buffer of ";
  int named = 0;
  for (long mebibytes = 4; mebibytes <= 24; ++mebibytes) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB of address space");
    RunOptions options;
    options.addressSpaceLimit = mebibytes << 20;
    options.arguments = {"--threads", "1", "good.txt"};
    const RunResult run = runUvred(folder.path, "", options);
    if (run.status == 127 && run.out.empty()) continue;  // the loader could not map a library
    // So tight a limit that the C++ run-time could not even allocate the
    // exception object: it ends the process before uvred can say anything.
    if (run.status == 134 && run.err == "terminate called without an active exception\n") continue;
    if (run.status == 0) {
      EXPECT_EQ(run.out, goodLine);
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_EQ(run.out, "good.txt: failed: out of memory\n");
    EXPECT_EQ(run.err.substr(0, lead.size()), lead);
    EXPECT_EQ(run.err.substr(run.err.size() - 7), " bytes\n");
    EXPECT_EQ(run.status, 5);
    ++named;
  }
  EXPECT_GT(named, 0) << "no limit met the line buffer";
}

}  // namespace

namespace {

// A batch keeps no particle names, and asks for no table of them: capacities
// whose name table would pass 4 GiB, while the doses' table fits, are taken.
// The dialogue refuses them as it always has.
TEST(BatchSettings, TableTooLargeCountsOnlyTheTablesAllocated) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  Settings settings;
  settings.particleCapacity = "143165577";  // 30 bytes a name: just beyond 4 GiB
  settings.realizationCapacity = "2";
  writeFile(folder.file("wide.txt"), settingsFile(settings));
  const RunResult batch = runUvredWith(folder.path, {"wide.txt"});
  EXPECT_EQ(batch.err, "");
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.out,
            "wide.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n");
  const RunResult dialogue = runUvred(folder.path, "wide.txt\n\n");
  EXPECT_EQ(dialogue.err, diagnostic("table too large", folder.file("wide.txt"),
                                     "the particle-name table of 143165577 x 2 entries of 30 bytes "
                                     "is larger than 4294967295 bytes"));
  EXPECT_EQ(dialogue.status, 5);
}

}  // namespace
