// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <stdexcept>

namespace kestravo {

namespace {
ConsoleBinding* latest = nullptr;  // the bindings alive, latest first
}  // namespace

// earlier_ takes the old head of the list before the body replaces it.
ConsoleBinding::ConsoleBinding(Console& console) : console_(console), earlier_(latest) {
  latest = this;
}

// Walks the links themselves, so the head and an inner binding are unlinked alike. With A, B and C
// bound in that order, ending B sets C's earlier_ to A and leaves latest at C.
ConsoleBinding::~ConsoleBinding() {
  ConsoleBinding** link = &latest;
  while (*link != nullptr && *link != this) link = &(*link)->earlier_;
  if (*link == this) *link = earlier_;
}

Console& bound_console() {
  if (latest == nullptr) throw std::logic_error("no console is bound");
  return latest->console_;
}

platform::ScreenModel& console_screen() { return bound_console().screen; }

void clear_screen() { console_screen().clear(); }
void move_cursor(int col, int row) { console_screen().move_to(col, row); }
void clear_to_eol() { console_screen().clear_to_eol(); }
void nl() { console_screen().new_line(); }
void delay_ms(int ms) { bound_console().delay.wait_ms(ms); }
void present_screen() { bound_console().delay.present(); }

// Turns the end mark into an exception, so no caller can take it for a key.
int read_key_code() {
  int code = bound_console().keys.read_key();
  if (code == platform::kEndOfInput) throw platform::EndOfInput{};
  return code;
}

}  // namespace kestravo
