// The sample files of tests/data/, each in a layout the solver really
// writes, read with --dose, --split and --weight: the distribution table of
// each (the REDs, the weighted percentiles and means) against the rows that
// tools/distribution_reference.py --layouts works out apart from uvred. And
// each way the default reading goes wrong on such files, with what the new
// options give instead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// The CSV ends its lines with CRLF. This header carries its own, and so do the rows in LayoutRun,
// so that header + rows is the whole expected output, byte for byte.
const std::string distributionHeader =
    "settings,realization,particles,dose_min,dose_p05,dose_p10,dose_p50,dose_p90,dose_p95,"
    "dose_max,dose_mean,red,red_to_mean\r\n";

// One settings file and the options it is read with. The cases below fill the fields by position
// and all of them have the same type, so two swapped values still compile: weight stands before
// split here, although the command line gets --split first.
struct LayoutRun {
  // Also the first cell of each expected row and the name GoogleTest prints for the case, so it
  // has to agree with the text in rows.
  const char* settings;
  const char* sample;
  const char* model;
  const char* a;
  const char* b;
  // A column name or a column number, as "13" for ids.txt. Names match without regard to case:
  // "uv-dose" finds the UV-Dose of upper_case_uvt.dpm, and "UV-DOSE" the uv-dose of crlf.dpm.
  const char* dose;
  const char* weight;  // "" for none
  const char* split;
  // One row a realization, then the "all" row. Its doses are pooled over the particles, but its
  // red is the plain mean of the realizations' REDs. For appended.txt, with 80, 70, 75 and 75
  // particles, (12.94196 + 12.767769 + 13.251905 + 15.467141) / 4 = 13.607193, while the dose mean
  // 17.8402 weighs the four means by those counts. The last cell is red / dose_mean: 13.607193 /
  // 17.8402 = 0.7627.
  const char* rows;  // as tools/distribution_reference.py --layouts prints them
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutRun. Without it a case would be shown as the raw bytes of its pointers, which say nothing
// to a reader and may change from run to run.
void PrintTo(const LayoutRun& run, std::ostream* os) { *os << run.settings; }

// A folder holding the sample file and a settings file for it.
void prepare(const TemporaryFolder& folder, const std::string& settings, const std::string& sample,
             const char* model = "1", const char* a = "18.5", const char* b = "2.0") {
  // The program gets a copy, so a test may overwrite or remove the sample in its folder without
  // touching tests/data/.
  writeFile(folder.file(sample), sourceFile("tests/data/" + sample));
  Settings s;
  s.particleFile = sample;
  // Both capacities are well above what the samples need: the largest tables here show 300
  // particles, and the most realizations a summary line reports is 8.
  s.particleCapacity = "5000";
  s.realizationCapacity = "50";
  // Tests that leave out the last three arguments compute with model 1, 18.5 and 2.0, even for a
  // sample whose table case uses model 2. That is why upper_case_uvt.dpm has a RED of 129.2 in the
  // table and of 14.638 in the failure test.
  s.modelCode = model;
  s.coefficientA = a;
  s.coefficientB = b;
  // For "steady.txt" this gives "steady.txt.red", the name the summaries show in their report_file
  // cell and the file whose absence the --columns test checks.
  s.reportFile = settings + ".red";
  writeFile(folder.file(settings), settingsFile(s));
}

// The fixture has no state of its own. It ties the parameter type to the test body and to the list
// of samples, both of which refer to it by name.
class Layout : public ::testing::TestWithParam<LayoutRun> {};

// The output is compared as exact text, so a change in the last printed digit fails the case. The
// doses and the RED have about 8 significant digits, while dose_mean and red_to_mean have up to
// 17, so those two also pin how the sums are accumulated.
TEST_P(Layout, DistributionIsTheReferenceReadings) {
  const LayoutRun& run = GetParam();
  TemporaryFolder folder;
  prepare(folder, run.settings, run.sample, run.model, run.a, run.b);
  // The "-" after --distribution sends the table to standard output, where the test can compare it
  // without reading a file back.
  std::vector<std::string> arguments = {"-q",     "--distribution", "-",      "--dose",
                                        run.dose, "--split",        run.split};
  // An empty weight leaves the option out altogether, so the particles count equally; passing ""
  // would instead ask for a column of that name.
  if (*run.weight != '\0') arguments.insert(arguments.end(), {"--weight", run.weight});
  arguments.push_back(run.settings);
  const RunResult result = runUvredWith(folder.path, arguments);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, distributionHeader + run.rows);
  // The sample file is only read.
  EXPECT_EQ(readFile(folder.file(run.sample)), sourceFile(std::string("tests/data/") + run.sample));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Layout,
    ::testing::Values(
        LayoutRun{"steady.txt", "steady_12_columns.dpm", "1", "18.5", "2.0", "uv-dose", "", "name",
                  "steady.txt,1,75,4.354968,7.8265166,8.2413435,14.877859,36.00756,44.0659,74."
                  "19768,18.652622522989912,14.22398,0.7625726587464949\r\n"
                  "steady.txt,2,75,3.9380322,5.071967,7.5712724,15.16564,38.26115,43.49841,56."
                  "12449,18.710356725056965,13.971775,0.7467401749866478\r\n"
                  "steady.txt,3,75,5.073563,5.587751,6.219637,15.95697,34.00722,43.390602,53.87511,"
                  "18.047167963663732,13.669701,0.757442976653248\r\n"
                  "steady.txt,4,75,3.3584702,6.138959,6.837275,17.906681,34.994602,37.971107,49."
                  "73555,18.912222722371418,14.583076,0.771092628161894\r\n"
                  "steady.txt,all,300,3.3584702,5.96855,7.2643304,15.87209,35.35419,41.44271,74."
                  "19768,18.580592483520523,14.112133,0.759509312668009\r\n"},
        LayoutRun{"unsteady.txt", "unsteady_13_columns.dpm", "1", "18.5", "2.0", "uv-dose", "",
                  "position",
                  "unsteady.txt,1,60,3.134848,4.843319,5.722102,12.50447,27.98405,31.166681,74."
                  "32711,15.648260542551675,11.920184,0.7617577751228606\r\n"
                  "unsteady.txt,2,60,2.658159,5.482912,7.434409,15.14669,32.61073,39.92957,50."
                  "186638,18.06346104621887,13.737592,0.7605182477665241\r\n"
                  "unsteady.txt,3,60,5.694756,5.977549,7.1248717,14.615221,32.268578,44.43479,76."
                  "60904,18.77010416030884,13.83062,0.7368429974543174\r\n"
                  "unsteady.txt,4,60,2.571054,3.795322,6.839328,15.700541,34.72392,42.16636,64."
                  "31065,18.645338179270425,13.649529,0.7320612437197628\r\n"
                  "unsteady.txt,5,60,2.998644,5.536407,6.304653,18.52014,28.10883,32.062202,57."
                  "67553,18.646824534734083,14.404017,0.7724648999401712\r\n"
                  "unsteady.txt,all,300,2.571054,5.6502733,6.839328,14.94931,30.895458,39.92957,76."
                  "60904,17.954797692616786,13.508388,0.7523553201141104\r\n"},
        LayoutRun{"upper.txt", "upper_case_uvt.dpm", "2", "0.05", "0.0085", "uv-dose", "",
                  "position",
                  "upper.txt,1,60,53.75755,64.04745,78.11629,185.7284,360.8446,437.2854,535.0827,"
                  "212.34776458740234,138.70107,0.6531788330005575\r\n"
                  "upper.txt,2,60,44.71544,55.50895,65.14364,158.8164,315.1558,392.6662,800.197,"
                  "196.74801483154297,123.69615,0.6287034298125344\r\n"
                  "upper.txt,3,60,40.47062,74.661,92.83611,174.9145,330.7448,435.2668,839.8652,211."
                  "0490837097168,145.31018,0.6885136770549852\r\n"
                  "upper.txt,4,60,37.70358,53.36312,54.92246,152.6124,327.2828,398.9368,614.3844,"
                  "188.20106512705485,120.31157,0.6392714575374197\r\n"
                  "upper.txt,5,60,55.46079,58.96693,69.53614,138.914,298.7681,312.579,452.6691,161."
                  "9643519083659,118.077644,0.7290347718919592\r\n"
                  "upper.txt,all,300,37.70358,58.80871,72.58408,164.9935,330.0636,422.4509,839."
                  "8652,194.06205603281657,129.21933,0.6658660248973809\r\n"},
        LayoutRun{"ids.txt", "ids_tabs.dpm", "1", "18.5", "2.0", "13", "", "count:50",
                  "ids.txt,1,50,3.281919,7.106276,7.4174433,15.732829,29.89,41.27591,59.27909,18."
                  "55854502868652,14.450658,0.7786525194839695\r\n"
                  "ids.txt,2,50,2.6707358,3.877287,6.308187,13.1192,34.595818,46.65933,52.81974,17."
                  "26558446502685,12.529538,0.725694411329189\r\n"
                  "ids.txt,3,50,3.218593,5.51954,7.536532,14.328779,34.632347,45.10945,87.20625,18."
                  "739900634765625,13.7125025,0.7317275980703043\r\n"
                  "ids.txt,all,150,2.6707358,6.121581,7.4174433,14.81547,34.595818,45.10945,87."
                  "20625,18.188010042826345,13.564233,0.7457788287060502\r\n"},
        LayoutRun{"crlf.txt", "crlf.dpm", "1", "18.5", "2.0", "UV-DOSE", "", "position",
                  "crlf.txt,1,50,3.673718,6.387108,6.793958,17.39186,37.92083,53.16623,59.67589,20."
                  "965587066650393,14.889539,0.7101894508185822\r\n"
                  "crlf.txt,2,50,5.042068,5.751793,7.3616347,16.60784,32.48104,36.27029,40.82101,"
                  "18.921466423034666,14.694367,0.7765977054962174\r\n"
                  "crlf.txt,3,50,4.621007,6.9516745,7.3860445,15.045509,32.03897,43.32207,61."
                  "222668,18.73435575866699,14.286662,0.7625915876576771\r\n"
                  "crlf.txt,4,50,5.1367884,6.182145,7.0804734,15.12032,29.003971,37.87554,50."
                  "519768,17.17449411010742,14.025896,0.8166701145586155\r\n"
                  "crlf.txt,all,200,3.673718,6.126439,7.3616347,16.20285,32.93792,40.30154,61."
                  "222668,18.94897583961487,14.474115,0.7638468429224764\r\n"},
        LayoutRun{"no_name.txt", "no_name.dpm", "1", "18.5", "2.0", "uv-dose", "", "position",
                  "no_name.txt,1,60,4.401826,4.983893,6.012032,16.276539,39.3858,46.17464,67.10647,"
                  "19.546632073720293,13.651473,0.6984053822603542\r\n"
                  "no_name.txt,2,60,3.78791,4.902236,6.503826,16.996359,30.56747,33.4821,38.85102,"
                  "16.9709707069397,13.730173,0.8090387608380839\r\n"
                  "no_name.txt,3,60,3.6994042,6.001633,7.9558053,16.29994,33.06921,35.98651,91."
                  "8681,20.09262983322144,14.9083395,0.7419804985297437\r\n"
                  "no_name.txt,4,60,4.743886,5.916607,7.942865,18.399632,35.76696,51.705544,78."
                  "84526,21.636371504465746,16.004416,0.7396996076158912\r\n"
                  "no_name.txt,5,60,2.803206,4.5313883,6.065987,12.77131,29.294641,31.32835,71."
                  "87654,16.51853361129761,12.638493,0.7651098385382468\r\n"
                  "no_name.txt,all,300,2.803206,5.309677,7.3630257,16.276539,33.4821,42.186802,91."
                  "8681,18.953027545928954,14.186579,0.7485125379695646\r\n"},
        LayoutRun{"appended.txt", "appended_trials.dpm", "1", "18.5", "2.0", "uv-dose", "", "name",
                  "appended.txt,1,80,5.207912,6.437977,7.099337,13.487421,35.33069,39.66769,69."
                  "094894,17.06365144252777,12.94196,0.7584519865731997\r\n"
                  "appended.txt,2,70,3.357261,4.65804,6.5291314,13.30052,27.41589,39.8236,54.39718,"
                  "16.475132669721333,12.767769,0.7749721423080498\r\n"
                  "appended.txt,3,75,3.6760151,6.0342913,7.278572,15.491679,27.86167,32.423943,40."
                  "077812,16.373106236775715,13.251905,0.8093702715688126\r\n"
                  "appended.txt,4,75,2.431618,4.300048,6.4200335,18.93551,37.93315,41.89222,69."
                  "73691,21.409698641459155,15.467141,0.7224361916742083\r\n"
                  "appended.txt,all,300,2.431618,5.6455603,6.963711,14.98028,31.506079,39.66769,69."
                  "73691,17.840205893834415,13.607193,0.76272623052331\r\n"},
        LayoutRun{"parcels.txt", "fractional_parcels.dpm", "1", "18.5", "2.0", "uv-dose",
                  "n-in-parcel", "name",
                  "parcels.txt,1,60,4.666105,5.362082,6.246901,13.555181,34.76532,48.2569,59.87098,"
                  "18.203643878739996,12.684593,0.6968161586317291\r\n"
                  "parcels.txt,2,60,5.040176,5.756352,6.567317,15.185201,30.64058,32.87754,44."
                  "20506,17.070005436514005,13.841213,0.8108499600539657\r\n"
                  "parcels.txt,3,60,4.597638,5.5050383,8.26292,13.50588,28.56133,40.146797,73."
                  "01386,17.917076463532517,13.562425,0.7569552257776684\r\n"
                  "parcels.txt,4,60,5.291986,6.560009,6.640338,15.388989,30.43451,35.841972,60."
                  "019234,18.05088308966762,13.476861,0.7466039712913121\r\n"
                  "parcels.txt,all,240,4.597638,5.7697577,6.8107567,14.92897,30.793201,35.94751,73."
                  "01386,17.810485068674353,13.391273,0.7518757907618044\r\n"},
        LayoutRun{"parcels_linear.txt", "fractional_parcels.dpm", "2", "0.05", "0.0085", "uv-dose",
                  "n-in-parcel", "position",
                  "parcels_linear.txt,1,60,46.66105,53.62082,62.46901,135.5518,347.6532,482.569,"
                  "598.7098,182.03643878739996,110.83173,0.6088436713105198\r\n"
                  "parcels_linear.txt,2,60,50.40176,57.56352,65.67317,151.852,306.4058,328.7754,"
                  "442.0506,170.70005436514015,124.423035,0.7288986235576621\r\n"
                  "parcels_linear.txt,3,60,45.97638,55.05038,82.6292,135.0588,285.6133,401.468,730."
                  "1386,179.17076463532513,122.72567,0.6849648161664617\r\n"
                  "parcels_linear.txt,4,60,52.91986,65.60009,66.40338,153.8899,304.3451,358.4197,"
                  "600.1923,180.5088308966762,119.48933,0.6619583423342144\r\n"
                  "parcels_linear.txt,all,240,45.97638,57.69758,68.10757,149.2897,307.932,359.4751,"
                  "730.1386,178.10485068674362,119.36744,0.6702088057105571\r\n"}));

// A steady file holds the solver's 12 numbers and the user's dose: no 14th
// number for the default reading, which stops where the record closes.
TEST(LayoutFailures, TheDefaultReadingOfAShortRecordStopsAndDoseReadsIt) {
  TemporaryFolder folder;
  prepare(folder, "steady.txt", "steady_12_columns.dpm");
  const RunResult plain = runUvredWith(folder.path, {"steady.txt"});
  // A failed settings file is reported twice: a short line among the results on standard output,
  // and the full diagnostic with its place in the file on standard error.
  EXPECT_EQ(plain.out, "steady.txt: failed: value syntax error\n");
  EXPECT_EQ(plain.err,
            runDiagnostic("steady.txt", "value syntax error", folder.file("steady_12_columns.dpm"),
                          "line 3, column 173: \")\" is not a number; the header names 13 "
                          "columns, while the default reading takes a 14th number as the dose: "
                          "name the dose column with --dose (uvred --columns FILE lists the "
                          "columns)"));
  // Status 1 stands for a settings file that failed. The tests further down expect 64 for a
  // refused command line and 2 for a file that --columns cannot find.
  EXPECT_EQ(plain.status, 1);
  // The split is by name because this sample falls into 8 realizations when it is split by
  // position, as a later test shows.
  const RunResult read =
      runUvredWith(folder.path, {"--dose", "uv-dose", "--split", "name", "steady.txt"});
  EXPECT_EQ(read.out,
            "steady.txt: 4 realizations of 75 particles: RED 14.112 mJ/cm^2 +- 0.61602 (95%)\n");
  EXPECT_EQ(read.status, 0);
}

// UVT before the dose: the default reading takes the 14th number, the UVT,
// and reports a RED of it without a word; --dose takes the dose by name.
TEST(LayoutFailures, TheDoseAfterAUserColumnIsTakenByName) {
  TemporaryFolder folder;
  prepare(folder, "upper.txt", "upper_case_uvt.dpm");
  const RunResult plain = runUvredWith(folder.path, {"upper.txt"});
  // The figure is wrong but looks like a result. The first record's UVT is 0.9369, and a dose in
  // J/m^2 is a tenth of that number in mJ/cm^2, so values near 0.9 come out as a RED near 0.09.
  EXPECT_EQ(
      plain.out,
      "upper.txt: 5 realizations of 60 particles: RED 0.091473 mJ/cm^2 +- 0.00011445 (95%)\n");
  // The header names the columns: the 14th is no dose, and the run says so.
  const std::string taken =
      "line 2: the header names 15 columns, the 14th \"UVT\", which the default reading takes "
      "as the dose: name the dose column with --dose (uvred --columns FILE lists the columns)";
  EXPECT_EQ(plain.err, runWarningLine("upper.txt", folder.file("upper_case_uvt.dpm"), taken));
  // The dialogue gets the settings name as typed input. It has to give the same warning text as
  // the command line, though through a different helper, since the batch line also names the
  // settings file.
  const RunResult dialogue = runUvred(folder.path, "upper.txt\n\n");
  EXPECT_EQ(dialogue.err, warningLine(folder.file("upper_case_uvt.dpm"), taken));
  // The warning does not change the status: a run that reads the doubtful column still counts as
  // done.
  EXPECT_EQ(dialogue.status, 0);
  // No --split is given, so the file is divided by position, which here yields the same 5
  // realizations of 60 as the default reading above.
  const RunResult read = runUvredWith(folder.path, {"--dose", "uv-dose", "upper.txt"});
  EXPECT_EQ(read.out,
            "upper.txt: 5 realizations of 60 particles: RED 14.638 mJ/cm^2 +- 1.7738 (95%)\n");
  // Once the dose column is named, nothing is left to doubt and the warning has to go.
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.status, 0);
}

// A record line that ends after its numbers' ")" (tests/data/no_name.dpm's
// "))", and the form with one ")") is a whole record without a name to the
// command line, its figures those of --dose, at one thread and more; the
// dialogue takes the name from the next line, as it always has, and says so.
TEST(LayoutFailures, ARecordLineEndingAfterItsNumbersIsAWholeRecord) {
  const std::string twoClosings = sourceFile("tests/data/no_name.dpm");
  std::string oneClosing;
  // Walks the sample line by line, keeping each newline with its line. It relies on the file
  // ending in a newline: end is then one past it, and the last turn leaves at equal to the size.
  // Without that newline, npos + 1 would wrap to 0 and send the walk back to the start.
  for (std::size_t at = 0; at < twoClosings.size();) {
    const std::size_t end = twoClosings.find('\n', at) + 1;
    std::string line = twoClosings.substr(at, end - at);
    // Turns "...e+01))\n" into "...e+01)\n": with the newline last, size() - 2 is the place of the
    // second parenthesis. Lines with another ending pass unchanged, and the size test keeps the
    // subtraction from wrapping on very short ones.
    if (line.size() > 3 && line.compare(line.size() - 3, 3, "))\n") == 0)
      line.erase(line.size() - 2, 1);
    oneClosing += line;
    at = end;
  }
  // Proves that the rewriting took place, since "e+01))\n" does not contain this text. Otherwise
  // the second turn of the loop below would test the first form again and pass for nothing. ASSERT
  // is used because the rest has no meaning then.
  ASSERT_NE(oneClosing.find("e+01)\n"), std::string::npos);
  for (const std::string& particles : {twoClosings, oneClosing}) {
    SCOPED_TRACE(particles == oneClosing ? "one \")\"" : "\"))\"");
    // A new folder for each form, so that no summary left by the first can be taken for one of the
    // second.
    TemporaryFolder folder;
    prepare(folder, "no_name.txt", "no_name.dpm");
    // Replaces the copy that prepare made. In the first turn the content is the same, in the
    // second it has the single parenthesis.
    writeFile(folder.file("no_name.dpm"), particles);
    const RunResult read =
        runUvredWith(folder.path, {"--dose", "uv-dose", "--summary", "dose.csv", "no_name.txt"});
    const std::string figures =
        "no_name.txt: 5 realizations of 60 particles: RED 14.187 mJ/cm^2 +- 1.6055 (95%)\n";
    EXPECT_EQ(read.out, figures);
    // The same figures, to the last digit of the table.
    EXPECT_NE(readFile(folder.file("dose.csv"))
                  .find(",5,300,60,60,14.186579,1.2958283,0.57951206,2.7705,1.6055381,19.924065,ok,"
                        "uv-dose,,"),
              std::string::npos);
    // No --dose here: the dose is the 14th number in this file, so the default reading has to
    // reach the same figures, with one thread as with eight.
    for (const char* threads : {"1", "8"}) {
      const RunResult plain = runUvredWith(
          folder.path, {"--threads", threads, "--summary", "plain.csv", "no_name.txt"});
      EXPECT_EQ(plain.out, figures);
      EXPECT_EQ(plain.err, "");
      EXPECT_EQ(plain.status, 0);
      // Without --dose the summary ends at status; the dose_column, weight_column and split cells
      // appear with the option. Both thread counts write to the same file name, so the full
      // comparison also shows that the second run replaced the file instead of adding to it.
      EXPECT_EQ(readFile(folder.file("plain.csv")),
                "settings,particle_file,report_file,model,A,B,unit,realizations,particles,"
                "min_particles,max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status\r\n"
                "no_name.txt,no_name.dpm,no_name.txt.red,1,18.5,2,mJ/cm^2,5,300,60,60,14.186579,"
                "1.2958283,0.57951206,2.7705,1.6055381,19.924065,ok\r\n");
    }
    // A study reads the file as the batch does.
    writeFile(folder.file("organisms.csv"), "name,model,A,B\nMS2,1,18.5,2.0\n");
    // The organism has the model and coefficients of the settings file, so the figures have to be
    // the same to the last digit. The particle file is given directly, which leaves the settings
    // and report_file cells empty.
    const RunResult study = runUvredWith(
        folder.path, {"--organisms", "organisms.csv", "-q", "--summary", "-", "no_name.dpm"});
    EXPECT_EQ(study.out,
              "settings,organism,particle_file,report_file,model,A,B,unit,dose_unit,realizations,"
              "particles,min_particles,max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,"
              "status\r\n,MS2,no_name.dpm,,1,18.5,2,mJ/cm^2,J/m^2,5,300,60,60,14.186579,1.2958283,"
              "0.57951206,2.7705,1.6055381,19.924065,ok\r\n");
    EXPECT_EQ(study.err, "");
    // The dialogue: every second record is the name of the one before.
    const RunResult dialogue = runUvred(folder.path, "no_name.txt\n\n");
    EXPECT_EQ(dialogue.err,
              warningLine(folder.file("no_name.dpm"),
                          "line 3: the record on this line ends before its two texts and takes "
                          "them from the next line, whose own record is not read: 150 records "
                          "are read as another record's texts; --dose reads the file as one "
                          "record a line"));
    // Half of the first realization's 60 records are left as particles, hence 30.
    EXPECT_NE(dialogue.out.find(pair(1, 30)), std::string::npos);
    EXPECT_EQ(dialogue.status, 0);
    EXPECT_EQ(readFile(folder.file("no_name.dpm")), particles);
  }
}

// Rounded positions put later particles at the injection point: by
// position the file falls into fragments, each warned of against the
// largest realization; by name it is read as it was written.
TEST(LayoutFailures, ARecurringFirstPositionIsWarnedOfAndSplitByName) {
  TemporaryFolder folder;
  prepare(folder, "steady.txt", "steady_12_columns.dpm");
  const RunResult position = runUvredWith(folder.path, {"--dose", "uv-dose", "steady.txt"});
  std::string warnings;
  // The limit is a tenth of 75, so 7.5 particles: 5, 3, 1 and 3 fall under it. The other four
  // realizations share the remaining 288 records and get no warning. The counts are written out as
  // text because 1 takes the singular.
  for (const auto& [realization, count] : std::vector<std::pair<int, std::string>>{
           {2, "5 particles"}, {3, "3 particles"}, {5, "1 particle"}, {7, "3 particles"}})
    warnings += "uvred: steady.txt: warning: realization " + std::to_string(realization) +
                " holds " + count +
                ", under a tenth of the largest 75: the reference position may recur inside a "
                "realization\n";
  EXPECT_EQ(position.err, warnings);
  // Each fragment counts as a full realization in the mean, so a RED from a single particle weighs
  // as much as one from 75. That moves the mean from 14.112 to 13.739 and widens the interval from
  // 0.616 to 2.7144.
  EXPECT_EQ(
      position.out,
      "steady.txt: 8 realizations of 1 to 75 particles: RED 13.739 mJ/cm^2 +- 2.7144 (95%)\n");
  const RunResult named = runUvredWith(
      folder.path, {"--summary", "-", "--dose", "uv-dose", "--split", "name", "steady.txt"});
  EXPECT_EQ(named.err, "");
  // The figures follow from one another: with 4 realizations se_red is 0.38718787 / 2 =
  // 0.19359393, and ci95 is t times that, 3.1820004 * 0.19359393 = 0.616016, which the short
  // result line rounds to 0.61602.
  EXPECT_EQ(
      named.out,
      "settings,particle_file,report_file,model,A,B,unit,realizations,particles,"
      "min_particles,max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status,dose_column,"
      "weight_column,split\r\n"
      "steady.txt,steady_12_columns.dpm,steady.txt.red,1,18.5,2,mJ/cm^2,4,300,75,75,"
      "14.112133,0.38718787,0.19359393,3.1820004,0.616016,19.917088,ok,uv-dose,,name\r\n");
  // Every 75 records is the same split here.
  const RunResult counted =
      runUvredWith(folder.path, {"--dose", "uv-dose", "--split", "count:75", "steady.txt"});
  EXPECT_EQ(counted.out,
            "steady.txt: 4 realizations of 75 particles: RED 14.112 mJ/cm^2 +- 0.61602 (95%)\n");
}

TEST(LayoutFailures, AColumnTheFileLacksNamesTheFileAndItsColumns) {
  TemporaryFolder folder;
  prepare(folder, "crlf.txt", "crlf.dpm");
  const std::string columns =
      "1 x, 2 y, 3 z, 4 u, 5 v, 6 w, 7 diameter, 8 t, 9 parcel-mass, 10 mass, 11 n-in-parcel, "
      "12 time, 13 flow-time, 14 uv-dose";
  // The name has to match as a whole: "dose" does not find "uv-dose". The weight column "mass"
  // does exist, so the dose is the one thing wrong here.
  const RunResult named = runUvredWith(folder.path, {"--summary", "-", "--dose", "dose", "--split",
                                                     "count:10", "--weight", "mass", "crlf.txt"});
  EXPECT_EQ(named.err,
            runDiagnostic("crlf.txt", "unknown column", folder.file("crlf.dpm"),
                          "the dose column \"dose\" is none of the file's 14: " + columns));
  EXPECT_EQ(named.status, 1);
  // A failed file still gets its row. The cells from realizations to sensitivity stay empty,
  // status holds the error, and the last three repeat the options as they were given, including
  // the name that was not found.
  EXPECT_EQ(
      named.out,
      "settings,particle_file,report_file,model,A,B,unit,realizations,particles,"
      "min_particles,max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status,dose_column,"
      "weight_column,split\r\n"
      "crlf.txt,crlf.dpm,crlf.txt.red,1,18.5,2,mJ/cm^2,,,,,,,,,,,unknown column,dose,mass,"
      "count:10\r\n");
  // The dose number 14 is valid and 15 is one past the last column, so this reaches the check of
  // the weight column and its own wording.
  const RunResult numbered =
      runUvredWith(folder.path, {"--dose", "14", "--weight", "15", "crlf.txt"});
  EXPECT_EQ(numbered.err,
            runDiagnostic("crlf.txt", "unknown column", folder.file("crlf.dpm"),
                          "the weight column \"15\" is none of the file's 14: " + columns));
  EXPECT_EQ(numbered.status, 1);
}

TEST(LayoutFailures, ANegativeWeightIsAValueErrorAtItsLineAndColumn) {
  TemporaryFolder folder;
  prepare(folder, "parcels.txt", "fractional_parcels.dpm");
  std::string sample = sourceFile("tests/data/fractional_parcels.dpm");
  // The n-in-parcel of line 4, the 11th number.
  std::size_t line = sample.find('\n', sample.find('\n', sample.find('\n') + 1) + 1) + 1;
  // Skips the two opening parentheses, so that at stands on the first number of the record.
  std::size_t at = line + 2;
  // Each turn goes to the next space and past the run of spaces to the next number. Ten turns lead
  // from the 1st number to the 11th, however wide the gaps are.
  for (int i = 0; i < 10; ++i) at = sample.find_first_not_of(' ', sample.find(' ', at));
  sample.insert(at, "-");
  writeFile(folder.file("fractional_parcels.dpm"), sample);
  // Taken after the insertion, so the text starts with the minus sign, as the message has to quote
  // it.
  const std::string weight = sample.substr(at, sample.find(' ', at) - at);
  const RunResult run =
      runUvredWith(folder.path, {"--dose", "uv-dose", "--weight", "n-in-parcel", "parcels.txt"});
  // Columns count from 1, hence the + 1; the place given is that of the minus sign, not of the
  // first digit.
  EXPECT_EQ(
      run.err,
      runDiagnostic("parcels.txt", "value conversion error", folder.file("fractional_parcels.dpm"),
                    "line 4, column " + std::to_string(at - line + 1) + ": \"" + weight +
                        "\" is not a weight: a weight is a number from 0 up"));
  EXPECT_EQ(run.status, 1);
}

// A realization whose every particle weighs 0 has no weighted mean: a value
// error at the line of its first record, not the math stop's log10 DOMAIN
// error, which named neither. A FIFO, which cannot be read again, names the
// record's place among the records.
TEST(LayoutFailures, ARealizationThatWeighsNothingIsAValueErrorAtItsFirstLine) {
  // The 5 is the count of numeric columns, x, y, z, uv-dose and mass-flow; the name is text and is
  // not counted.
  const std::string header = "(outlet 5)\n(x y z uv-dose mass-flow name)\n";
  const auto line = [](const char* position, const char* weight) {
    return std::string("((") + position + " 1.0e+02 " + weight + ") injection-0:0)\n";
  };
  // Any position other than the reference one will do: such a record continues the current
  // realization, while one at the reference position starts the next.
  const char* const beside = "1.1e-01 2.0e-01 3.0e-01";
  const std::string weightless = header + line(reference.c_str(), "1.0e+00") +
                                 line(beside, "2.0e+00") + line(beside, "1.0e+00") +
                                 line(reference.c_str(), "0.0e+00") + line(beside, "0.0e+00") +
                                 line(reference.c_str(), "1.0e+00");
  TemporaryFolder folder;
  writeFile(folder.file("w.dpm"), weightless);
  Settings settings;
  settings.particleFile = "w.dpm";
  writeFile(folder.file("w.txt"), settingsFile(settings));
  const std::vector<std::string> arguments = {"--dose", "uv-dose", "--weight", "mass-flow",
                                              "w.txt"};
  // The part of the message common to both runs; the file and the FIFO differ in how they name the
  // place of the record.
  const std::string words =
      "realization 2 weighs nothing: each of its 2 particles has a weight of 0 in the column "
      "\"mass-flow\", so it has no mean surviving fraction; its first record is ";
  const RunResult run = runUvredWith(folder.path, arguments);
  EXPECT_EQ(run.out, "w.txt: failed: value conversion error\n");
  EXPECT_EQ(run.err, runDiagnostic("w.txt", "value conversion error", folder.file("w.dpm"),
                                   "line 6: " + words + "on this line"));
  EXPECT_EQ(run.status, 1);
  // The rest needs a FIFO under the name of the particle file, so the test ends here for a Windows
  // program.
  if (windowsProgram()) return;
  // The regular file has to go first, so that the FIFO can take its name and the same settings
  // file serves both runs.
  std::filesystem::remove(folder.file("w.dpm"));
  RunOptions options;
  options.arguments = arguments;
  const RunResult streamed = runUvredOnFifo(folder.path, "w.dpm", weightless, options);
  EXPECT_EQ(streamed.err, runDiagnostic("w.txt", "value conversion error", folder.file("w.dpm"),
                                        words + "record 4 of the file"));
  EXPECT_EQ(streamed.status, 1);
}

TEST(LayoutFailures, SplitAndWeightNeedDose) {
  TemporaryFolder folder;
  for (const char* option : {"--split", "--weight"}) {
    // The folder is empty and run.txt does not exist, yet the message is about the option: the
    // command line is checked before any file is opened.
    const RunResult run = runUvredWith(folder.path, {option, "name", "run.txt"});
    EXPECT_EQ(run.err,
              std::string("uvred: option '") + option + "' needs --dose\nTry 'uvred --help'.\n");
    EXPECT_EQ(run.status, 64);
  }
  // A count of 0 would give realizations without particles, so the rule starts from 1. This too is
  // refused as a usage error, with --dose present and r.txt missing.
  const RunResult rule = runUvredWith(folder.path, {"--dose", "1", "--split", "count:0", "r.txt"});
  EXPECT_EQ(rule.err,
            "uvred: option '--split': 'count:0' is none of position, name and count:N (N from "
            "1)\nTry 'uvred --help'.\n");
  EXPECT_EQ(rule.status, 64);
}

TEST(Columns, ListsTheColumnsWithTheFirstRecordsValues) {
  TemporaryFolder folder;
  prepare(folder, "steady.txt", "steady_12_columns.dpm");
  const RunResult run = runUvredWith(folder.path, {"--columns", "steady_12_columns.dpm"});
  // The closing hint depends on the count: with 13 columns there is no 14th for the default
  // reading to take, so it asks for --dose instead of naming a column.
  EXPECT_EQ(run.out,
            "steady_12_columns.dpm: surface outlet, 13 numeric columns, as the first header line "
            "gives them and the second names them\n"
            "column  name       first record\n"
            "     1  x          -4.750000e-01\n"
            "     2  y          0.000000e+00\n"
            "     3  z          0.000000e+00\n"
            "     4  u          1.286587e+00\n"
            "     5  v          4.020721e-02\n"
            "     6  w          -9.887587e-02\n"
            "     7  diameter   9.602637e-07\n"
            "     8  t          2.977233e+02\n"
            "     9  mass-flow  2.202061e-12\n"
            "    10  mass       5.556559e-16\n"
            "    11  frequency  1.675060e+00\n"
            "    12  time       1.095623e+00\n"
            "    13  uv-dose    1.373227e+02\n"
            "Without --dose, the dose would be number 14, which these records lack: give "
            "--dose.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // It writes nothing: the folder holds what it held.
  EXPECT_FALSE(fileExists(folder.file("steady.txt.red")));

  // The option takes a particle file directly, without a settings file, so the diagnostic names
  // just the particle file and nothing is printed to standard output.
  const RunResult missing = runUvredWith(folder.path, {"--columns", "missing.dpm"});
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            diagnostic("file not found", folder.file("missing.dpm"), "No such file or directory"));
  EXPECT_EQ(missing.status, 2);
}

TEST(Columns, SaysWhichColumnTheDefaultReadingTakes) {
  TemporaryFolder folder;
  prepare(folder, "upper.txt", "upper_case_uvt.dpm");
  const RunResult run = runUvredWith(folder.path, {"--columns", "upper_case_uvt.dpm"});
  const std::string out = run.out;
  // Cuts out the first line with its newline. The surface name has a dot, an equals sign and a
  // hyphen in it and has to come through as it stands.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "upper_case_uvt.dpm: surface OUTLET.2_a=b-3, 15 numeric columns, as the first header "
            "line gives them and the second names them\n");
  // Compares everything from the row of column 14 to the end. The search text has the four spaces
  // that pad the number, so it does not stop at the "column 14" of the last sentence. If the row
  // were missing, substr would throw and fail the test.
  EXPECT_EQ(out.substr(out.rfind("    14")),
            "    14  UVT          9.369175e-01\n"
            "    15  UV-Dose      1.250355e+02\n"
            "Without --dose, the dose is column 14 (UVT).\n");
}

// The histogram of weighted particles shows each bin's share of the
// weight, and its axes say so.
// The example's first header line ends in its seed, 2026: the count is the
// first record's, which the second line's names agree with.
TEST(Columns, CountsTheFirstRecordWhereTheFirstLineEndsInAnotherNumber) {
  TemporaryFolder folder;
  writeFile(folder.file("output.dpm"), sourceFile("examples/output.dpm"));
  const RunResult run = runUvredWith(folder.path, {"--columns", "output.dpm"});
  // The line has to say both where the count of 14 comes from and why 2026 was passed over, so
  // that a reader can judge the choice.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            "output.dpm: surface particle sample file \"reactor-outlet\", fluent 19.2.0, dpm "
            "sample of 300 particles per release, seed 2026, 14 numeric columns, counted in the "
            "first record; the first header line's 2026 is not the count, the second line names "
            "14\n");
  // The newline in front ties the match to the start of a row, so the 14 is the column number and
  // not part of a value.
  EXPECT_NE(run.out.find("\n    14  uv-dose      7.448358e+02\n"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST(LayoutPicture, WeightedParticlesAreDrawnAsWeightFractions) {
  TemporaryFolder folder;
  prepare(folder, "parcels.txt", "fractional_parcels.dpm");
  const RunResult weighted = runUvredWith(
      folder.path, {"--plot", "-", "--dose", "uv-dose", "--weight", "n-in-parcel", "parcels.txt"});
  EXPECT_EQ(weighted.status, 0);
  // The angle brackets make the match cover the whole text of an SVG element, not a part of a
  // longer label.
  EXPECT_NE(weighted.out.find(">Fraction of weight per bin<"), std::string::npos);
  EXPECT_NE(weighted.out.find(">Cumulative fraction of weight<"), std::string::npos);
  // The two wordings exclude each other: the weighted plot must not speak of particles per bin,
  // nor the plain one, below, of weight. A label left unchanged in either would misname the axis.
  EXPECT_EQ(weighted.out.find("Fraction of particles per bin"), std::string::npos);
  const RunResult plain =
      runUvredWith(folder.path, {"--plot", "-", "--dose", "uv-dose", "parcels.txt"});
  EXPECT_NE(plain.out.find(">Fraction of particles per bin<"), std::string::npos);
  EXPECT_EQ(plain.out.find("of weight"), std::string::npos);
  // The same doses, other heights: the weights reach the bins.
  EXPECT_NE(weighted.out.substr(weighted.out.find("<g class=\"histograms\"")),
            plain.out.substr(plain.out.find("<g class=\"histograms\"")));
}

}  // namespace
