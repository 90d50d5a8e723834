// The console's four line forms, written to standard output byte for byte and
// each the moment it is complete:
//   message line   " " text CR LF
//   empty line     " " CR LF
//   formatted line text CR LF (nothing in front)
//   wait message   text LF, then the Enter wait.
// A line that cannot be written raises FatalError WriteFailure naming
// standard output.
#pragma once

#include <string_view>

struct Console {
  int outputFd = 1;
  int inputFd = 0;
};

// Writes `bytes` whole to standard output (descriptor `fd`); raises
// FatalError WriteFailure naming standard output where it cannot.
void writeToStandardOutput(std::string_view bytes, int fd = 1);

void writeMessageLine(Console& console, std::string_view text);
void writeEmptyLine(Console& console);
void writeFormattedLine(Console& console, std::string_view characters);

// Shows the message and reads lines of standard input until an empty line
// (its first byte is CR or LF), the end of the input or a failed read; any
// other line, blanks only included, is dropped and the message shown again.
void waitForEnter(Console& console, std::string_view message);
