// The manual page, uvred(1), as roff source for the man macros, and the
// escaping it needs. Its options are the rows of the command line's table
// (command_line.h), the same rows --help shows, and its description of a
// batch is the help's own paragraph, so that the page and --help cannot
// tell two stories. Nothing here fails.
#pragma once

#include <string>
#include <string_view>

// Text for a roff text line or a macro's argument: a backslash, a minus, a
// quote that would turn typographic, and a line begun by a control character
// escaped, so that the page shows it as typed.
std::string roffText(std::string_view text);

// The whole page: name, synopsis, description, the settings file line by
// line, the options, the exit statuses, the environment, examples.
std::string manualPage();
