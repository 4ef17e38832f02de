/*
 * Turns a ScreenModel into the bytes that bring the terminal from what it last showed to what the
 * model now holds. Each cell is compared with its shown copy, and a differing one gets a cursor
 * move, an attribute change and its glyph, each left out when not needed. The remembered attribute
 * and cursor describe the terminal after all earlier output, so the returned text must reach it
 * whole and in order. After anything else has written there, forget makes the next update clear
 * and redraw.
 */
#include "platform/frame_renderer.h"

#include <cstdio>

namespace platform {

// The PC numbers have blue as bit 0 and red as bit 2, the terminal's the reverse, so the table
// swaps those bits: PC 1 (blue) becomes 4, PC 3 (cyan) becomes 6. The mask drops the bright bit.
int terminal_colour(int pc_colour) {
  static constexpr int kTerminalOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTerminalOfPc[pc_colour & 7];
}

namespace {

struct TerminalLook {
  int fg = -1;  // terminal colour number, -1 none
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

TerminalLook look_of(const TerminalCaps& caps, unsigned char attr) {
  const int fg = foreground_of(attr);
  const bool bright = fg >= 8;
  TerminalLook look;
  // With fewer than 16 colours only bold can show brightness. Bright red, PC 12, becomes colour 1
  // with bold on 8 colours, but colour 1 + 8 = 9 without bold on 16.
  look.bold = bright && caps.colours < 16;
  look.blink = blinks(attr);
  if (caps.colours >= 16)
    look.fg = terminal_colour(fg) + (bright ? 8 : 0);
  else if (caps.colours > 0)
    look.fg = terminal_colour(fg);
  if (caps.colours > 0) look.bg = terminal_colour(background_of(attr));
  return look;
}

}  // namespace

std::string attribute_sequence(const TerminalCaps& caps, unsigned char attr) {
  const TerminalLook look = look_of(caps, attr);
  // The reset goes first, as it would undo any colour, bold or blink sent before it.
  std::string out = caps.attributes_off;
  if (look.bold) out += caps.bold_on;
  if (look.blink) out += caps.blink_on;
  if (look.fg >= 0) out += caps.foreground[look.fg];
  if (look.bg >= 0) out += caps.background[look.bg];
  return out;
}

namespace {

// A blank shows only its background: its foreground, bold and blink are
// invisible, so blanks that differ only there look the same.
bool is_blank(unsigned char ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

bool looks_same(const Cell& a, const Cell& b) {
  if (is_blank(a.ch) && is_blank(b.ch)) return background_of(a.attr) == background_of(b.attr);
  return a == b;
}

}  // namespace

std::string attribute_change(const TerminalCaps& caps, int from, unsigned char to) {
  const TerminalLook next = look_of(caps, to);
  if (from < 0) return attribute_sequence(caps, to);
  const TerminalLook now = look_of(caps, static_cast<unsigned char>(from));
  // TerminalCaps holds no string that ends bold or blink alone, so losing either takes a full
  // reset and everything set again. Other changes send just the parts that differ.
  if ((now.bold && !next.bold) || (now.blink && !next.blink)) return attribute_sequence(caps, to);
  std::string out;
  if (next.bold && !now.bold) out += caps.bold_on;
  if (next.blink && !now.blink) out += caps.blink_on;
  if (next.fg != now.fg && next.fg >= 0) out += caps.foreground[next.fg];
  if (next.bg != now.bg && next.bg >= 0) out += caps.background[next.bg];
  return out;
}

std::string size_notice(int cols, int rows) {
  char text[120];
  std::snprintf(text, sizeof text,
                "Kestravo needs a terminal of %d x %d characters; this one is %d x %d.",
                kColumns, kRows, cols, rows);
  return text;
}

FrameRenderer::FrameRenderer(const TerminalCaps& caps, GlyphSet glyphs)
    : caps_(caps), glyphs_(glyphs) {}

void FrameRenderer::set_terminal_size(int cols, int rows) {
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  forget();
}

void FrameRenderer::forget() {
  for (auto& row : shown_)
    for (Shown& s : row) s.known = false;
  cleared_ = false;
  notice_shown_ = false;
  // Attribute -1 and column and row 0 mean unknown: no real value matches them, so the next cell
  // sends its full attributes and an absolute move. The bell count is kept, so a redraw doesn't
  // ring again.
  attr_ = -1;
  cursor_col_ = 0;
  cursor_row_ = 0;
}

// True also for a blank whose background is already set. draw_cell then leaves attr_ alone, since
// the terminal's attribute hasn't changed.
bool FrameRenderer::writable_as_is(const Cell& cell) const {
  if (attr_ == cell.attr) return true;
  return attr_ >= 0 && is_blank(cell.ch) &&
         background_of(static_cast<unsigned char>(attr_)) == background_of(cell.attr);
}

// Takes the shortest of an absolute address, a move right and writing the cells in between again.
// From column 10 to 12, "\033[5;12H" takes 7 bytes, "\033[2C" takes 4 and two one-byte glyphs take
// 2. An unknown position leaves just the absolute address.
void FrameRenderer::move_cursor(std::string& out, const ScreenModel& model, int col, int row) {
  if (cursor_col_ == col && cursor_row_ == row) return;
  std::string best = caps_.move_to(col, row);
  if (cursor_row_ == row && cursor_col_ > 0 && cursor_col_ < col) {
    const std::string& right = caps_.move_right[col - cursor_col_];
    if (!right.empty() && right.size() < best.size()) best = right;
    std::string again;
    bool usable = true;
    for (int c = cursor_col_; c < col && usable; ++c) {
      const Cell& cell = model.at(c, row);
      const Shown& shown = shown_[row - 1][c - 1];
      // A cell may be written again only if the terminal already shows it as the model has it and
      // the current attribute draws it alike; otherwise the shortcut would change the picture.
      usable = shown.known && looks_same(shown.cell, cell) && writable_as_is(cell);
      if (usable) append_glyph(again, cell.ch, glyphs_);
      usable = usable && again.size() < best.size();
    }
    if (usable) best = again;
  }
  out += best;
  cursor_col_ = col;
  cursor_row_ = row;
}

void FrameRenderer::draw_cell(std::string& out, const ScreenModel& model, int col, int row) {
  const Cell& cell = model.at(col, row);
  move_cursor(out, model, col, row);
  if (!writable_as_is(cell)) {
    out += attribute_change(caps_, attr_, cell.attr);
    attr_ = cell.attr;
  }
  append_glyph(out, cell.ch, glyphs_);
  // After the last column the terminal's cursor is in no reliable place.
  cursor_col_ = col < kColumns ? col + 1 : 0;
  cursor_row_ = col < kColumns ? row : 0;
}

std::string FrameRenderer::update(const ScreenModel& model) {
  std::string out;
  if (too_small()) {
    if (!notice_shown_) {
      out += caps_.attributes_off;
      out += caps_.clear_all;
      out += size_notice(cols_, rows_);
      notice_shown_ = true;
      attr_ = -1;
      cursor_col_ = cursor_row_ = 0;
    }
    // Bells rung while the notice stands are counted as done, so they don't sound once the
    // terminal is large enough.
    bells_ = model.bells();
    return out;
  }
  if (!cleared_) {
    out += caps_.attributes_off;
    out += caps_.clear_all;
    attr_ = -1;
    cursor_col_ = cursor_row_ = 0;
    cleared_ = true;
  }
  // On a terminal of exactly 80 x 25 that wraps at once, the last cell
  // can't be written without scrolling the screen: it stays as it is.
  const bool skip_last = caps_.last_cell_scrolls && cols_ == kColumns && rows_ == kRows;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = model.at(col, row);
      Shown& shown = shown_[row - 1][col - 1];
      if (shown.known && looks_same(shown.cell, cell)) continue;
      if (skip_last && row == kRows && col == kColumns) continue;
      draw_cell(out, model, col, row);
      shown.cell = cell;
      shown.known = true;
    }
  }
  // Several bells since the last update give one ring.
  if (model.bells() != bells_) {
    out += caps_.ring;
    bells_ = model.bells();
  }
  move_cursor(out, model, model.col(), model.row());
  return out;
}

}  // namespace platform
