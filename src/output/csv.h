// CSV as RFC 4180 has it, for every table uvred writes: fields separated by
// commas, each record ending in CR LF (the RFC's line break, which every
// spreadsheet and CSV reader takes, and the line end of the report file
// too); a field holding a comma, a quotation mark, CR or LF stands between
// quotation marks, each of its quotation marks doubled. Bytes are written as
// they are given, so names keep their UTF-8.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The field as it stands in a record: quoted where it must be.
std::string csvField(std::string_view text);

// The fields joined into one record, CR LF included.
std::string csvRecord(std::initializer_list<std::string_view> fields);
std::string csvRecord(const std::vector<std::string>& fields);

// The shortest text that reads back as the same float (std::to_chars), in
// plain or exponent form, whichever is shorter: 18.5, 2, 13.605366, 1e-07;
// inf, -inf and nan for the special values, as pandas reads them.
std::string shortestReal(float value);

// The same for a double, which shows all the digits a double needs: the
// float 0.1 as a double is 0.10000000149011612.
std::string shortestReal(double value);
