// The results file of a batch (--json FILE): everything the batch computed
// (study_results.h) as one JSON document, for scripts to read and for
// --merge to make one study of many. docs/results-file.schema.json is its
// JSON Schema; docs/results-file.md says what each member holds.
//
// The document is {"format": "uvred results", "version": 1, "study": {...},
// "sha256": "..."}: the digest is that of the study's bytes exactly as
// written, so a file changed since (by hand, by a tool that rewrites its
// numbers) is told from one uvred wrote. A float is written in the shortest
// form that reads back as the same single-precision value, a double as the
// same double, so a merge shows every figure to its last bit. A new member
// is added to the study, a run or a file by its writer and reader below;
// readers of version 1 pass over members they do not know, so the version
// changes only when a member changes its meaning.
#pragma once

#include <string>

#include "run/study_results.h"

inline constexpr int resultsFileVersion = 1;

// The whole document, UTF-8, each line ending in LF.
std::string resultsJson(const StudyResults& results);

// Reads the results file of that name. Raises openFailure's kinds and
// ReadFailure naming its full path; ValueSyntaxError with the line and
// column for a text that is no JSON or ends early (a file cut short), for
// a document that is no results file of uvred or one of another version,
// for one whose digest does not match its study (changed since it was
// written), and for a member that is missing or of the wrong type.
StudyResults readResultsFile(const std::string& name);

// The same for the document's bytes, `path` naming them in diagnostics.
StudyResults parseResults(const std::string& bytes, const std::string& path);
