#include "output/text_metrics.h"

#include <cstdint>

#include "output/xml_text.h"

namespace {

// The advances of the printable ASCII characters, from ' ' to '~', in
// thousandths of an em: per character the wider of DejaVu Sans and
// Liberation Sans, rounded up.
constexpr uint16_t regularAdvances[] = {
    318, 401, 460, 838, 637, 951, 780, 275, 391,  391, 500, 838,  //  !"#$%&'()*+
    318, 361, 318, 337, 637, 637, 637, 637, 637,  637, 637, 637,  // ,-./01234567
    637, 637, 337, 337, 838, 838, 838, 557, 1016, 685, 687, 723,  // 89:;<=>?@ABC
    771, 667, 611, 778, 752, 295, 500, 667, 558,  863, 749, 788,  // DEFGHIJKLMNO
    667, 788, 723, 667, 611, 732, 685, 989, 686,  667, 686, 391,  // PQRSTUVWXYZ[
    337, 391, 838, 557, 500, 613, 635, 550, 635,  616, 353, 635,  // \]^_`abcdefg
    634, 278, 278, 580, 278, 975, 634, 612, 635,  635, 412, 521,  // hijklmnopqrs
    393, 634, 592, 818, 592, 592, 525, 637, 337,  637, 838,       // tuvwxyz{|}~
};
constexpr uint16_t boldAdvances[] = {
    349, 457, 521, 838, 696, 1002, 873, 307,  458,  458, 523, 838,  //  !"#$%&'()*+
    380, 416, 380, 366, 696, 696,  696, 696,  696,  696, 696, 696,  // ,-./01234567
    696, 696, 400, 400, 838, 838,  838, 611,  1000, 774, 763, 734,  // 89:;<=>?@ABC
    831, 684, 684, 821, 837, 373,  557, 775,  638,  996, 837, 851,  // DEFGHIJKLMNO
    733, 851, 771, 721, 683, 813,  774, 1104, 771,  725, 726, 458,  // PQRSTUVWXYZ[
    366, 458, 838, 557, 500, 675,  716, 593,  716,  679, 436, 716,  // \]^_`abcdefg
    712, 343, 343, 666, 343, 1042, 712, 688,  716,  716, 494, 596,  // hijklmnopqrs
    479, 712, 652, 924, 646, 652,  583, 712,  366,  712, 838,       // tuvwxyz{|}~
};
static_assert(std::size(regularAdvances) == '~' - ' ' + 1);
static_assert(std::size(boldAdvances) == '~' - ' ' + 1);

// The characters beyond ASCII that the picture writes itself; any other
// (accented letters, other scripts, the replacement character) as a full
// em, the widest a character of these faces commonly is.
struct WideAdvance {
  uint32_t code;
  uint16_t regular;
  uint16_t bold;
};
constexpr WideAdvance wideAdvances[] = {
    {0x00B0, 500, 500},    // °
    {0x00B1, 838, 838},    // ±
    {0x00B2, 401, 438},    // ²
    {0x00B5, 637, 736},    // µ
    {0x00B7, 318, 380},    // ·
    {0x2013, 557, 557},    // –
    {0x2014, 1000, 1000},  // —
    {0x2026, 1000, 1000},  // …
    {0x2212, 838, 838},    // −
};
constexpr double otherAdvance = 1000.0;

double advance(uint32_t code, FontWeight weight) {
  const bool bold = weight == FontWeight::Bold;
  if (code >= ' ' && code <= '~') return (bold ? boldAdvances : regularAdvances)[code - ' '];
  for (const WideAdvance& wide : wideAdvances)
    if (wide.code == code) return bold ? wide.bold : wide.regular;
  return otherAdvance;
}

// Not after a dot: that would leave a file's extension, or a number's
// decimals, on a line of their own.
bool breaksAfter(uint32_t code) {
  return code == ' ' || code == '/' || code == '\\' || code == ',' || code == '-' || code == '_';
}

}  // namespace

double textWidth(std::string_view text, double size, FontWeight weight) {
  double thousandths = 0.0;
  while (!text.empty()) {
    const ShownCharacter shown = firstShownCharacter(text);
    thousandths += advance(shown.code, weight);
    text.remove_prefix(shown.bytes);
  }
  return thousandths / 1000.0 * size;
}

std::vector<std::string> wrappedLines(std::string_view text, double width, double size,
                                      FontWeight weight) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // The longest start of text that fits, and the longest that fits and
    // ends after a break.
    std::size_t fits = 0;
    std::size_t breakable = 0;
    double used = 0.0;
    for (std::size_t at = 0; at < text.size();) {
      const ShownCharacter shown = firstShownCharacter(text.substr(at));
      used += advance(shown.code, weight) / 1000.0 * size;
      if (used > width && fits > 0) break;
      at += shown.bytes;
      fits = at;
      if (breaksAfter(shown.code)) breakable = at;
    }
    const std::size_t end = fits == text.size() || breakable == 0 ? fits : breakable;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}
