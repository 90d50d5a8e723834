// The residence-time table, CSV as every table of uvred is (csv.h): for
// each particle file its time column's distribution, one row per
// realization and one row "all", labelled with the column's name and the
// unit the user gave: the smallest, the 10th, 50th and 90th nearest-rank
// percentiles, the largest (singles, as the file's times are stored) and
// the mean (a double; with weights Σw·t / Σw). Nothing here fails.
#pragma once

#include <string>
#include <vector>

#include "dose/dose_distribution.h"

std::vector<std::string> residenceHeaderFields();
std::string residenceHeader();

// One row's fields and its record, CR LF included. A row without particles
// leaves the times empty.
std::vector<std::string> residenceFields(const std::string& particleFile,
                                         const std::string& realization,
                                         const DoseDistribution& times, const std::string& column,
                                         const std::string& unit);
std::string residenceRecord(const std::string& particleFile, const std::string& realization,
                            const DoseDistribution& times, const std::string& column,
                            const std::string& unit);
