/*
 * Runs the picture tools through the shell and reads back what they leave: standard output for an
 * XPath answer, a PPM file for pixels. A rendering goes from SVG to PNG to PPM, and the PPM is
 * parsed here into one number a pixel. Paths and expressions are quoted on the way, because a
 * shell parses each command line. runCommand only reports a failed command; the functions that
 * need its result turn that into an exception.
 */
#include "picture_checks.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

#include "temporary_folder.h"

namespace {

// A single quote cannot stand inside a single-quoted shell word, so each one ends the word, adds
// an escaped quote and begins the word again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string shell = "'";
  for (const char c : text) shell += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return shell + "'";
}

}  // namespace

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen: " + command);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, got);
  const int status = ::pclose(pipe);
  // Without a normal exit there is no exit code; -1 then fails the callers' comparison with 0 too.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string missingPictureTool() {
  for (const char* tool : {"xmllint", "rsvg-convert", "pngtopnm"})
    if (runCommand(std::string("command -v ") + tool + " >/dev/null 2>&1").status != 0) return tool;
  return "";
}

std::string xpath(const std::string& svgPath, const std::string& expression) {
  const CommandResult result =
      runCommand("xmllint --xpath " + quoted(expression) + " " + quoted(svgPath));
  if (result.status != 0) throw std::runtime_error("xmllint --xpath failed: " + expression);
  std::string answer = result.out;
  // Only one line end goes, so one that belongs to the value itself stays.
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

RenderedPicture renderedPicture(const std::string& svgPath, const std::string& pngPath,
                                double zoom) {
  const std::string ppmPath = pngPath + ".ppm";
  if (runCommand("rsvg-convert -z " + std::to_string(zoom) + " -o " + quoted(pngPath) + " " +
                 quoted(svgPath))
              .status != 0 ||
      runCommand("pngtopnm " + quoted(pngPath) + " > " + quoted(ppmPath)).status != 0)
    throw std::runtime_error("cannot render " + svgPath);
  // P6: the magic, width, height and largest value, each after white space,
  // one more white-space byte, then three bytes a pixel.
  const std::string ppm = readFile(ppmPath);
  std::size_t at = 0;
  long fields[3] = {0, 0, 0};
  if (ppm.compare(0, 2, "P6") != 0) throw std::runtime_error("not a binary PPM: " + ppmPath);
  at = 2;
  for (long& field : fields) {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    std::size_t end = at;
    while (end < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[end]))) ++end;
    // Where no digits were found the text is empty and std::stol throws.
    field = std::stol(ppm.substr(at, end - at));
    at = end;
  }
  // Exactly one byte is skipped, not a run of white space: the first colour byte may itself be 10
  // or 32.
  ++at;
  if (fields[2] != 255) throw std::runtime_error("not 8 bits a channel: " + ppmPath);
  RenderedPicture picture;
  picture.width = static_cast<std::size_t>(fields[0]);
  picture.height = static_cast<std::size_t>(fields[1]);
  const std::size_t pixels = picture.width * picture.height;
  // Checked before the loop, which indexes up to byte at + 3 * pixels - 1.
  if (ppm.size() < at + 3 * pixels) throw std::runtime_error("short PPM: " + ppmPath);
  for (std::size_t p = 0; p < pixels; ++p) {
    const auto byte = [&](std::size_t i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(ppm[at + 3 * p + i]));
    };
    // Red is highest: the bytes 255, 128, 0 give 0xff8000.
    picture.pixels.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
  }
  return picture;
}

std::set<uint32_t> renderedColours(const std::string& svgPath, const std::string& pngPath,
                                   double zoom) {
  const RenderedPicture picture = renderedPicture(svgPath, pngPath, zoom);
  return {picture.pixels.begin(), picture.pixels.end()};
}
