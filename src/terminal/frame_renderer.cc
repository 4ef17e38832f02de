// SPDX-License-Identifier: MIT
#include "terminal/frame_renderer.h"

#include <algorithm>
#include <cstdio>

namespace platform {

int terminal_colour(int pc_colour) {
  static constexpr int kTerminalOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTerminalOfPc[pc_colour & 7];
}

unsigned mono_modes(int pc_foreground) {
  switch (foreground_of(static_cast<unsigned char>(pc_foreground))) {
    case 15:  // white: headings
      return kBold | kUnderline;
    case 14:  // yellow: sub-headings, the prompt
      return kUnderline;
    case 9:
    case 10:
    case 12:  // light red: values, keys
    case 13:
      return kBold;
    default:  // light cyan labels, light grey text, the dark colours
      return 0;
  }
}

TerminalLook look_of(const TerminalCaps& caps, unsigned char attr) {
  const int fg = foreground_of(attr);
  const int bg = background_of(attr);
  const bool bright = fg >= 8;
  TerminalLook look;
  // Blinking text that can't blink is shown in reverse video.
  if (blinks(attr)) look.modes |= caps.mode_on[3].empty() ? kReverse : kBlink;
  if (caps.colours >= 16) {
    look.fg = terminal_colour(fg) + (bright ? 8 : 0);
  } else if (caps.colours > 0) {
    look.fg = terminal_colour(fg);
    if (bright) look.modes |= kBold;
  } else {
    look.modes |= mono_modes(fg);
    if (bg != 0) look.modes |= kReverse;
  }
  if (caps.colours > 0) look.bg = terminal_colour(bg);
  return look;
}

std::string attribute_sequence(const TerminalCaps& caps, unsigned char attr) {
  const TerminalLook look = look_of(caps, attr);
  std::string out = caps.modes_only[look.modes];
  if (look.fg >= 0) out += caps.foreground[look.fg];
  if (look.bg >= 0) out += caps.background[look.bg];
  return out;
}

std::string attribute_change(const TerminalCaps& caps, int from, unsigned char to) {
  if (from < 0) return attribute_sequence(caps, to);
  const TerminalLook now = look_of(caps, static_cast<unsigned char>(from));
  const TerminalLook next = look_of(caps, to);
  if (now.modes & ~next.modes) return attribute_sequence(caps, to);
  std::string out;
  for (unsigned bit = 0; bit < 4; ++bit) {
    if (!(next.modes & ~now.modes & (1u << bit))) continue;
    if (caps.mode_on[bit].empty()) return attribute_sequence(caps, to);
    out += caps.mode_on[bit];
  }
  if (next.fg != now.fg && next.fg >= 0) out += caps.foreground[next.fg];
  if (next.bg != now.bg && next.bg >= 0) out += caps.background[next.bg];
  return out;
}

namespace {

bool is_blank(unsigned char ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// What the terminal's pen shows on a blank: the background and the video
// attributes that mark blanks too; foreground, bold and blink are invisible.
TerminalLook blank_look(const TerminalCaps& caps, unsigned char attr) {
  TerminalLook look = look_of(caps, attr);
  look.fg = -1;
  look.modes &= kUnderline | kReverse;
  return look;
}

// A blank is drawn in light grey on its own background, whatever its
// foreground: so a cleared screen shows no underline on a terminal without
// colours, and blanks that differ only in the invisible look alike.
Cell as_drawn(const Cell& cell) {
  if (!is_blank(cell.ch)) return cell;
  return Cell{cell.ch, static_cast<unsigned char>((cell.attr & kBackgroundBits) | kDefaultAttribute)};
}

// Holds no character: the text left behind ends before such cells.
bool is_empty(unsigned char ch) { return ch == ' ' || ch == 0x00; }

}  // namespace

std::string screen_in_colour(const TerminalCaps& caps, const ScreenModel& model, GlyphSet glyphs) {
  auto last_in_row = [&](int row) {
    int last = kColumns;
    while (last > 0 && is_empty(model.at(last, row).ch)) --last;
    return last;
  };
  int rows = kRows;
  while (rows > 0 && last_in_row(rows) == 0) --rows;
  // Blanks are written in the attribute in force where they look the same
  // in it, and leading blanks in that of the row's first character.
  auto fits = [&](int attr, const Cell& cell) {
    if (attr < 0) return false;
    const auto now = static_cast<unsigned char>(attr);
    if (!is_blank(cell.ch)) return now == cell.attr || look_of(caps, now) == look_of(caps, cell.attr);
    return blank_look(caps, now) == blank_look(caps, as_drawn(cell).attr);
  };
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    const int end = last_in_row(row);
    int attr = -1;
    for (int col = 1; col <= end; ++col) {
      const Cell& cell = model.at(col, row);
      if (!fits(attr, cell)) {
        int next = col;
        while (next < end && is_blank(model.at(next, row).ch)) ++next;
        const Cell& first = model.at(next, row);
        const unsigned char wanted =
            next > col && fits(first.attr, cell) ? first.attr : as_drawn(cell).attr;
        out += attribute_change(caps, attr, wanted);
        attr = wanted;
      }
      append_glyph(out, cell.ch, glyphs);
    }
    if (attr >= 0) out += caps.attributes_off;
    out += '\n';
  }
  return out;
}

std::string size_notice(int cols, int rows) {
  char text[120];
  std::snprintf(text, sizeof text,
                "Kestravo needs a terminal of %d x %d characters; this one is %d x %d.\r\n"
                "Make it larger to go on, or press Q to quit.",
                kColumns, kFewestRows, cols, rows);
  return text;
}

namespace {

// Numbers the distinct values of look(attr) over all attribute bytes.
template <typename Look>
std::array<unsigned char, 256> classes_of(Look look) {
  std::array<unsigned char, 256> classes{};
  std::vector<TerminalLook> seen;
  for (int attr = 0; attr < 256; ++attr) {
    const TerminalLook l = look(static_cast<unsigned char>(attr));
    const auto it = std::find(seen.begin(), seen.end(), l);
    classes[attr] = static_cast<unsigned char>(it - seen.begin());
    if (it == seen.end()) seen.push_back(l);
  }
  return classes;
}

}  // namespace

FrameRenderer::FrameRenderer(const TerminalCaps& caps, GlyphSet glyphs)
    : caps_(&caps), glyphs_(glyphs) {
  auto classes = std::make_shared<LookClasses>();
  classes->on_glyph = classes_of([&](unsigned char attr) { return look_of(caps, attr); });
  classes->on_blank = classes_of([&](unsigned char attr) { return blank_look(caps, attr); });
  classes_ = std::move(classes);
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

bool FrameRenderer::looks_same(const Cell& a, const Cell& b) const {
  if (is_blank(a.ch) && is_blank(b.ch))
    return classes_->on_blank[as_drawn(a).attr] == classes_->on_blank[as_drawn(b).attr];
  return a.ch == b.ch && classes_->on_glyph[a.attr] == classes_->on_glyph[b.attr];
}

bool FrameRenderer::writable_as_is(const Cell& cell) const {
  return attr_ >= 0 && pen_draws(static_cast<unsigned char>(attr_), cell);
}

bool FrameRenderer::erases_in(unsigned char attr) const {
  const TerminalLook look = blank_look(*caps_, attr);
  if (look.modes != 0) return false;
  return caps_->colours == 0 || caps_->clears_in_background;
}

void FrameRenderer::set_attribute(std::string& out, unsigned char attr) {
  out += attribute_change(*caps_, attr_, attr);
  attr_ = attr;
}

void FrameRenderer::move_cursor(std::string& out, const ScreenModel& model, int col, int row) {
  if (cursor_col_ == col && cursor_row_ == row) return;
  std::string best = caps_->move_to(col, row);
  if (cursor_row_ == row && cursor_col_ > 0 && cursor_col_ < col) {
    const std::string& right = caps_->move_right[col - cursor_col_];
    if (!right.empty() && right.size() < best.size()) best = right;
    std::string again;
    bool usable = true;
    for (int c = cursor_col_; c < col && usable; ++c) {
      const Cell& cell = model.at(c, row);
      const Shown& shown = shown_[row - 1][c - 1];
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

void FrameRenderer::draw_cell(std::string& out, const ScreenModel& model, int col, int row,
                              int pen) {
  const Cell cell = as_drawn(model.at(col, row));
  move_cursor(out, model, col, row);
  if (!writable_as_is(cell)) set_attribute(out, pen >= 0 ? static_cast<unsigned char>(pen) : cell.attr);
  append_glyph(out, cell.ch, glyphs_);
  // After the last column the terminal's cursor is in no reliable place.
  cursor_col_ = col < kColumns ? col + 1 : 0;
  cursor_row_ = col < kColumns ? row : 0;
}

int FrameRenderer::erase_run(std::string& out, const ScreenModel& model, int col, int row,
                             int pen) {
  const Cell first = as_drawn(model.at(col, row));
  if (!is_blank(first.ch) || !erases_in(first.attr)) return col;
  const unsigned char look = classes_->on_blank[first.attr];
  int end = col;  // one past the run of blanks that look like the first
  std::size_t changed = 0;
  for (; end <= kColumns; ++end) {
    const Cell& cell = model.at(end, row);
    if (!is_blank(cell.ch) || classes_->on_blank[as_drawn(cell).attr] != look) break;
    const Shown& shown = shown_[row - 1][end - 1];
    if (!shown.known || !looks_same(shown.cell, cell)) ++changed;
  }
  const std::string* erase = nullptr;
  std::size_t cost = 0;
  if (end > kColumns && !caps_->clear_to_eol.empty()) {
    erase = &caps_->clear_to_eol;
    cost = erase->size();
  } else if (!caps_->erase_cells[end - col].empty()) {
    // The cursor stays: the next cell to write needs an address.
    erase = &caps_->erase_cells[end - col];
    cost = erase->size() + (end <= kColumns ? caps_->move_to(end, row).size() : 0);
  }
  if (erase == nullptr || cost >= changed) return col;
  move_cursor(out, model, col, row);
  if (!writable_as_is(first)) set_attribute(out, pen >= 0 ? static_cast<unsigned char>(pen) : first.attr);
  out += *erase;
  for (int c = col; c < end; ++c) shown_[row - 1][c - 1] = Shown{model.at(c, row), true};
  return end;
}

std::string FrameRenderer::clear_if_unknown() {
  if (cleared_) return {};
  std::string out;
  // Where clearing fills with the background in force, the screen's own
  // black is set first, and the cleared cells are known blanks.
  if (caps_->colours > 0 && caps_->clears_in_background) {
    out += attribute_sequence(*caps_, kDefaultAttribute);
    attr_ = kDefaultAttribute;
  } else {
    out += caps_->attributes_off;
    attr_ = -1;
  }
  out += caps_->clear_all;
  cursor_col_ = cursor_row_ = 1;
  const bool known = !caps_->clear_all.empty() && erases_in(kDefaultAttribute);
  for (auto& row : shown_)
    for (Shown& s : row) s = Shown{Cell{' ', kDefaultAttribute}, known};
  cleared_ = true;
  return out;
}

bool FrameRenderer::shown_as(const ScreenModel& model, CellPlace place) const {
  const Shown& shown = shown_[place.row - 1][place.col - 1];
  return shown.known && looks_same(shown.cell, model.at(place.col, place.row));
}

bool FrameRenderer::pen_draws(unsigned char pen, const Cell& model_cell) const {
  const Cell cell = as_drawn(model_cell);
  if (classes_->on_glyph[pen] == classes_->on_glyph[cell.attr]) return true;
  return is_blank(cell.ch) && classes_->on_blank[pen] == classes_->on_blank[cell.attr];
}

void FrameRenderer::write_changes(std::string& out, const ScreenModel& model,
                                  std::vector<CellPlace>& changed, int pen) {
  // On a terminal of exactly 80 x 25 that wraps at once, the last cell
  // can't be written without scrolling the screen: it stays as it is.
  const bool skip_last = caps_->last_cell_scrolls && cols_ == kColumns && rows_ == shown_rows();
  int done_row = 0, done_col = 0;  // cells before this one of its row are erased already
  for (const CellPlace place : changed) {
    const int col = place.col, row = place.row;
    if (row == done_row && col < done_col) continue;
    const Cell& cell = model.at(col, row);
    if (shown_as(model, place)) continue;
    if (pen >= 0 && !pen_draws(static_cast<unsigned char>(pen), cell)) continue;
    const int next = erase_run(out, model, col, row, pen);
    if (next > col) {
      done_row = row;
      done_col = next;
      continue;
    }
    if (skip_last && row == shown_rows() && col == kColumns) continue;
    draw_cell(out, model, col, row, pen);
    shown_[row - 1][col - 1] = Shown{cell, true};
  }
  std::erase_if(changed, [&](CellPlace place) { return shown_as(model, place); });
}

std::vector<unsigned char> FrameRenderer::pens_of(const ScreenModel& model,
                                                  const std::vector<CellPlace>& changed) const {
  std::vector<unsigned char> pens;
  for (const CellPlace place : changed) {
    const unsigned char attr = as_drawn(model.at(place.col, place.row)).attr;
    bool seen = false;
    for (unsigned char pen : pens) seen = seen || classes_->on_glyph[pen] == classes_->on_glyph[attr];
    if (!seen) pens.push_back(attr);
  }
  return pens;
}

std::string FrameRenderer::draw(const ScreenModel& model) {
  std::string out = clear_if_unknown();
  std::vector<CellPlace> changed;
  for (int row = 1; row <= shown_rows(); ++row)
    for (int col = 1; col <= kColumns; ++col)
      if (!shown_as(model, {col, row})) changed.push_back({col, row});

  // Row by row, every change in its own attributes; or first the cells of
  // some attributes, each set once for all its cells across the screen,
  // then the rest row by row. Where attributes cost more than the moves of
  // the cursor (a reset to switch off an underline, say), that is shorter.
  // The attributes go first one by one, each time the one that shortens
  // the update most, while one does.
  struct Trial {
    std::string bytes;
    FrameRenderer state;
  };
  auto attempt = [&](const std::vector<unsigned char>& order) {
    Trial trial{{}, *this};
    std::vector<CellPlace> left = changed;
    for (unsigned char pen : order) trial.state.write_changes(trial.bytes, model, left, pen);
    trial.state.write_changes(trial.bytes, model, left, -1);
    if (model.bells() != trial.state.bells_) {
      trial.bytes += caps_->ring;
      trial.state.bells_ = model.bells();
    }
    trial.state.move_cursor(trial.bytes, model, model.col(), model.row());
    return trial;
  };
  std::vector<unsigned char> pens = pens_of(model, changed);
  if (pens.size() > kPensOrdered) pens.clear();
  std::vector<unsigned char> order;
  Trial best = attempt(order);
  while (!pens.empty()) {
    std::size_t chosen = pens.size();
    order.push_back(0);
    for (std::size_t i = 0; i < pens.size(); ++i) {
      order.back() = pens[i];
      Trial trial = attempt(order);
      if (trial.bytes.size() < best.bytes.size()) {
        best = std::move(trial);
        chosen = i;
      }
    }
    if (chosen == pens.size()) break;
    order.back() = pens[chosen];
    pens.erase(pens.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  *this = best.state;
  return out + best.bytes;
}

int FrameRenderer::top_for(const ScreenModel& model) const {
  if (rows_ >= kRows) return 1;
  const int top = model.lowest_row() - rows_ + 1;
  return top > 1 ? top : 1;
}

void FrameRenderer::note_shown(const ScreenModel& model, int top) {
  top_ = top;
  clears_seen_ = model.clears();
  scrolls_seen_ = model.scrolls();
}

bool FrameRenderer::scroll_rows(std::string& out, int n) {
  const int rows = shown_rows();
  // Only where the screen's last row shown is the terminal's last row, so
  // that nothing below it moves up.
  if (n <= 0 || n >= rows || rows != rows_ || caps_->scroll_one.empty()) return false;
  // The rows that come in take the background in force, as a clear does.
  if (caps_->colours > 0 && caps_->clears_in_background) {
    set_attribute(out, kDefaultAttribute);
  } else if (attr_ != -1) {
    out += caps_->attributes_off;
    attr_ = -1;
  }
  if (cursor_row_ != rows || cursor_col_ != 1) out += caps_->move_to(1, rows);
  const std::string& at_once = caps_->scroll_many[n];
  if (!at_once.empty() && at_once.size() < n * caps_->scroll_one.size()) {
    out += at_once;
  } else {
    for (int i = 0; i < n; ++i) out += caps_->scroll_one;
  }
  std::move(shown_.begin() + n, shown_.begin() + rows, shown_.begin());
  const bool known = erases_in(kDefaultAttribute);
  for (int row = rows - n; row < rows; ++row)
    for (Shown& s : shown_[row]) s = Shown{Cell{' ', kDefaultAttribute}, known};
  cursor_col_ = 1;
  cursor_row_ = rows;
  return true;
}

std::string FrameRenderer::update(const ScreenModel& model) {
  if (too_small()) {
    std::string out;
    if (!notice_shown_) {
      out += caps_->attributes_off;
      out += caps_->clear_all;
      out += size_notice(cols_, rows_);
      notice_shown_ = true;
      attr_ = -1;
      cursor_col_ = cursor_row_ = 0;
    }
    bells_ = model.bells();
    return out;
  }
  const int top = top_for(model);
  const ScreenModel window = model.from_row(top);
  if (!cleared_) {
    std::string out = draw(window);
    note_shown(model, top);
    return out;
  }
  // The changes alone, or a clear and redraw, or the terminal's own scroll
  // and the changes after it: the shortest.
  FrameRenderer best = *this;
  std::string bytes = best.draw(window);
  auto consider = [&](FrameRenderer& trial, std::string trial_bytes) {
    trial_bytes += trial.draw(window);
    if (trial_bytes.size() < bytes.size()) {
      best = trial;
      bytes = std::move(trial_bytes);
    }
  };
  FrameRenderer repaint = *this;
  repaint.forget();
  consider(repaint, {});
  // The rows shown moved up with the screen's scrolls and the window.
  const long moved = static_cast<long>(model.scrolls() - scrolls_seen_) + (top - top_);
  if (model.clears() == clears_seen_ && moved > 0 && moved < shown_rows()) {
    FrameRenderer scrolled = *this;
    std::string scroll_bytes;
    if (scrolled.scroll_rows(scroll_bytes, static_cast<int>(moved)))
      consider(scrolled, std::move(scroll_bytes));
  }
  *this = best;
  note_shown(model, top);
  return bytes;
}

std::string FrameRenderer::leave_below() {
  std::string out = caps_->attributes_off;
  attr_ = -1;
  if (notice_shown_ || !cleared_) {
    out += "\r\n";
  } else {
    const TerminalLook cleared = blank_look(*caps_, kDefaultAttribute);
    int last = 0;
    for (int row = 1; row <= shown_rows(); ++row)
      for (const Shown& s : shown_[row - 1])
        if (s.known &&
            (!is_blank(s.cell.ch) || !(blank_look(*caps_, as_drawn(s.cell).attr) == cleared)))
          last = row;
    if (last < shown_rows() && cursor_row_ == last + 1 && cursor_col_ == 1) {
      // The cursor is there already.
    } else if (last < rows_ && caps_->address) {
      out += caps_->address(1, last + 1);
    } else {
      out += caps_->move_to(1, last > 0 ? last : 1) + "\r\n";
    }
  }
  cursor_col_ = cursor_row_ = 0;
  return out;
}

}  // namespace platform
