/*
 * Flattens the picture's bin counts into numeric rows, then into text fields, then into CSV
 * records. The arithmetic is all in histogramRows; histogramFields and histogramRecords each build
 * on the step before. The header and the rows must be asked for with the same `weighted` value, or
 * their columns do not line up.
 */
#include "output/histogram_table.h"

#include "dose/dose_histogram.h"
#include "output/csv.h"

std::vector<HistogramRow> histogramRows(const DosePicture& picture) {
  std::vector<HistogramRow> rows;
  const bool logarithmic = usesLogAxis(picture.histograms);
  const GridHistogram& grid =
      logarithmic ? picture.histograms.logarithmic : picture.histograms.linear;
  // Bin k runs from edge k to edge k + 1 of the file's own grid, so neighbouring bins share the
  // identical edge value.
  const auto edge = [&](const FileCounts& file, int64_t k) {
    return convertDose(storedEdge(file.grid, k, logarithmic), picture.stored, picture.unit);
  };
  for (std::size_t i = 0; i < grid.files.size() && i < picture.files.size(); ++i) {
    const FileCounts& file = grid.files[i];
    const PictureFile& shown = picture.files[i];
    // An empty weights vector marks unweighted particles. The total is the one stored with the
    // picture's file, not a sum over the bins.
    const double total = file.weights.empty() ? static_cast<double>(shown.particles) : shown.weight;
    double below = 0.0;  // exact for counts: far below 2^53
    for (std::size_t bin = 0; bin < file.counts.size(); ++bin) {
      // Grid indices start at `first`: with first = 7, the bin at position 0 has k = 7 and is
      // numbered 1.
      const int64_t k = file.first + static_cast<int64_t>(bin);
      HistogramRow row;
      row.file = i;
      row.bin = static_cast<int64_t>(bin) + 1;
      row.low = edge(file, k);
      row.high = edge(file, k + 1);
      row.particles = file.counts[bin];
      row.weight = file.weights.empty() ? static_cast<double>(file.counts[bin]) : file.weights[bin];
      // Added before the division, so that cumulative includes this bin: counts 2, 3 and 5 of 10
      // give 0.2, 0.5 and 1.
      below += row.weight;
      row.fraction = row.weight / total;
      row.cumulative = below / total;
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<std::string> histogramHeaderFields(bool weighted) {
  std::vector<std::string> fields = {"particle_file", "unit",      "bin",
                                     "dose_low",      "dose_high", "particles"};
  if (weighted) fields.emplace_back("weight");
  fields.insert(fields.end(), {"fraction", "cumulative"});
  return fields;
}

std::string histogramHeader(bool weighted) { return csvRecord(histogramHeaderFields(weighted)); }

std::vector<std::vector<std::string>> histogramFields(const DosePicture& picture, bool weighted) {
  const std::string unit =
      picture.unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm^2" : "J/m^2";
  std::vector<std::vector<std::string>> rows;
  for (const HistogramRow& row : histogramRows(picture)) {
    std::vector<std::string> fields = {picture.files[row.file].name, unit,
                                       std::to_string(row.bin),      shortestReal(row.low),
                                       shortestReal(row.high),       std::to_string(row.particles)};
    if (weighted) fields.push_back(shortestReal(row.weight));
    fields.insert(fields.end(), {shortestReal(row.fraction), shortestReal(row.cumulative)});
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::string histogramRecords(const DosePicture& picture, bool weighted) {
  std::string records;
  for (const std::vector<std::string>& fields : histogramFields(picture, weighted))
    records += csvRecord(fields);
  return records;
}
