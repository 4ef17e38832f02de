// SPDX-License-Identifier: MIT
// A small terminal emulator for the end-to-end tests: it reads what the
// program wrote to its terminal and keeps the normal and the alternate
// screen as cells of text and colour, so tests look at what a user sees.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct EmulatedCell {
  std::string glyph = " ";  // one character, UTF-8
  int fg = -1;              // terminal colour 0-15, -1 the default
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
};

class ScreenEmulator {
 public:
  ScreenEmulator(int cols, int rows);

  void feed(const std::string& bytes);
  void resize(int cols, int rows);

  bool alternate() const { return alternate_; }
  // A row (1-based) of the screen in use, trailing blanks removed.
  std::string row(int r) const;
  // A row of the normal (not the alternate) screen.
  std::string normal_row(int r) const;
  // The first row (1-based) of the screen in use that contains text, or 0.
  int find_row(const std::string& text) const;
  const EmulatedCell& cell(int col, int row) const;  // 1-based
  int bells() const { return bells_; }
  // Where the cursor is, 1-based.
  int cursor_col() const { return col_ + 1; }
  int cursor_row() const { return row_ + 1; }
  // How many rows of the screen in use contain text.
  int count_rows(const std::string& text) const;

 private:
  using Grid = std::vector<std::vector<EmulatedCell>>;
  Grid& grid() { return alternate_ ? alt_ : main_; }
  const Grid& grid() const { return alternate_ ? alt_ : main_; }
  std::string row_of(const Grid& g, int r) const;
  void put(const std::string& glyph);
  void line_feed();
  void csi(const std::string& params, char final_byte);
  void sgr(const std::vector<int>& values);
  void clear(Grid& g);
  EmulatedCell erased() const {
    EmulatedCell c;
    c.bg = pen_.bg;
    return c;
  }

  int cols_;
  int rows_;
  Grid main_;
  Grid alt_;
  bool alternate_ = false;
  int col_ = 0;
  int row_ = 0;
  bool wrap_pending_ = false;
  int saved_col_ = 0;
  int saved_row_ = 0;
  EmulatedCell pen_;
  int bells_ = 0;
  // Parser state between feeds.
  std::string pending_;
};

}  // namespace e2e
