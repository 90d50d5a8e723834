// uvred --columns FILE: what a user needs to choose --dose and --weight. The
// particle file's numeric columns, each with its number, its name in the
// header and its value in the first record as written there, and which
// column the default reading would take as the dose. Reads the file only.
#pragma once

#include <string>

// The listing of the particle file of that name. Raises FatalError with
// openFailure's kinds for a file that cannot be opened, and what reading
// its header and first record raises (column_header.h, column_reader.h).
std::string columnListing(const std::string& name);

// Writes the listing to standard output: the exit status, 0 or that of the
// failure, whose diagnostic goes to standard error.
int listColumns(const std::string& name);
