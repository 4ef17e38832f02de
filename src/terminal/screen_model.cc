// SPDX-License-Identifier: MIT
#include "terminal/screen_model.h"

#include <algorithm>

namespace platform {

// Keeps the screen as a grid of cells with a 0-based cursor, while callers pass and get 1-based
// positions. Output runs from put_char() through put_glyph() and new_line() to scroll_up(), and
// lowest_ follows the cursor down until the next clear. The constructor's own clear() counts, so
// clears() starts at 1.
ScreenModel::ScreenModel() { clear(); }

void ScreenModel::put_char(unsigned char c) {
  switch (c) {
    case 0x07:
      ++bells_;
      return;
    case 0x08:
      if (col_ > 0) --col_;
      return;
    case 0x0D:
      col_ = 0;
      return;
    case 0x0A:
      new_line();
      return;
    default:
      break;
  }
  put_glyph(c);
}

void ScreenModel::put_glyph(unsigned char c) {
  cells_[row_][col_] = Cell{c, attr_};
  // The wrap comes at once, so a glyph in column 80 of row 25 scrolls the screen.
  if (++col_ == kColumns) new_line();
}

void ScreenModel::new_line() {
  col_ = 0;
  if (row_ == kRows - 1)
    scroll_up();
  else
    ++row_;
  lowest_ = std::max(lowest_, row_);
}

void ScreenModel::scroll_up() {
  ++scrolls_;
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', attr_});
}

void ScreenModel::clear() {
  for (auto& r : cells_) r.fill(Cell{' ', attr_});
  col_ = 0;
  row_ = 0;
  lowest_ = 0;
  ++clears_;
}

void ScreenModel::clear_to_eol() {
  std::fill(cells_[row_].begin() + col_, cells_[row_].end(), Cell{' ', attr_});
}

void ScreenModel::move_to(int col, int row) {
  col_ = std::clamp(col, 1, kColumns) - 1;
  row_ = std::clamp(row, 1, kRows) - 1;
  lowest_ = std::max(lowest_, row_);
}

ScreenModel ScreenModel::from_row(int top) const {
  ScreenModel part = *this;
  const int drop = std::clamp(top, 1, kRows) - 1;
  if (drop == 0) return part;
  std::move(part.cells_.begin() + drop, part.cells_.end(), part.cells_.begin());
  for (int r = kRows - drop; r < kRows; ++r) part.cells_[r].fill(Cell{});
  // With top 4, drop is 3: a cursor at row_ 10 moves to 7, and one at row_ 1 stops at 0.
  part.row_ = std::max(row_ - drop, 0);
  part.lowest_ = std::max(lowest_ - drop, 0);
  return part;
}

std::string ScreenModel::row_bytes(int row) const {
  std::string out;
  out.reserve(kColumns);
  for (const Cell& c : cells_[row - 1]) out.push_back(static_cast<char>(c.ch));
  return out;
}

}  // namespace platform
