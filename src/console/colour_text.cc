// SPDX-License-Identifier: MIT
#include <cstdarg>
#include <cstdio>

#include "console/console.h"
#include "system/ascii.h"
#include "terminal/screen_model.h"

namespace kestravo {

namespace {
constexpr unsigned char kColourEscape = 0x06;
constexpr unsigned char kBackgroundEscape = 0x02;
constexpr unsigned char kLightGrey = 7;

// The colour of a code character, or -1 when it is no colour code.
int colour_of(unsigned char code) {
  if (code >= '0' && code <= '9') return code - '0';
  if (code >= 'A' && code <= 'F') return code - 'A' + 10;
  return -1;
}
}  // namespace

void pr(char* s) {
  platform::ScreenModel& screen = console_screen();
  unsigned char blinky = 0;
  for (std::size_t i = 0; s[i] != '\0';) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == kColourEscape) {
      unsigned char code = platform::ascii_upper(static_cast<unsigned char>(s[i + 1]));
      int colour = colour_of(code);
      if (colour >= 0) {
        screen.set_attr(static_cast<unsigned char>((screen.attr() & platform::kBackgroundBits) |
                                                   (colour + blinky)));
        blinky = 0;
        i += 2;
      } else if (code == 'G') {
        // The G becomes an escape itself, so the next byte is its code.
        s[i + 1] = static_cast<char>(kColourEscape);
        blinky = platform::kBlinkBit;
        i += 1;
      } else {
        i += 1;  // the escape is dropped; its code byte is read as text
      }
    } else if (c == kBackgroundEscape) {
      unsigned char code = platform::ascii_upper(static_cast<unsigned char>(s[i + 1]));
      if (code >= '0' && code <= '7') {
        screen.set_attr(static_cast<unsigned char>((screen.attr() & ~platform::kBackgroundBits) |
                                                   ((code - '0') << platform::kBackgroundShift)));
        i += 2;
      } else {
        i += 1;
      }
    } else if (c == '\n') {
      screen.set_attr(
          static_cast<unsigned char>((screen.attr() & platform::kBackgroundBits) | kLightGrey));
      nl();
      i += 1;
    } else {
      screen.put_char(c);
      i += 1;
    }
  }
}

void prf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  pr(buffer);
}

}  // namespace kestravo
