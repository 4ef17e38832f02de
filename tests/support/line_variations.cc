// SPDX-License-Identifier: MIT
#include "support/line_variations.h"

#include <cstdio>

namespace testing_support {

// Makes text readable for failure messages and derives variants of a line: quoted wraps what shown
// escapes, while with_each_number_as changes one digit run per copy.
std::string shown(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up pass the 0x7F test and print as two hex digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '"') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string quoted(const std::string& text) { return "\"" + shown(text) + "\""; }

std::vector<std::string> with_each_number_as(const std::string& text, const std::string& number) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] < '0' || text[at] > '9') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Cut from the unchanged text each time: "a12 b3" with "9" gives "a9 b3" and "a12 b9".
    out.push_back(text.substr(0, at) + number + text.substr(end));
    at = end;
  }
  return out;
}

}  // namespace testing_support
