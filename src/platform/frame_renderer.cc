#include "platform/frame_renderer.h"

#include <cstdio>

namespace platform {

int terminal_colour(int pc_colour) {
  static constexpr int kTerminalOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTerminalOfPc[pc_colour & 7];
}

std::string attribute_sequence(const TerminalCaps& caps, unsigned char attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool bright = fg >= 8;
  const bool blinking = (attr & 0x80) != 0;
  std::string out = caps.attributes_off;
  if (bright && caps.colours < 16) out += caps.bold_on;
  if (blinking) out += caps.blink_on;
  if (caps.colours >= 16)
    out += caps.foreground[terminal_colour(fg) + (bright ? 8 : 0)];
  else if (caps.colours > 0)
    out += caps.foreground[terminal_colour(fg)];
  if (caps.colours > 0) out += caps.background[terminal_colour(bg)];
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
    : caps_(caps), glyphs_(glyphs) {
  for (int a = 0; a < 256; ++a)
    attribute_text_[a] = attribute_sequence(caps, static_cast<unsigned char>(a));
}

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
  attr_ = -1;
  cursor_col_ = 0;
  cursor_row_ = 0;
}

void FrameRenderer::draw_cell(std::string& out, int col, int row, const Cell& cell) {
  if (cursor_col_ != col || cursor_row_ != row) out += caps_.move_to(col, row);
  if (attr_ != cell.attr) {
    out += attribute_text_[cell.attr];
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
      if (shown.known && shown.cell == cell) continue;
      if (skip_last && row == kRows && col == kColumns) continue;
      draw_cell(out, col, row, cell);
      shown.cell = cell;
      shown.known = true;
    }
  }
  if (model.bells() != bells_) {
    out += caps_.ring;
    bells_ = model.bells();
  }
  if (cursor_col_ != model.col() || cursor_row_ != model.row()) {
    out += caps_.move_to(model.col(), model.row());
    cursor_col_ = model.col();
    cursor_row_ = model.row();
  }
  return out;
}

}  // namespace platform
