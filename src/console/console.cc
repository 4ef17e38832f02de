#include "console/console.h"

#include <stdexcept>

namespace kestravo {

namespace {
Console* bound = nullptr;
}  // namespace

ConsoleBinding::ConsoleBinding(Console& console) : console_(console) { bound = &console; }
ConsoleBinding::~ConsoleBinding() {
  if (bound == &console_) bound = nullptr;
}

Console& bound_console() {
  if (bound == nullptr) throw std::logic_error("no console is bound");
  return *bound;
}

platform::ScreenModel& console_screen() { return bound_console().screen; }

void clear_screen() { console_screen().clear(); }
void move_cursor(int col, int row) { console_screen().move_to(col, row); }
void clear_to_eol() { console_screen().clear_to_eol(); }
void nl() { console_screen().new_line(); }
void delay_ms(int ms) { bound_console().delay.wait_ms(ms); }

int read_key_code() {
  int code = bound_console().keys.read_key();
  if (code == platform::kEndOfInput) throw platform::EndOfInput{};
  return code;
}

}  // namespace kestravo
