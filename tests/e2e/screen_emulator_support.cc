// SPDX-License-Identifier: MIT
#include "e2e/screen_emulator.h"

#include <algorithm>
#include <cstdlib>

namespace e2e {

ScreenEmulator::ScreenEmulator(int cols, int rows) : cols_(cols), rows_(rows) {
  main_.assign(rows_, std::vector<EmulatedCell>(cols_));
  alt_ = main_;
}

// Cells keep their place at the top left; a smaller size cuts rows at the bottom and columns at
// the right, and the cursor is pulled back inside.
void ScreenEmulator::resize(int cols, int rows) {
  for (Grid* g : {&main_, &alt_}) {
    g->resize(rows);
    for (auto& r : *g) r.resize(cols);
  }
  cols_ = cols;
  rows_ = rows;
  if (col_ >= cols_) col_ = cols_ - 1;
  if (row_ >= rows_) row_ = rows_ - 1;
}

// Uses plain default cells, not erased(), so the pen's background has no effect here.
void ScreenEmulator::clear(Grid& g) {
  for (auto& r : g)
    for (EmulatedCell& c : r) c = EmulatedCell{};
}

std::string ScreenEmulator::row_of(const Grid& g, int r) const {
  std::string out;
  for (const EmulatedCell& c : g[r - 1]) out += c.glyph;
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string goes.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string ScreenEmulator::row(int r) const { return row_of(grid(), r); }
std::string ScreenEmulator::normal_row(int r) const { return row_of(main_, r); }

int ScreenEmulator::count_rows(const std::string& text) const {
  int count = 0;
  // Adds 1 for a row that contains the text, however often it occurs there.
  for (int r = 1; r <= rows_; ++r) count += row(r).find(text) != std::string::npos;
  return count;
}

int ScreenEmulator::find_row(const std::string& text) const {
  for (int r = 1; r <= rows_; ++r)
    if (row(r).find(text) != std::string::npos) return r;
  return 0;
}

// The caller must keep both numbers within the screen, starting from 1; they are not checked.
const EmulatedCell& ScreenEmulator::cell(int col, int row) const {
  return grid()[row - 1][col - 1];
}

// On the last row the top row is dropped and a blank one added, and the cursor stays. The column
// is kept in both cases.
void ScreenEmulator::line_feed() {
  if (row_ == rows_ - 1) {
    Grid& g = grid();
    g.erase(g.begin());
    g.push_back(std::vector<EmulatedCell>(cols_));
  } else {
    ++row_;
  }
}

// A glyph in the last column leaves the cursor there and only notes the wrap. On 80 columns the
// 81st glyph moves to the next row, so filling the bottom right cell does not scroll the screen.
void ScreenEmulator::put(const std::string& glyph) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 0;
    line_feed();
  }
  EmulatedCell c = pen_;
  c.glyph = glyph;
  grid()[row_][col_] = c;
  if (col_ == cols_ - 1)
    wrap_pending_ = true;
  else
    ++col_;
}

void ScreenEmulator::sgr(const std::vector<int>& values) {
  if (values.empty()) {
    pen_ = EmulatedCell{};
    return;
  }
  // "1;31" gives bold and colour 1; 91 gives foreground 91 - 90 + 8 = 9, the bright half of the
  // palette.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) pen_ = EmulatedCell{};
    else if (v == 1) pen_.bold = true;
    else if (v == 22) pen_.bold = false;
    else if (v == 4) pen_.underline = true;
    else if (v == 24) pen_.underline = false;
    else if (v == 5) pen_.blink = true;
    else if (v == 25) pen_.blink = false;
    else if (v == 7) pen_.reverse = true;
    else if (v == 27) pen_.reverse = false;
    else if (v >= 30 && v <= 37) pen_.fg = v - 30;
    else if (v == 39) pen_.fg = -1;
    else if (v >= 40 && v <= 47) pen_.bg = v - 40;
    else if (v == 49) pen_.bg = -1;
    else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen_.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? pen_.fg : pen_.bg) = values[i + 2];  // a palette colour
      // Skips the two values just used: in "38;5;12" the 5 would otherwise switch blinking on.
      i += 2;
    }
  }
}

void ScreenEmulator::csi(const std::string& params, char final_byte) {
  const bool priv = !params.empty() && params[0] == '?';
  std::vector<int> values;
  std::string body = priv ? params.substr(1) : params;
  if (!body.empty()) {
    std::size_t start = 0;
    for (;;) {
      std::size_t semi = body.find(';', start);
      // An empty field becomes 0, so ";5" gives 0 and 5. For the last field semi is npos, and
      // substr stops at the end of the text.
      values.push_back(std::atoi(body.substr(start, semi - start).c_str()));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  // A missing value and 0 both give the fallback, so "H" and "0;0H" alike go to the top left.
  auto arg = [&](std::size_t i, int fallback) {
    return i < values.size() && values[i] > 0 ? values[i] : fallback;
  };
  if (priv) {
    for (int v : values) {
      if (v != 1049) continue;
      // The test of alternate_ keeps a repeated switch from overwriting the saved cursor and
      // clearing the screen. main_ is not touched, so leaving shows it as it was.
      if (final_byte == 'h' && !alternate_) {
        saved_col_ = col_;
        saved_row_ = row_;
        alternate_ = true;
        clear(alt_);
      } else if (final_byte == 'l' && alternate_) {
        alternate_ = false;
        col_ = saved_col_;
        row_ = saved_row_;
      }
      wrap_pending_ = false;
    }
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f':
      // Turns 1-based into 0-based and stops at the edge: "12;40H" gives row_ 11 and col_ 39, and
      // row 99 of 25 gives 24.
      row_ = std::min(arg(0, 1), rows_) - 1;
      col_ = std::min(arg(1, 1), cols_) - 1;
      wrap_pending_ = false;
      break;
    // Erased cells take the background in force, as on xterm.
    case 'J':
      if (values.empty() || values[0] == 0) {
        for (int c = col_; c < cols_; ++c) grid()[row_][c] = erased();
        for (int r = row_ + 1; r < rows_; ++r)
          for (EmulatedCell& c : grid()[r]) c = erased();
      } else {
        for (auto& r : grid())
          for (EmulatedCell& c : r) c = erased();
      }
      break;
    case 'K':
      for (int c = col_; c < cols_; ++c) grid()[row_][c] = erased();
      break;
    case 'C':
      col_ = std::min(col_ + arg(0, 1), cols_ - 1);
      wrap_pending_ = false;
      break;
    case 'X':
      // Blanks cells from the cursor on without moving it, and stops at the end of the row.
      for (int c = col_; c < std::min(cols_, col_ + arg(0, 1)); ++c) grid()[row_][c] = erased();
      break;
    case 'm':
      sgr(values);
      break;
    default:
      break;
  }
}

// Input may be cut anywhere. A sequence or character that is not complete leaves the loop with i
// at its start and waits in pending_: "ESC[3" followed by "1m" in the next call acts as "ESC[31m".
void ScreenEmulator::feed(const std::string& bytes) {
  std::string data = pending_ + bytes;
  pending_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if (b == 0x1B) {
      if (i + 1 >= data.size()) break;
      const char kind = data[i + 1];
      if (kind == '[') {
        std::size_t j = i + 2;
        while (j < data.size() && !(data[j] >= 0x40 && data[j] <= 0x7E)) ++j;
        if (j >= data.size()) break;
        csi(data.substr(i + 2, j - i - 2), data[j]);
        i = j + 1;
      } else if (kind == '(' || kind == ')') {
        if (i + 2 >= data.size()) break;
        i += 3;
      } else {
        i += 2;  // ESC = , ESC > and the like
      }
      continue;
    }
    if (b < 0x20) {
      if (b == '\r') {
        col_ = 0;
        wrap_pending_ = false;
      } else if (b == '\n') {
        // Moves down only; the return to the first column comes from '\r'.
        line_feed();
        wrap_pending_ = false;
      } else if (b == '\b') {
        if (col_ > 0) --col_;
        wrap_pending_ = false;
      } else if (b == 0x07) {
        ++bells_;
      }
      ++i;
      continue;
    }
    // The first byte tells the length: 0xC3 starts a character of two bytes, 0xE2 one of three.
    // Each character fills one cell.
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    if (i + len > data.size()) break;
    put(data.substr(i, len));
    i += len;
  }
  pending_ = data.substr(i);
}

}  // namespace e2e
