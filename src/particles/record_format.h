// The record format of a particle file as the solver writes it and its statements
// read it: two header lines, then one record a line, each a lead of two
// characters taken unread and a free-form statement of sixteen values: the
// position (three numbers), ten further numbers, the dose, a short text and
// the particle's name.
#pragma once

#include <cstdint>

inline constexpr int headerLineCount = 2;
inline constexpr int recordLeadLength = 2;

// The record statement's values, by index.
inline constexpr int positionValueCount = 3;
inline constexpr int numbersBeforeDose = 13;  // the position and the ten further numbers
inline constexpr int doseValue = 13;
inline constexpr int shortTextValue = 14;
inline constexpr int nameValue = 15;
inline constexpr int recordValueCount = 16;

inline constexpr int32_t shortTextLength = 5;
inline constexpr int32_t particleNameLength = 30;

// How a record line that ends right after its numbers' ")" is read: the
// short text ")" or "))" and no name, as in ((v1 ... v14)), the form users'
// own scripts write. The record's statement takes its name from the next
// line, whose record is then not a record of its own; or the line is a
// whole record without a name.
enum class NamelessRecords : uint8_t { NameFromNextLine, Whole };
