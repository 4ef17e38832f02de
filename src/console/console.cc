#include "console/console.h"

namespace kestravo {

namespace {
platform::ScreenModel* screen_device = nullptr;
platform::KeySource* key_device = nullptr;
platform::Delay* delay_device = nullptr;
}  // namespace

void console_attach(platform::ScreenModel& screen, platform::KeySource& keys,
                    platform::Delay& delay) {
  screen_device = &screen;
  key_device = &keys;
  delay_device = &delay;
}

platform::ScreenModel& console_screen() { return *screen_device; }

void clear_screen() { screen_device->clear(); }
void move_cursor(int col, int row) { screen_device->move_to(col, row); }
void clear_to_eol() { screen_device->clear_to_eol(); }
void nl() { screen_device->new_line(); }
void delay_ms(int ms) { delay_device->wait_ms(ms); }

int read_key_code() {
  int code = key_device->read_key();
  if (code == platform::kEndOfInput) throw platform::EndOfInput{};
  return code;
}

}  // namespace kestravo
