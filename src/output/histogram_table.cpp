#include "output/histogram_table.h"

#include "dose/dose_histogram.h"
#include "output/csv.h"

std::vector<std::string> histogramHeaderFields(bool weighted) {
  std::vector<std::string> fields = {"particle_file", "unit",      "bin",
                                     "dose_low",      "dose_high", "particles"};
  if (weighted) fields.emplace_back("weight");
  fields.insert(fields.end(), {"fraction", "cumulative"});
  return fields;
}

std::string histogramHeader(bool weighted) { return csvRecord(histogramHeaderFields(weighted)); }

std::vector<std::vector<std::string>> histogramFields(const DosePicture& picture, bool weighted) {
  std::vector<std::vector<std::string>> rows;
  const bool logarithmic = usesLogAxis(picture.histograms);
  const GridHistogram& grid =
      logarithmic ? picture.histograms.logarithmic : picture.histograms.linear;
  const std::string unit =
      picture.unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm^2" : "J/m^2";
  const auto edge = [&](const FileCounts& file, int64_t k) {
    return shortestReal(convertDose(storedEdge(file.grid, k, logarithmic),
                                    DoseUnit::JoulePerSquareMetre, picture.unit));
  };
  for (std::size_t i = 0; i < grid.files.size() && i < picture.files.size(); ++i) {
    const FileCounts& file = grid.files[i];
    const PictureFile& shown = picture.files[i];
    const double total = file.weights.empty() ? static_cast<double>(shown.particles) : shown.weight;
    double below = 0.0;  // exact for counts: far below 2^53
    for (std::size_t bin = 0; bin < file.counts.size(); ++bin) {
      const int64_t k = file.first + static_cast<int64_t>(bin);
      const double amount =
          file.weights.empty() ? static_cast<double>(file.counts[bin]) : file.weights[bin];
      below += amount;
      std::vector<std::string> fields = {shown.name,
                                         unit,
                                         std::to_string(bin + 1),
                                         edge(file, k),
                                         edge(file, k + 1),
                                         std::to_string(file.counts[bin])};
      if (weighted) fields.push_back(file.weights.empty() ? "" : shortestReal(amount));
      fields.insert(fields.end(), {shortestReal(amount / total), shortestReal(below / total)});
      rows.push_back(std::move(fields));
    }
  }
  return rows;
}

std::string histogramRecords(const DosePicture& picture, bool weighted) {
  std::string records;
  for (const std::vector<std::string>& fields : histogramFields(picture, weighted))
    records += csvRecord(fields);
  return records;
}
