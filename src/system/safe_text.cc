// SPDX-License-Identifier: MIT
#include "system/safe_text.h"

namespace platform {

std::string printable_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Where plain char is signed, byte 0xC3 would be negative, pass the test below 0x20 and become
    // '?'.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || (b >= 0x7F && b <= 0x9F)) c = '?';
  }
  return out;
}

}  // namespace platform
