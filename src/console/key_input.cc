// SPDX-License-Identifier: MIT
#include <cstring>

#include "console/console.h"
#include "system/ascii.h"

namespace kestravo {

namespace {
constexpr int kBackspace = 0x08;
constexpr int kDelete = 0x7F;

// The key of `code`, upper-cased, echoed and the line ended, when the set
// `s` offers it; 0 otherwise (the first code of a cursor key, 0, is never
// in a set).
unsigned char take_offered(const char* s, int code) {
  unsigned char key = platform::ascii_upper(static_cast<unsigned char>(code));
  if (key == 0 || std::strchr(s, key) == nullptr) return 0;
  console_screen().put_char(key);
  nl();
  return key;
}
}  // namespace

unsigned char onek(const char* s) {
  for (;;)
    if (unsigned char key = take_offered(s, read_key_code())) return key;
}

unsigned char onek_watching(const char* s, PromptWatch& watch) {
  for (;;) {
    const int code = bound_console().keys.read_key_or_wake(watch.wake_fd(), watch.timeout_ms());
    if (code == platform::kEndOfInput) throw platform::EndOfInput{};
    if (code == platform::kNoKey) {
      if (watch.woke()) return 0;
      continue;
    }
    if (unsigned char key = take_offered(s, code)) return key;
  }
}

bool keys_can_wake() { return bound_console().keys.wakes(); }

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
