/*
 * allowedCharacter alone decides where a character ends, and the escaping, counting, cutting and
 * measuring here all go by its answer, so they agree on the boundaries. A length of 0 marks a byte
 * to replace; callers then step over that one byte, which keeps their loops moving and gives each
 * bad byte its own U+FFFD.
 */
#include "output/xml_text.h"

#include <cstdint>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

constexpr uint32_t replacementCode = 0xFFFD;

// The well-formed UTF-8 sequence of an allowed character at the start of
// bytes: its code point and length, or a length of 0 when its first byte
// must be replaced.
ShownCharacter allowedCharacter(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80)
    return {lead, lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1u : 0u};
  std::size_t length = 0;
  uint32_t code = 0;
  uint32_t smallest = 0;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0xF5 upwards only codes beyond
  // U+10FFFF, so they are refused as leads, like a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, smallest = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return {};
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // smallest refuses overlong forms: E0 80 80 decodes to 0, below 0x800. The upper bound still
  // matters after the check of the lead, since F4 90 80 80 gives 0x110000.
  if (code < smallest || code > 0x10FFFF || surrogate || code == 0xFFFE || code == 0xFFFF)
    return {};
  return {code, length};
}

std::size_t allowedSequence(std::string_view bytes) { return allowedCharacter(bytes).bytes; }

}  // namespace

std::string xmlText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = allowedSequence(bytes);
    if (length == 0) {
      text += replacement;
      bytes.remove_prefix(1);
      continue;
    }
    // The first byte is enough to choose by: the lead of a longer sequence is above 0x7F and
    // matches no case.
    switch (bytes[0]) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&apos;"; break;
      // Attribute values would fold these into blanks; keep them as they are.
      case '\t': text += "&#9;"; break;
      case '\n': text += "&#10;"; break;
      case '\r': text += "&#13;"; break;
      default: text.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

ShownCharacter firstShownCharacter(std::string_view bytes) {
  const ShownCharacter allowed = allowedCharacter(bytes);
  return allowed.bytes == 0 ? ShownCharacter{replacementCode, 1} : allowed;
}

std::size_t shownLength(std::string_view bytes) {
  std::size_t count = 0;
  while (!bytes.empty()) {
    const std::size_t length = allowedSequence(bytes);
    bytes.remove_prefix(length == 0 ? 1 : length);
    ++count;
  }
  return count;
}

std::string shortened(std::string_view bytes, std::size_t most) {
  if (shownLength(bytes) <= most) return std::string(bytes);
  std::size_t end = 0;
  // With most 4, "abcdef" becomes "abc…"; with most 1 only the "…" is left. The kept bytes are
  // still raw and need xmlText before they go into XML.
  for (std::size_t shown = 0; shown + 1 < most; ++shown) {
    const std::size_t length = allowedSequence(bytes.substr(end));
    end += length == 0 ? 1 : length;
  }
  return std::string(bytes.substr(0, end)) + "\u2026";
}
