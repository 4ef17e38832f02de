// SPDX-License-Identifier: MIT
#include <cstring>

#include "console/console.h"
#include "system/ascii.h"

namespace kestravo {

namespace {
constexpr int kBackspace = 0x08;
constexpr int kDelete = 0x7F;
}  // namespace

unsigned char onek(const char* s) {
  for (;;) {
    unsigned char key = platform::ascii_upper(static_cast<unsigned char>(read_key_code()));
    // The first code of a cursor key, 0, is never in a set.
    if (key == 0 || std::strchr(s, key) == nullptr) continue;
    console_screen().put_char(key);
    nl();
    return key;
  }
}

void pause() {
  prf("Hit a key...");
  read_key_code();
}

void read_reply(char* buf, std::size_t capacity) {
  platform::ScreenModel& screen = console_screen();
  const platform::KeySource& keys = bound_console().keys;
  std::size_t len = 0;
  buf[0] = '\0';
  for (;;) {
    int code;
    try {
      code = read_key_code();
    } catch (const platform::EndOfInput&) {
      buf[0] = '\0';
      return;
    }
    if (keys.ends_reply(code)) break;
    if (code == 0) {
      // A cursor or function key: its scan code follows and is not text.
      try {
        read_key_code();
      } catch (const platform::EndOfInput&) {
        buf[0] = '\0';
        return;
      }
      continue;
    }
    if (code == kBackspace || code == kDelete) {
      if (len > 0) {
        --len;
        screen.put_char(kBackspace);
        screen.put_char(' ');
        screen.put_char(kBackspace);
      }
      continue;
    }
    if (len + 1 >= capacity) continue;
    // Every other byte is kept, a control byte too, and shows as its glyph.
    buf[len++] = static_cast<char>(code);
    screen.put_glyph(static_cast<unsigned char>(code));
  }
  buf[len] = '\0';
  nl();
}

}  // namespace kestravo
