// The organisms of a study (--organisms FILE): a small CSV table with a
// header line naming its columns name, model, A and B (in any order and
// case; other columns are passed over, for the user's own notes), then one
// row per challenge organism, as a spreadsheet saves it. Each organism is
// what the model and coefficient lines of a settings file give, under a
// name that every output shows; the numbers are read as a settings file's
// are, so a study and the settings-file runs of the same organisms give
// the same figures, bit for bit.
//
// The table is read whole before any particle file: every fault in it
// ends the batch before anything is written, with the line and column to
// mend, as the settings of a batch are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/warning.h"
#include "dose/model_code.h"

struct Organism {
  std::string name;
  ModelCode modelCode = ModelCode::Quadratic;
  float coefficientA = 0.0f;
  float coefficientB = 0.0f;
  int64_t line = 0;  // its row in the table, from 1; 0 where no table gave it
};

// The organisms of the table of that name, in the table's order. Raises
// openFailure's kinds and what the line source raises (startTextFile:
// a UTF-16 file) naming its full path; ValueSyntaxError for a header
// without one of the four columns, a row of another number of fields than
// the header, a quotation mark left open, an empty name, a name that no
// file name may hold, a number that does not read, and a table without
// rows; InvalidSetting for a decimal comma ("17,5" split into two
// fields), a model code other than 1 and 2, model 1 with B = 0, and a
// name given twice (any case, as file names on Windows are one).
std::vector<Organism> readOrganismsTable(const std::string& name);

// Why a name cannot be an organism's, in the words the table's refusal
// gives after the row's place ("" where it can): none, or one holding a
// character that no file name may hold.
std::string organismNameFault(const std::string& name);

// Whether two names are one organism's: in any case, as file names on
// Windows are one.
bool sameOrganism(const std::string& one, const std::string& other);

// What a study says once of its organisms' curves before it reads a file,
// as a settings-file batch says it of each run's settings: model 1 with
// B < 0 turns back at a dose (settings_check.h). Each warning names the
// organism and, where it came from a table, the table's full path
// (tablePath) and the organism's row.
Warnings organismWarnings(const std::vector<Organism>& organisms, const std::string& tablePath);
