// SPDX-License-Identifier: MIT
// The 80 x 25 text screen the program draws into. Each cell holds a byte and
// a PC attribute (bits 0-3 foreground, 4-6 background, 7 blink). Only the
// terminal backend turns the model into terminal output.
#pragma once

#include <array>
#include <string>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr unsigned char kDefaultAttribute = 0x07;  // light grey on black

// The parts of an attribute.
constexpr unsigned char kForegroundBits = 0x0F;
constexpr unsigned char kBackgroundBits = 0x70;
constexpr int kBackgroundShift = 4;
constexpr unsigned char kBlinkBit = 0x80;

constexpr int foreground_of(unsigned char attr) { return attr & kForegroundBits; }
constexpr int background_of(unsigned char attr) { return (attr & kBackgroundBits) >> kBackgroundShift; }
constexpr bool blinks(unsigned char attr) { return (attr & kBlinkBit) != 0; }

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = kDefaultAttribute;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  ScreenModel();

  // Writes one byte at the cursor in the current attribute. BEL, BS, CR and
  // LF act as on the PC console; every other byte is stored as it is.
  void put_char(unsigned char c);
  // Stores any byte at the cursor as its glyph, control bytes too (the echo
  // of a reply), and moves on as put_char does.
  void put_glyph(unsigned char c);
  // Column 1 of the next row, scrolling when the cursor was on the last row.
  void new_line();
  // Blanks the whole screen in the current attribute, cursor to 1,1.
  void clear();
  // Blanks from the cursor to the end of its row; the cursor stays.
  void clear_to_eol();
  // 1-based column and row; values outside the screen are clamped.
  void move_to(int col, int row);

  int col() const { return col_ + 1; }
  int row() const { return row_ + 1; }
  unsigned char attr() const { return attr_; }
  void set_attr(unsigned char a) { attr_ = a; }

  // 1-based column and row.
  const Cell& at(int col, int row) const { return cells_[row - 1][col - 1]; }

  // The characters of one row (1-based) as bytes, trailing blanks kept.
  std::string row_bytes(int row) const;

  // Counts of events the backend turns into terminal effects.
  unsigned bells() const { return bells_; }
  // Clears and whole-screen scrolls so far: a terminal that showed the
  // screen before the scrolls can move its rows the same way.
  unsigned clears() const { return clears_; }
  unsigned scrolls() const { return scrolls_; }
  // The lowest row (1-based) written or holding the cursor since the last
  // clear: a terminal of fewer rows shows the rows up to this one.
  int lowest_row() const { return lowest_ + 1; }

  // The rows from `top` (1-based) on, moved up to row 1 with blanks below,
  // the cursor with them (on row 1 when it was above `top`): the part of
  // the screen a terminal of fewer rows shows.
  ScreenModel from_row(int top) const;

 private:
  void scroll_up();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int col_ = 0;
  int row_ = 0;
  unsigned char attr_ = kDefaultAttribute;
  unsigned bells_ = 0;
  unsigned clears_ = 0;
  unsigned scrolls_ = 0;
  int lowest_ = 0;
};

}  // namespace platform
