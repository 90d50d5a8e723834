// Lines a few bytes away from a solver's own: every byte replaced by each
// byte that means something to a record's reading, every byte taken out,
// and each of those bytes put in before every byte; for the tests that
// hold a one-pass reading of a line to the reading of the line cut first.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> lineVariants(const std::string& line) {
  // The literal's NUL too: a NUL ends an unquoted text.
  static const char bytes[] = "0129.eE+- \t,/*()\r\n'\"xT";
  static const std::string meaningful(bytes, sizeof bytes);
  std::vector<std::string> variants{line};
  for (std::size_t at = 0; at <= line.size(); ++at) {
    for (const char byte : meaningful) {
      if (at < line.size()) {
        std::string replaced = line;
        replaced[at] = byte;
        variants.push_back(replaced);
      }
      variants.push_back(line.substr(0, at) + byte + line.substr(at));
    }
    if (at < line.size()) variants.push_back(line.substr(0, at) + line.substr(at + 1));
  }
  return variants;
}

// The bytes of a buffer as a line source holds them: `data`, the LF that
// is written after it, and `padding` bytes more that may be loaded, in a
// block of exactly that size, so that AddressSanitizer sees a load beyond.
struct ReadBytes {
  ReadBytes(const std::string& data, std::size_t padding)
      : size(data.size() + 1 + padding), bytes(new char[size]), dataSize(data.size()) {
    std::memcpy(bytes.get(), data.data(), data.size());
    std::memset(bytes.get() + data.size(), '\n', 1);
    std::memset(bytes.get() + data.size() + 1, 'z', padding);
  }
  const char* begin() const { return bytes.get(); }
  const char* dataEnd() const { return bytes.get() + dataSize; }
  const char* readable() const { return bytes.get() + size; }
  std::size_t size;
  std::unique_ptr<char[]> bytes;
  std::size_t dataSize;
};

// The line that begins `bytes`, as it is cut: up to its first LF, one CR
// before it dropped; an LF after it.
inline std::string cutFirstLine(const std::string& bytes, std::size_t& lineFeed) {
  lineFeed = bytes.find('\n');
  std::string line = bytes.substr(0, lineFeed);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line + '\n';
}
