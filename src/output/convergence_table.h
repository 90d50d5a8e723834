// The convergence table of a batch, CSV as every table of uvred is (csv.h):
// for every completed run one row per size of its subsample series
// (convergence.h), the run itself first. Each row gives the report's
// figures at that size, the half-width with the exact Student-t quantile
// beside the report's fitted t, and the delta method's figures from the
// particles themselves. The run's own row adds the particles per
// realization needed for a half-width of the precision asked, by both
// half-widths, and, where a bootstrap was asked for, its interval beside
// the delta method's. Figures are singles in shortest round-trip form; a
// figure that has no value is empty. Nothing here fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dose/bootstrap.h"
#include "dose/convergence.h"
#include "dose/model_code.h"

// The header's names, and the header line with CR LF; with `bootstrap`, the
// three columns of the bootstrap's interval and standard error.
std::vector<std::string> convergenceHeaderFields(bool bootstrap);
std::string convergenceHeader(bool bootstrap);

// The rows of one run, each as its fields, then as records, CR LF each.
std::vector<std::vector<std::string>> convergenceFields(
    const std::string& settings, ModelCode modelCode, const Convergence& convergence,
    const std::optional<BootstrapInterval>& bootstrap, bool bootstrapColumns);
std::string convergenceRecords(const std::string& settings, ModelCode modelCode,
                               const Convergence& convergence,
                               const std::optional<BootstrapInterval>& bootstrap,
                               bool bootstrapColumns);

// A count as people say it: two significant digits with a comma every
// three digits, "about 48,000"; exact below 100.
std::string aboutCount(double count);

// How a sentence writes plus-or-minus: a batch's console lines keep to
// ASCII ("+-"), so that any terminal and log shows them; the page is UTF-8
// and writes the sign ("±").
enum class PlusMinus { Ascii, Sign };

// The particles needed said plainly, without a line end: "ms2.txt: about
// 48,000 particles in each of its 5 realizations for a 95% half-width of
// +-1% of the RED (by the delta method: about 25,000)", or why it cannot
// be said.
std::string particlesNeededSentence(const std::string& settings, const Convergence& convergence,
                                    PlusMinus plusMinus);
