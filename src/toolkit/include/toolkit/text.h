#pragma once

#include <string>
#include <vector>

namespace rechtecke {

// The parts of text between separators, empty ones included: "a,,b" gives
// "a", "", "b"; "" gives one empty part. The one splitter of value lists and
// CSV rows.
inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

// The whole of a file's bytes. Throws std::runtime_error "cannot read
// 'PATH': REASON" with the system's reason when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

}  // namespace rechtecke
