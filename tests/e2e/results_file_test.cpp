// The results file (--json) of a study and of a batch of settings files,
// each validated against docs/results-file.schema.json by Debian's
// python3-jsonschema, and the validator shown to refuse a file that breaks
// the schema, so that the check can fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

const char* const python = "/usr/bin/python3";

bool jsonSchemaAvailable() {
  const std::string probe = std::string(python) + " -c 'import jsonschema' 2>/dev/null";
  return std::system(probe.c_str()) == 0;
}

// The validator's verdict on the file: 0 when it holds to the schema.
int validate(const TemporaryFolder& folder, const std::string& name) {
  const std::string script =
      "import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n";
  writeFile(folder.file("validate.py"), script);
  const std::string command = std::string(python) + " '" + folder.file("validate.py") + "' '" +
                              UVRED_SOURCE_DIR + "/docs/results-file.schema.json' '" +
                              folder.file(name) + "' > '" + folder.file("verdict.txt") + "' 2>&1";
  return std::system(command.c_str());
}

TEST(ResultsFile, OfAStudyAndOfSettingsFilesHoldsToItsSchema) {
  if (!jsonSchemaAvailable())
    GTEST_SKIP() << "python3-jsonschema is not installed (.ci/run installs it)";
  TemporaryFolder folder;
  copyExamples(folder);
  writeFile(folder.file("organisms.csv"),
            "name,model,A,B\nMS2,1,17.5,1.5\nQbeta,2,0.05,0.0085\nWeak,2,50,0.0001\n");
  // A suspicious split, a run that meets the math stop (model 2 with A = 50
  // leaves every particle more than alive) and a particle file that cannot
  // be read.
  writeFile(folder.file("split.dpm"), uniformRealizations({{30, "100"}, {1, "300"}, {30, "200"}}));
  const RunResult study =
      runUvredWith(folder.path, {"-q", "--organisms", "organisms.csv", "--json", "study.json",
                                 "output.dpm", "split.dpm", "missing.dpm"});
  EXPECT_NE(study.status, 0);
  ASSERT_TRUE(fileExists(folder.file("study.json"))) << study.err;
  EXPECT_EQ(validate(folder, "study.json"), 0) << readFile(folder.file("verdict.txt"));
  const std::string json = readFile(folder.file("study.json"));
  EXPECT_NE(json.find("\"status\": \"file not found\""), std::string::npos);
  EXPECT_NE(json.find("under a tenth of the largest"), std::string::npos);

  const RunResult settings = runUvredWith(
      folder.path, {"-q", "--report", "page.html", "--json", "batch.json", "ms2.txt", "qbeta.txt"});
  ASSERT_EQ(settings.status, 0) << settings.err;
  EXPECT_EQ(validate(folder, "batch.json"), 0) << readFile(folder.file("verdict.txt"));

  // The questions after the RED, in the results file too: the sensitivity
  // always, the others where they were asked, the residence times with the
  // particle file they belong to.
  const RunResult questions = runUvredWith(
      folder.path, {"-q", "--json", "questions.json", "--convergence", "c.csv", "--bootstrap", "50",
                    "--bias-against", "qbeta.txt", "--distribution", "d.csv", "--below", "5,20",
                    "ms2.txt", "qbeta.txt"});
  ASSERT_EQ(questions.status, 0) << questions.err;
  EXPECT_EQ(validate(folder, "questions.json"), 0) << readFile(folder.file("verdict.txt"));
  const std::string asked = readFile(folder.file("questions.json"));
  for (const char* member : {"\"sensitivity\": 18.57436", "\"red_bias\": 1", "\"convergence\": {",
                             "\"bootstrap\": {", "\"below\": {", "\"particles_needed\": 6200"})
    EXPECT_NE(asked.find(member), std::string::npos) << member;
  writeFile(folder.file("unsteady_13_columns.dpm"),
            sourceFile("tests/data/unsteady_13_columns.dpm"));
  writeFile(folder.file("unsteady.txt"),
            "unsteady_13_columns.dpm\n1000\n20\n1\n17.5\n1.5\nunsteady.red\n");
  const RunResult timed =
      runUvredWith(folder.path, {"-q", "--json", "timed.json", "--dose", "uv-dose", "--time",
                                 "time", "--residence", "r.csv", "unsteady.txt"});
  ASSERT_EQ(timed.status, 0) << timed.err;
  EXPECT_EQ(validate(folder, "timed.json"), 0) << readFile(folder.file("verdict.txt"));
  EXPECT_NE(readFile(folder.file("timed.json")).find("\"residence\": {\n"), std::string::npos);

  // A completed run without its realizations is no results file.
  std::string broken = readFile(folder.file("batch.json"));
  broken.replace(broken.find("\"realizations\": ["), 17, "\"realization\": [");
  writeFile(folder.file("broken.json"), broken);
  EXPECT_NE(validate(folder, "broken.json"), 0);
}

}  // namespace
