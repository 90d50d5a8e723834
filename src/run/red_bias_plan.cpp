/*
 * Pairs runs by their particle files before anything is run, and later works out a bias from two
 * finished rows. Both loops and the plan share one index, the run's place in the batch. Planning
 * stops at the first conflict, so a plan with a fault may hold references for the earlier runs
 * only.
 */
#include "run/red_bias_plan.h"

#include "base/file_name.h"
#include "dose/red_bias.h"
#include "run/command_line.h"
#include "run/file_plan.h"

BiasPlan planRedBias(const std::string& name, const std::vector<std::string>& settingsFiles,
                     const std::vector<std::string>& particleFiles) {
  BiasPlan plan;
  plan.references.assign(settingsFiles.size(), std::nullopt);
  if (name.empty()) return plan;
  std::vector<PlannedFile> files;
  files.reserve(particleFiles.size());
  for (const std::string& particles : particleFiles)
    files.push_back(plannedByName(FileRole::Particle, particles, ""));
  std::vector<std::size_t> named;
  bool unread = false;  // a settings file of NAME could not be read
  for (std::size_t r = 0; r < settingsFiles.size(); ++r) {
    if (!namesSettingsFile(name, settingsFiles[r])) continue;
    if (particleFiles[r].empty())
      unread = true;
    else
      named.push_back(r);
  }
  for (std::size_t r = 0; r < settingsFiles.size(); ++r) {
    if (particleFiles[r].empty()) continue;
    std::optional<std::size_t> reference;
    for (const std::size_t candidate : named) {
      if (!sameFile(files[candidate], files[r])) continue;
      // The first match in batch order stays the reference. A later match is compared by its
      // settings file's text, so the same text twice passes and two different texts on one
      // particle file end the plan.
      if (reference && settingsFiles[*reference] != settingsFiles[candidate]) {
        plan.fault = "option '--bias-against': '" + name + "' names both " +
                     settingsFiles[*reference] + " and " + settingsFiles[candidate] +
                     ", which read one particle file, " + fullPathOf(particleFiles[r]);
        return plan;
      }
      if (!reference) reference = candidate;
    }
    // While a settings file of that name is unread, its particle file is unknown and might be this
    // one, so the run goes on without a reference.
    if (!reference && !unread) {
      plan.fault = "option '--bias-against': no run of " + name + " reads " +
                   fullPathOf(particleFiles[r]) + ", the particle file of " + settingsFiles[r] +
                   ", to set its RED against";
      return plan;
    }
    plan.references[r] = reference;
  }
  return plan;
}

std::optional<float> redBiasOfRows(const SummaryRow& run, const SummaryRow& reference) {
  if (!run.figures || !reference.figures) return std::nullopt;
  return redBiasOf(meanRedOf(*run.figures), run.modelCode, meanRedOf(*reference.figures),
                   reference.modelCode);
}
