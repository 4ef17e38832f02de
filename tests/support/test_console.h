// SPDX-License-Identifier: MIT
// The in-process console for tests: a screen model, a script of key codes
// and a delay that records instead of sleeping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "system/delay.h"
#include "terminal/key_source.h"
#include "terminal/screen_model.h"

namespace testing_support {

// Key codes from a script; after the last one, the input has ended. The
// screen as it stands is kept at every wait, as a terminal would show it.
class ScriptedKeys : public platform::KeySource {
 public:
  ScriptedKeys(const platform::ScreenModel& screen, std::vector<int> codes)
      : screen_(screen), codes_(std::move(codes)) {}
  int read_key() override;
  // Like a terminal's keys, where a line feed (Ctrl-J) is no Enter.
  bool ends_reply(int code) const override {
    return code == '\r' || (code == '\n' && !line_feed_is_text);
  }
  bool line_feed_is_text = false;

  // The rows (trailing blanks removed) shown at each wait, in order.
  const std::vector<std::vector<std::string>>& screens_at_waits() const { return waits_; }
  // The whole screen model (cells and attributes) at each wait.
  const std::vector<platform::ScreenModel>& models_at_waits() const { return models_; }
  std::size_t keys_taken() const { return next_; }

 private:
  const platform::ScreenModel& screen_;
  std::vector<int> codes_;
  std::size_t next_ = 0;
  std::vector<std::vector<std::string>> waits_;
  std::vector<platform::ScreenModel> models_;
};

// Records each pause and the screen shown during it.
class RecordingDelay : public platform::Delay {
 public:
  explicit RecordingDelay(const platform::ScreenModel& screen) : screen_(screen) {}
  void wait_ms(int ms) override;
  std::vector<int> waits;
  std::vector<std::vector<std::string>> screens;
  std::vector<platform::ScreenModel> models;

 private:
  const platform::ScreenModel& screen_;
};

// Bytes of a text as key codes; "\x00H" style pairs give cursor keys.
std::vector<int> key_codes(std::string_view text);

// A console bound for the life of the object.
class TestConsole {
 public:
  explicit TestConsole(std::vector<int> codes = {});
  explicit TestConsole(std::string_view script) : TestConsole(key_codes(script)) {}

  platform::ScreenModel screen;
  ScriptedKeys keys;
  RecordingDelay delay;
  // The message of the last run's fatal stop; empty when none.
  std::string fatal_message;
  // Why the last run's settings were not saved; empty when they were.
  std::string settings_not_saved;

 private:
  kestravo::Console console_;
  kestravo::ConsoleBinding binding_;
};

// Row r (1-based) as text, trailing blanks removed.
std::string row_text(const platform::ScreenModel& screen, int row);
// All 25 rows, trailing blanks removed.
std::vector<std::string> screen_rows(const platform::ScreenModel& screen);
// The foreground colour of each cell of row r from col to col + n - 1, one
// hex digit a cell ("0"-"f"), with "*" after a blinking cell's digit.
std::string row_colours(const platform::ScreenModel& screen, int row, int col, int n);

// Runs the whole program with these arguments (the program's name is
// added) on a console with this key script; returns its exit status.
int run_with_keys(TestConsole& console, std::vector<std::string> args);

}  // namespace testing_support
