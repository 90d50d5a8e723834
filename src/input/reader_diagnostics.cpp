// A token that keeps the character rules of a number but breaks its order
// (1E5-2, 1-E5, .+5) is a conversion fault, not a syntax fault; its reason
// names the first place where it stops reading as sign, mantissa, exponent.
#include "input/reader_diagnostics.h"

#include <algorithm>
#include <charconv>

#include "input/free_form_reader.h"

namespace {

// The limit counts input bytes, not characters shown: excerpt turns a control byte into four
// characters, so 40 of them fill 160.
constexpr std::size_t shownBytes = 40;
static_assert(textWorkAreaLength == 2049, "the text below names the work area's length");
const char* const tooLong = " is longer than 2049 characters";

bool isSign(char c) { return c == '+' || c == '-'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The scanner's own character table decides here, so orderFault and scanNumberToken agree on what
// an exponent letter is.
bool isExponentLetter(char c) { return numberToken::classOf(c) == numberToken::letterChar; }

// The subject of a sentence on an input that ended.
std::string ended(const LineSource& source) {
  return source.path == consoleName ? "the input ended" : "the file ended";
}

// Columns count from 1 and are passed on unchanged. A caller whose value began on an earlier line
// gives that line's number here, as quotedTextTooLong does with its QuoteStart.
FatalError faultAt(FailureKind kind, const LineSource& source, int64_t lineNumber,
                   std::size_t column, const std::string& what) {
  return FatalError{kind, source.path, what, lineNumber, static_cast<int64_t>(column)};
}

// A fault of the value at `at` in the source's current line.
FatalError faultAt(FailureKind kind, const LineSource& source, const char* at,
                   const std::string& what) {
  // The column comes from a pointer difference, so `at` must point into the line the source holds
  // now: the line's first character gives 0 + 1 = column 1.
  return faultAt(kind, source, source.lineNumber, static_cast<std::size_t>(at - source.line) + 1,
                 what);
}

// No character is left to point at, so the column stays empty and the source's line number alone
// gives the place.
FatalError endOfInput(const LineSource& source, const std::string& what) {
  return FatalError{FailureKind::EndOfFileDuringRead, source.path, what, source.lineNumber, {}};
}

// The quoted text as it was written, from its opening mark: its characters
// are in the work area, its lines perhaps long gone.
std::string asWritten(const QuoteStart& start, const char* text, std::size_t length) {
  // The closing mark is not added, since the text may have been cut or never closed;
  // quotedValueWhereNumber appends it itself.
  std::string written(1, start.mark);
  for (std::size_t i = 0; i < length; ++i) {
    written += text[i];
    // The work area holds a doubled mark as one, so it is doubled again: with the mark ' the text
    // it's becomes 'it''s. The other kind of quotation mark stays single.
    if (text[i] == start.mark) written += text[i];
  }
  return written;
}

// Where the token at p, which does not read as a real, leaves the form sign,
// mantissa, exponent.
std::string orderFault(const char* p) {
  // This walks the token in the order in which a real is read and stops at the first break. 1E5-2
  // passes 1, E and 5 and reports the "-"; 1-E5 passes 1 and "-", then finds E where a digit must
  // follow; .+5 passes the period and has met no digit. The caller must have a token that broke
  // the order, since a well-formed one would be blamed for whatever follows it.
  if (isSign(*p)) ++p;
  bool digit = false;
  for (bool period = false; isDigit(*p) || (*p == '.' && !period); ++p) {
    if (*p == '.')
      period = true;
    else
      digit = true;
  }
  if (!digit) return " has no digit before its exponent";
  // Here, past a mantissa with digits, stands a letter or a sign: anything
  // else would have ended the token or broken its character rules.
  if (isExponentLetter(*p)) ++p;
  // A letter without digits is a valid exponent of 0, so the lack of a digit is a fault just after
  // a sign: 1E reads as a real, 1E+ does not.
  if (isSign(*p)) {
    ++p;
    if (!isDigit(*p)) return " has no digit after its exponent's sign";
  }
  while (isDigit(*p)) ++p;
  return " has " + excerpt(p, 1) + " after its exponent";
}

// What is wrong with the number token at `token`, its excerpt first.
std::string numberFaultText(const char* token, TokenFault fault, NumberUse use) {
  // The token is scanned afresh from the line, which must still end in its LF, because the message
  // needs its extent. The scan's own fault can differ from the `fault` passed in: 1E39 scans
  // without one and fails later, in the conversion to a single.
  const NumberToken scanned = scanNumberToken(token);
  if (scanned.end == token) {
    // An empty token before an asterisk, as in *5, is a repeat with its count left out, so the
    // whole word is shown instead of the asterisk alone.
    if (*token == '*')
      return excerpt(token, wordLength(token)) + " has no repeat count before its asterisk";
    return excerpt(token, 1) + " is not a number";
  }
  const std::string shown = excerpt(token, static_cast<std::size_t>(scanned.end - token));
  if (fault == TokenFault::Syntax) return shown + " is not a number";

  // The tests below run from the narrowest cause to the widest, and range is what remains when no
  // fault of form was found. Moving the range text up would blame the size of tokens whose form is
  // wrong.
  bool realForm = false, signAfterDigit = false, digit = false;
  for (const char* p = token; p != scanned.end; ++p) {
    realForm = realForm || *p == '.' || isExponentLetter(*p);
    // A leading sign does not count, because no digit has been seen yet: -5 leaves the flag false,
    // 5-1 sets it.
    signAfterDigit = signAfterDigit || (digit && isSign(*p));
    digit = digit || isDigit(*p);
  }
  // This comes before the order test, so 2.5* and 1E5-2* both get the simpler answer that a count
  // must be an integer.
  if (use == NumberUse::RepeatCount && realForm)
    return shown + " is a repeat count that is not an integer";
  // The scan finds no fault in 5-1, which is 0.5 as a real. Where an integer is wanted it needs
  // this test, or it would be reported as out of range.
  if (use != NumberUse::Real && !realForm && signAfterDigit)
    return shown + " has a sign after a digit";
  if (scanned.fault == TokenFault::Conversion) return shown + orderFault(token);
  // Here the token reads well but its value does not fit: 1E39 exceeds the largest single, about
  // 3.4E38, and 4000000000 exceeds 2147483647.
  return shown + (use == NumberUse::Real ? " is out of range for a single"
                                         : " is out of range for a 32-bit integer");
}

}  // namespace

// The result is printable ASCII whatever the input holds. At most the first 40 bytes are read,
// even when `length` is larger; quotedTextTooLong relies on this.
std::string excerpt(const char* text, std::size_t length) {
  static const char hex[] = "0123456789abcdef";
  std::string shown = "\"";
  const std::size_t kept = std::min(length, shownBytes);
  for (std::size_t i = 0; i < kept; ++i) {
    // Where char is signed, a byte such as 0xe9 would be negative and c >> 4 would index before
    // the start of `hex`.
    const auto c = static_cast<unsigned char>(text[i]);
    // Backslashes are escaped too, so that a tab, shown as \t, differs from a backslash and a t in
    // the input, shown as \\t.
    if (c == '\\' || c == '"') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 0x20 || c >= 0x7f) {
      // Bytes of 0x80 and up are written one by one, so a cut in the middle of a UTF-8 character
      // leaves no broken character in the message.
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 0xf];
    } else {
      shown += static_cast<char>(c);
    }
  }
  shown += '"';
  // The dots stand outside the closing quotation mark, which tells them from periods in the input.
  if (length > kept) shown += "...";
  return shown;
}

// Only blank, tab, comma, slash and LF end the word, so `at` must lie in a line that ends with an
// LF; a NUL is passed over. From the start of 2*3*4,7 the length is 5, and at a separator it is 0.
std::size_t wordLength(const char* at) {
  const char* p = at;
  while (*p != ' ' && *p != '\t' && *p != ',' && *p != '/' && *p != '\n') ++p;
  return static_cast<std::size_t>(p - at);
}

// Both marks are counted: 'it''s' gives 7. A text still open at the line's end is measured up to
// the LF, which is left out.
std::size_t quotedLength(const char* mark) {
  const char* p = mark + 1;
  for (; *p != '\n'; ++p) {
    if (*p != *mark) continue;
    // Reading p[1] stays within the line, because *p is not the LF and so at least the LF follows.
    if (p[1] != *mark) return static_cast<std::size_t>(p + 1 - mark);
    ++p;  // a doubled mark stands for one
  }
  return static_cast<std::size_t>(p - mark);
}

// The closing parenthesis is counted when there is one: (1,2) gives 5, and (1,2 before the LF
// gives 4.
std::size_t pairLength(const char* open) {
  const char* p = open;
  while (*p != ')' && *p != '\n') ++p;
  return static_cast<std::size_t>(p - open) + (*p == ')' ? 1 : 0);
}

// The caller's fault picks both the failure kind and the wording, so the two agree; any fault
// other than Syntax is reported as a conversion error.
FatalError numberFault(const LineSource& source, const char* at, TokenFault fault, NumberUse use) {
  return faultAt(fault == TokenFault::Syntax ? FailureKind::ValueSyntaxError
                                             : FailureKind::ValueConversionError,
                 source, at, numberFaultText(at, fault, use));
}

// This is for a text that still stands in the current line; quotedValueWhereNumber serves one
// already collected in the work area.
FatalError quotedTextWhereNumber(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueConversionError, source, at,
                 excerpt(at, quotedLength(at)) + " is a quoted text where a number is expected");
}

FatalError notAPair(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, pairLength(at)) + " is not a pair of two numbers");
}

FatalError twoRepeatCounts(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, wordLength(at)) + " has two repeat counts");
}

FatalError unquotedRepeatedText(const LineSource& source, const char* at, std::size_t length) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, length) + " is a repeated text that is not quoted");
}

FatalError textTooLong(const LineSource& source, const char* at, std::size_t length) {
  return faultAt(FailureKind::ValueSyntaxError, source, at, excerpt(at, length) + tooLong);
}

FatalError quotedTextTooLong(const LineSource& source, const QuoteStart& start, const char* text,
                             std::size_t length, const char* more, std::size_t count) {
  // Only the first characters are shown: enough of each part to fill them.
  std::string written = asWritten(start, text, std::min(length, shownBytes));
  written.append(more, std::min(count, shownBytes));
  // The excerpt is given the full length although `written` holds just the first part. That works
  // because excerpt reads at most 40 bytes and `written` has them whenever the full length reaches
  // 40; the full length is what brings out the "..." of a cut text.
  return faultAt(FailureKind::ValueSyntaxError, source, start.line, start.column,
                 excerpt(written.data(), 1 + length + count) + tooLong);
}

FatalError quotedValueWhereNumber(const LineSource& source, const QuoteStart& start,
                                  const char* text, std::size_t length) {
  // The text is rebuilt with both marks, and the fault is placed at the opening mark, whose line
  // may have been replaced in the source since.
  const std::string written = asWritten(start, text, length) + start.mark;
  return faultAt(
      FailureKind::ValueConversionError, source, start.line, start.column,
      excerpt(written.data(), written.size()) + " is a quoted text where a number is expected");
}

FatalError endedBeforeValues(const LineSource& source, std::size_t count) {
  // A statement without destinations still takes a line, so a count of 0 is a real case and gets
  // its own wording.
  if (count == 0) return endOfInput(source, ended(source) + " where a line was to be read");
  if (count == 1) return endOfInput(source, ended(source) + " before the value was read");
  return endOfInput(source,
                    ended(source) + " before all " + std::to_string(count) + " values were read");
}

FatalError endedInsideQuotedText(const LineSource& source, const QuoteStart& start) {
  return endOfInput(source, ended(source) + " inside the quoted text opened at line " +
                                std::to_string(start.line) + ", column " +
                                std::to_string(start.column));
}

FatalError lineTooLong(const LineSource& source, int64_t lineNumber) {
  // The line number comes from the caller, not from the source. The shift by 20 divides by 1048576
  // and rounds down, so the MiB figure is exact only for a whole number of MiB.
  return FatalError{FailureKind::ValueSyntaxError,
                    source.path,
                    "the line is longer than " + std::to_string(longestLine) + " bytes (" +
                        std::to_string(longestLine >> 20) + " MiB), the longest a line may be",
                    lineNumber,
                    {}};
}

// The line is fixed at 1 because a byte order mark stands at the very start of a file.
FatalError byteOrderMarkOf(const LineSource& source, const char* encoding) {
  return FatalError{FailureKind::ValueSyntaxError,
                    source.path,
                    std::string("the file is ") + encoding + " text; save it as UTF-8",
                    1,
                    {}};
}

// UTF-16 writes each ASCII character with a zero byte beside it (A is 41 00 or 00 41), so a NUL is
// the usual sign of that encoding.
FatalError nulInFirstBytes(const LineSource& source, int64_t lineNumber, std::size_t column) {
  return faultAt(FailureKind::ValueSyntaxError, source, lineNumber, column,
                 "the line holds a NUL byte, which text in UTF-8 never does: the file is "
                 "UTF-16 or UTF-32 text, or no text at all; save it as UTF-8");
}

FatalError headerMissing(const LineSource& source) {
  return endOfInput(source, "the file ended before its two header lines were read");
}

// The column is the one just past the line's last character, where the missing one belongs: 1 for
// an empty line, 2 for a line of one character.
FatalError shortDataLine(const LineSource& source) {
  return faultAt(FailureKind::EndOfLineDuringRead, source, source.lineNumber, source.lineLength + 1,
                 "a data line needs at least two characters");
}

// The excerpt runs from `at` to the line's end, so `at` must not lie beyond it: the subtraction is
// unsigned and would wrap.
FatalError notARecord(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, source.lineLength - static_cast<std::size_t>(at - source.line)) +
                     " is not a record \"((<numbers>) <name>)\"");
}

// `at` is the character that ended the record too early. An LF is named in words, since excerpt
// would show it as \x0a.
FatalError fewerNumbers(const LineSource& source, const char* at, int32_t count, int32_t expected) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 (*at == '\n' ? std::string("the line") : excerpt(at, 1)) +
                     " ends the record after " + std::to_string(count) +
                     (count == 1 ? " number" : " numbers") + "; the header gives " +
                     std::to_string(expected));
}

// The number is scanned again to find its width, so `at` must be the token's first character, past
// any blanks.
FatalError moreNumbers(const LineSource& source, const char* at, int32_t expected) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, static_cast<std::size_t>(scanNumberToken(at).end - at)) +
                     " is a number beyond the " + std::to_string(expected) + " of the header");
}

// At the LF wordLength is 0 and the excerpt would be an empty pair of quotation marks, hence the
// separate wording.
FatalError recordNotClosed(const LineSource& source, const char* at) {
  return faultAt(
      FailureKind::ValueSyntaxError, source, at,
      (*at == '\n' ? std::string("the line ends") : excerpt(at, wordLength(at)) + " stands") +
          " where the record's \")\" belongs");
}

FatalError notAWeight(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueConversionError, source, at,
                 excerpt(at, static_cast<std::size_t>(scanNumberToken(at).end - at)) +
                     " is not a weight: a weight is a number from 0 up");
}

namespace {

const char* const doseRule = " is not a dose: a dose cannot be negative, NaN or infinite";

std::string shortestText(float value) {
  char text[32];
  // Without a precision to_chars writes the shortest digits that read back as the same float, so
  // 0.1f gives 0.1. It adds no terminating NUL, so the string is built from the two pointers.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

FatalError notADose(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueConversionError, source, at,
                 excerpt(at, static_cast<std::size_t>(scanNumberToken(at).end - at)) + doseRule);
}

// Only the converted value is at hand here, not its place in the line, so the message prints the
// value and the column stays empty; notADose quotes the token as written.
FatalError notADoseOnLine(const LineSource& source, float dose) {
  return FatalError{FailureKind::ValueConversionError,
                    source.path,
                    "the record's dose " + shortestText(dose) + doseRule,
                    source.lineNumber,
                    {}};
}

FatalError nameMissing(const LineSource& source, const char* at) {
  return faultAt(FailureKind::ValueSyntaxError, source, at,
                 excerpt(at, wordLength(at)) +
                     " stands where the record's name belongs, which splits the realizations");
}
