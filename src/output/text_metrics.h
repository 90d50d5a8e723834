// How much room text takes in the picture's generic sans-serif font. The
// reader's renderer picks the face, so every width is that of the wider of
// the two faces a sans-serif most often is, DejaVu Sans (Linux's) and
// Liberation Sans (metrically Arial, Windows' and the browsers'), letter by
// letter, regular or bold: a box made to these widths holds its text in
// either, and text placed by them never runs into its neighbour. Nothing
// here fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr double labelSize = 11.0;  // px

enum class FontWeight { Regular, Bold };

// Above and below the baseline, in em: the ascenders and descenders of
// both faces, so that lines of text `textAscent + textDescent` em apart
// never touch.
inline constexpr double textAscent = 0.76;
inline constexpr double textDescent = 0.24;

// The advance of text, as xmlText would show it, in a font of `size` px.
double textWidth(std::string_view text, double size = labelSize,
                 FontWeight weight = FontWeight::Regular);

// text in lines no wider than `width`, each as wide as it can be: broken
// after a blank, a slash, a backslash, a comma, "-" or "_" where the line
// holds one, else between two characters (never inside one), so that
// nothing is cut. Every line holds a character at least, and joined again
// they are text.
std::vector<std::string> wrappedLines(std::string_view text, double width, double size = labelSize,
                                      FontWeight weight = FontWeight::Regular);
