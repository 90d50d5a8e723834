/*
 * Turns a run's convergence series into table cells, CSV records and a plain sentence on the
 * particles it needs. The cells are made once, as unquoted text, and the records are those same
 * cells passed through csvRecord, so both forms hold the same values. The header and the rows are
 * built separately and agree only by position: a column added to one must be added at the same
 * place in the other. The sentence does not use the table's figures but rounds the needed counts
 * for reading.
 */
#include "output/convergence_table.h"

#include <cmath>
#include <cstdint>

#include "output/csv.h"
#include "output/red_figures.h"

namespace {

// For figures that may be NaN when they have no value: shortestReal alone would write "nan" where
// the table wants an empty cell.
std::string figure(float value) { return std::isnan(value) ? std::string() : shortestReal(value); }

// An absent count gives an empty cell. The whole-number form keeps 100000 from being written as
// "1e+05", which is the shorter text for a double; the limit also keeps infinity and NaN away from
// the integer cast, and these come out as "inf" and "nan".
std::string neededText(const std::optional<ParticlesNeeded>& needed) {
  if (!needed) return {};
  // Counts are whole; beyond 2^53 a double shows its exponent.
  if (needed->perRealization < 0x1p53)
    return std::to_string(static_cast<int64_t>(needed->perRealization));
  return shortestReal(needed->perRealization);
}

// The precision as the user gave it in effect: 1, 0.5, 2.5.
std::string percentText(double precision) { return shortestReal(precision); }

}  // namespace

std::vector<std::string> convergenceHeaderFields(bool bootstrap) {
  std::vector<std::string> fields = {"settings",
                                     "unit",
                                     "halvings",
                                     "particles",
                                     "min_particles",
                                     "max_particles",
                                     "mean_red",
                                     "sd_red",
                                     "se_red",
                                     "t",
                                     "ci95",
                                     "t_exact",
                                     "ci95_exact",
                                     "delta_sd",
                                     "delta_se",
                                     "delta_ci95",
                                     "precision",
                                     "particles_needed",
                                     "particles_needed_delta"};
  // The 19 columns before these stay where they are, so a reader that goes by position finds them
  // with or without a bootstrap.
  if (bootstrap) fields.insert(fields.end(), {"bootstrap_low", "bootstrap_high", "bootstrap_se"});
  return fields;
}

std::string convergenceHeader(bool bootstrap) {
  return csvRecord(convergenceHeaderFields(bootstrap));
}

// `bootstrapColumns` says whether the table has the three columns, `bootstrap` whether this run
// has an interval to put in them. They are separate because a run without an interval must still
// fill the columns of a table that has them.
std::vector<std::vector<std::string>> convergenceFields(
    const std::string& settings, ModelCode modelCode, const Convergence& convergence,
    const std::optional<BootstrapInterval>& bootstrap, bool bootstrapColumns) {
  std::vector<std::vector<std::string>> rows;
  for (const ConvergenceLevel& level : convergence.levels) {
    // These stay empty for a level without a summary. The exact t and its half-width depend on the
    // summary too, so they are written only with it.
    std::string sd, se, t, ci95, tExact, ci95Exact;
    if (const auto& summary = level.summary) {
      sd = shortestReal(summary->standardDeviation);
      se = shortestReal(summary->standardError);
      t = shortestReal(summary->tValue);
      ci95 = shortestReal(summary->halfWidth);
      tExact = shortestReal(level.tExact);
      ci95Exact = shortestReal(level.ci95Exact);
    }
    // Level 0 is the run itself, with no halving. The precision, the needed counts and the
    // bootstrap belong to the run as a whole, so the smaller sizes leave those cells empty.
    const bool run = level.level == 0;
    std::vector<std::string> fields = {settings,
                                       redUnitText(modelCode),
                                       std::to_string(level.level),
                                       std::to_string(level.particles),
                                       std::to_string(level.minParticles),
                                       std::to_string(level.maxParticles),
                                       shortestReal(level.meanRed),
                                       sd,
                                       se,
                                       t,
                                       ci95,
                                       tExact,
                                       ci95Exact,
                                       figure(level.deltaSd),
                                       figure(level.deltaSe),
                                       figure(level.deltaCi95),
                                       run ? percentText(convergence.precision) : "",
                                       run ? neededText(convergence.needed) : "",
                                       run ? neededText(convergence.neededByDelta) : ""};
    // Every row gets the same number of cells, 22 with these columns, whether or not it has an
    // interval.
    if (bootstrapColumns) {
      if (run && bootstrap)
        fields.insert(fields.end(), {shortestReal(bootstrap->low), shortestReal(bootstrap->high),
                                     figure(bootstrap->standardError)});
      else
        fields.insert(fields.end(), {"", "", ""});
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::string convergenceRecords(const std::string& settings, ModelCode modelCode,
                               const Convergence& convergence,
                               const std::optional<BootstrapInterval>& bootstrap,
                               bool bootstrapColumns) {
  std::string records;
  for (const std::vector<std::string>& fields :
       convergenceFields(settings, modelCode, convergence, bootstrap, bootstrapColumns))
    records += csvRecord(fields);
  return records;
}

std::string aboutCount(double count) {
  // Written as a negation so that NaN lands here along with infinity and the huge counts. Below
  // 2^62, the cast and the rounding further down stay within 64 bits.
  if (!(count < 0x1p62)) return "more than 10^18";
  auto whole = static_cast<int64_t>(std::llround(count));
  // Finds the power of ten that leaves two digits, then rounds half up to it: 48123 stops at a
  // scale of 1000 and gives (48123 + 500) / 1000 * 1000 = 48000. Rounding may carry into a new
  // digit, as 99600 becomes 100000.
  if (whole >= 100) {
    int64_t scale = 1;
    while (whole / scale >= 100) scale *= 10;
    whole = (whole + scale / 2) / scale * scale;
  }
  std::string digits = std::to_string(whole);
  // Commas go in from the right, so an insertion does not shift the places still to come: 1200000
  // gets one at 4, then one at 1. The index is signed because it ends the loop by falling to 0 or
  // below, as it does at once for three digits or fewer.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return "about " + digits;
}

// The report's count leads where there is one, with the delta method's in brackets; the delta
// method's stands alone, and is named as such, only where the report has none. The last return is
// for a run with neither.
std::string particlesNeededSentence(const std::string& settings, const Convergence& convergence,
                                    PlusMinus plusMinus) {
  const int32_t n = convergence.realizations;
  const std::string each = n == 1
                               ? " particles in its one realization"
                               : " particles in each of its " + std::to_string(n) + " realizations";
  const std::string asked = std::string(" for a 95% half-width of ") +
                            (plusMinus == PlusMinus::Ascii ? "+-" : "±") +
                            percentText(convergence.precision) + "% of the RED";
  const std::optional<ParticlesNeeded>& byDelta = convergence.neededByDelta;
  if (const std::optional<ParticlesNeeded>& needed = convergence.needed) {
    std::string sentence = settings + ": " + aboutCount(needed->perRealization) + each + asked;
    if (byDelta) sentence += " (by the delta method: " + aboutCount(byDelta->perRealization) + ")";
    return sentence;
  }
  if (byDelta)
    return settings + ": " + aboutCount(byDelta->perRealization) + each + asked +
           ", by the delta method";
  return settings + ": no count of particles" + asked +
         ": the REDs do not vary, or the RED is 0 or not finite";
}
