// Text for an XML document from bytes that may be anything (file names are
// whatever the file system allows): the markup characters become entity
// references, and what XML 1.0 cannot hold at all (control characters other
// than tab, line feed and carriage return, bytes that are not UTF-8, the
// non-characters U+FFFE and U+FFFF) becomes U+FFFD, the replacement
// character, one for each offending byte. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Fit for character data and for attribute values in either quotes.
std::string xmlText(std::string_view bytes);

// The first character that bytes (not empty) show once they have passed
// through xmlText: its code point, U+FFFD for a byte that is replaced, and
// the bytes it takes.
struct ShownCharacter {
  uint32_t code = 0;
  std::size_t bytes = 0;
};
ShownCharacter firstShownCharacter(std::string_view bytes);

// The characters text shows once it has passed through xmlText: a
// replacement character counts as one, an escaped "&" as one.
std::size_t shownLength(std::string_view bytes);

// bytes cut after `most` - 1 shown characters with "…" added, when they
// would show more than `most` (most >= 1); never inside a character.
std::string shortened(std::string_view bytes, std::size_t most);
