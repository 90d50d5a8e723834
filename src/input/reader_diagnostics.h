// What the readers say when their input cannot be used. Every reason a
// reader gives is worded here, so that each reader of the same input says
// the same thing about it. A fault has its place, the error's line N and
// column C, and a reason that says what is wrong there; the diagnostic
// shows them as
//   line N, column C: "<offending text>" <what is wrong>
// C being the 1-based byte column where the offending value (or the fault)
// begins; at the end of the input, where nothing of a line is at fault, the
// error has no column:
//   line N: <what the read still needed>
// N being the last line read (0 when there was none); "the file" ended, or
// for the console "the input". The functions build the FatalError for the
// reader to raise; they are for the moment a read has failed, never for the
// way through a read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/fatal_error.h"
#include "input/line_source.h"
#include "input/number_token.h"

// The offending text as a reason shows it: between double quotation marks,
// its first 40 bytes followed by "..." when it is longer; control bytes, DEL
// and bytes from 0x80 up escaped as \t, \r or \xhh, and the backslash and
// the double quotation mark as \\ and \", so that a reason stays one
// printable line whatever the input holds.
std::string excerpt(const char* text, std::size_t length);

// How far the text shown runs from `at` in a line that ends with an LF, as
// every line of a LineSource does: a word, to the next blank, tab, comma,
// slash or the line's end; a quoted text, through its closing mark or to the
// line's end; a parenthesised pair, through the first right parenthesis or
// to the line's end.
std::size_t wordLength(const char* at);
std::size_t quotedLength(const char* mark);
std::size_t pairLength(const char* open);

// How a number token is read.
enum class NumberUse { Integer, Real, RepeatCount };

// Faults of a value that begins at `at` in the current line of `source`.
// The number token at `at` that raised `fault` when read as `use`: a value
// syntax or conversion error as the fault is. A token that ended before its
// first character (a right parenthesis, a slash, an asterisk) is shown by
// that character, an asterisk with what follows it.
FatalError numberFault(const LineSource& source, const char* at, TokenFault fault, NumberUse use);
// Value conversion error: a quoted text where a number is expected.
FatalError quotedTextWhereNumber(const LineSource& source, const char* at);
// Value syntax errors: a left parenthesis not followed by a pair of two
// numbers; a repeat count directly after a repeat count (`at` at the first);
// an unquoted text or a number of `length` repeated for a text destination;
// an unquoted text of `length` characters, too long for the work area.
FatalError notAPair(const LineSource& source, const char* at);
FatalError twoRepeatCounts(const LineSource& source, const char* at);
FatalError unquotedRepeatedText(const LineSource& source, const char* at, std::size_t length);
FatalError textTooLong(const LineSource& source, const char* at, std::size_t length);

// Where a quoted text opened, which is the place of its faults even when they
// are found on a later line.
struct QuoteStart {
  char mark = '\'';
  int64_t line = 0;
  std::size_t column = 0;
};

// Faults of the quoted text that opened at `start` and holds the `length`
// characters at `text` (doubled marks taken as one). Value syntax error:
// `count` more characters at `more` would take it beyond the work area.
// Value conversion error: repeated for a number destination.
FatalError quotedTextTooLong(const LineSource& source, const QuoteStart& start, const char* text,
                             std::size_t length, const char* more, std::size_t count);
FatalError quotedValueWhereNumber(const LineSource& source, const QuoteStart& start,
                                  const char* text, std::size_t length);

// End of file during a read: before the values of a statement of `count`
// destinations were read; inside the quoted text that opened at `start`.
FatalError endedBeforeValues(const LineSource& source, std::size_t count);
FatalError endedInsideQuotedText(const LineSource& source, const QuoteStart& start);

// Faults of a whole line, found before it is handed out: line lineNumber
// is longer than longestLine; a settings file is not UTF-8 text, starting
// with the byte order mark of `encoding` ("UTF-16", "UTF-32") or with the
// NULs of such text without its mark, the first NUL at lineNumber and
// column. All value syntax errors.
FatalError lineTooLong(const LineSource& source, int64_t lineNumber);
FatalError byteOrderMarkOf(const LineSource& source, const char* encoding);
FatalError nulInFirstBytes(const LineSource& source, int64_t lineNumber, std::size_t column);

// The particle file's own faults: end of file during a read within its two
// header lines; end of line during a read in a data line of fewer than two
// characters, the column being where the missing ones would stand.
FatalError headerMissing(const LineSource& source);
FatalError shortDataLine(const LineSource& source);

// The faults of a record in the solver's own layout (one record a line,
// the header giving its N numbers): a line that is no record (a value
// syntax error at its first text); a record that ends after `count`
// numbers, at `at`; one with a number beyond the `expected`, at it; one
// whose ")" is missing, at what stands there; a weight that is negative,
// NaN or infinite (value conversion errors, at the number); a record
// without the name that its realizations are split by.
FatalError notARecord(const LineSource& source, const char* at);
FatalError fewerNumbers(const LineSource& source, const char* at, int32_t count, int32_t expected);
FatalError moreNumbers(const LineSource& source, const char* at, int32_t expected);
FatalError recordNotClosed(const LineSource& source, const char* at);
FatalError notAWeight(const LineSource& source, const char* at);
// A dose that is negative, NaN or infinite (value conversion errors): at the
// number where the record is on one line; for a record read otherwise, at
// the line where its statement ended, with the value read.
FatalError notADose(const LineSource& source, const char* at);
FatalError notADoseOnLine(const LineSource& source, float dose);
FatalError nameMissing(const LineSource& source, const char* at);
