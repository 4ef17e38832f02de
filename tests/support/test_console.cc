// SPDX-License-Identifier: MIT
#include "support/test_console.h"

#include "console/console.h"
#include "driver/program.h"

namespace testing_support {

int ScriptedKeys::read_key() {
  // Both snapshots are taken before the check for the end, so a read that finds the script used up
  // is recorded too: two codes read to the end leave three snapshots.
  waits_.push_back(screen_rows(screen_));
  models_.push_back(screen_);
  if (next_ >= codes_.size()) return platform::kEndOfInput;
  return codes_[next_++];
}

std::vector<int> key_codes(std::string_view text) {
  std::vector<int> codes;
  // Without the cast a byte above 0x7F would turn negative where char is signed; 0xE9 must give
  // 233.
  for (char c : text) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}

void RecordingDelay::wait_ms(int ms) {
  waits.push_back(ms);
  screens.push_back(screen_rows(screen_));
  models.push_back(screen_);
}

TestConsole::TestConsole(std::vector<int> codes)
    : keys(screen, std::move(codes)), delay(screen), console_{screen, keys, delay},
      binding_(console_) {}

std::string row_text(const platform::ScreenModel& screen, int row) {
  std::string text = screen.row_bytes(row);
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> screen_rows(const platform::ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= platform::kRows; ++r) rows.push_back(row_text(screen, r));
  return rows;
}

std::string row_colours(const platform::ScreenModel& screen, int row, int col, int n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (int c = col; c < col + n && c <= platform::kColumns; ++c) {
    unsigned char a = screen.at(c, row).attr;
    out.push_back(kHex[a & 0x0F]);
    // Attribute 0x8F gives "f*", so the result can be longer than n.
    if (a & 0x80) out.push_back('*');
  }
  return out;
}

int run_with_keys(TestConsole& console, std::vector<std::string> args) {
  std::vector<std::string> all{"kestravo"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers aim into the strings of `all`, which must not grow from here until the run
  // returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  kestravo::RunNotes notes;
  const int status = kestravo::run_program(static_cast<int>(all.size()), argv.data(), notes);
  console.fatal_message = notes.fatal_message;
  console.settings_not_saved = notes.settings_not_saved;
  return status;
}

}  // namespace testing_support
