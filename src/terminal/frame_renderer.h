// SPDX-License-Identifier: MIT
// Turns the screen model into the bytes that bring a terminal up to date.
// It keeps a copy of what the terminal shows, so an update sends only the
// cells that changed, or clears and redraws when that is shorter; after
// forget() it repaints everything. The 80 x 25 screen sits at the top-left
// in the PC palette, on its own black background whatever the terminal's
// default colours are. A terminal without colours shows the PC colours as
// video attributes (see mono_modes).
//
// A terminal of 21 to 24 rows shows a window of the screen as tall as it
// is: from row 1 until something is written below its last row, then
// following the lowest row written or holding the cursor since the last
// clear. Where whole rows have moved (the screen scrolled, the window moved
// down) the terminal scrolls its own rows when that is shorter than
// writing them again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/cp437.h"
#include "terminal/screen_model.h"
#include "terminal/terminal_caps.h"

namespace platform {

// The video attributes (VideoMode bits) that stand for a PC foreground
// colour on a terminal without colours: white headings bold and underlined,
// yellow sub-headings and prompts underlined, the other bright colours
// (values, keys) bold, light cyan labels and the dark colours plain.
unsigned mono_modes(int pc_foreground);

// How a PC attribute byte looks on a terminal: its colours there and the
// video attributes that stand in for what colours it lacks (and reverse
// video for blink where the terminal cannot blink).
struct TerminalLook {
  int fg = -1;  // terminal colour number, -1 none
  int bg = -1;
  unsigned modes = 0;  // VideoMode bits
  bool operator==(const TerminalLook&) const = default;
};
TerminalLook look_of(const TerminalCaps& caps, unsigned char attr);

// The terminal attributes of a PC attribute byte: attributes off with the
// video attributes of its look, then foreground and background.
std::string attribute_sequence(const TerminalCaps& caps, unsigned char attr);

// The bytes that change the terminal's attributes from `from` (-1: not
// known) to `to`: only what differs, or attribute_sequence(to) when a video
// attribute must be switched off, which only a reset of all attributes can do.
std::string attribute_change(const TerminalCaps& caps, int from, unsigned char to);

// The terminal colour number of a PC colour 0-7: PC counts blue before red,
// the terminal red before blue.
int terminal_colour(int pc_colour);

// The screen written out in its colours for the terminal's normal screen,
// which scrolls: the rows up to the last that holds a character, each cut
// after its last character and ended by attributes off and a line end.
std::string screen_in_colour(const TerminalCaps& caps, const ScreenModel& model, GlyphSet glyphs);

// The fewest rows a terminal may have: every view ends by this row, only
// the lists that scroll reach below it.
constexpr int kFewestRows = 21;

class FrameRenderer {
 public:
  FrameRenderer(const TerminalCaps& caps, GlyphSet glyphs);

  // The terminal's size in characters; a size below 80 x 21 shows a notice
  // in place of the screen until there is room again.
  void set_terminal_size(int cols, int rows);
  // The terminal's contents are unknown (new, resumed, resized): the next
  // update repaints everything.
  void forget();

  // The bytes that make the terminal show the model, with the cursor at the
  // model's cursor; empty when the terminal is up to date.
  std::string update(const ScreenModel& model);

  // The bytes that leave the cursor at the start of the line below the last
  // row that shows anything, attributes off, so that what follows the
  // program starts there; the cursor is then unknown.
  std::string leave_below();

  bool too_small() const { return cols_ < kColumns || rows_ < kFewestRows; }
  // The screen's row shown on the terminal's first row.
  int window_top() const { return top_; }

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  struct CellPlace {
    int col, row;
  };
  // Updates that need more attributes than this go row by row only.
  static constexpr std::size_t kPensOrdered = 8;

  // The update from the terminal as this renderer knows it: the shortest
  // of the orders of writing it tried (row by row, or some attributes
  // first across the screen).
  std::string draw(const ScreenModel& model);
  // Clears the terminal when its contents are unknown.
  std::string clear_if_unknown();
  // The terminal's rows that show the screen.
  int shown_rows() const { return rows_ < kRows ? rows_ : kRows; }
  // The screen's row at the terminal's first row for this model.
  int top_for(const ScreenModel& model) const;
  // Moves the terminal's rows up by n with its own scroll; the rows that
  // come in at the bottom are blank. False when the terminal can't.
  bool scroll_rows(std::string& out, int n);
  // Remembers which clears, scrolls and window the terminal now shows.
  void note_shown(const ScreenModel& model, int top);
  // The terminal shows the model's cell there.
  bool shown_as(const ScreenModel& model, CellPlace place) const;
  // Writes the cells of `changed` that the terminal does not show yet, in
  // row order, and leaves in `changed` those still to write; with a pen (an
  // attribute byte, -1 none) only those that the pen draws as they look,
  // and in that pen.
  void write_changes(std::string& out, const ScreenModel& model,
                     std::vector<CellPlace>& changed, int pen);
  // The attributes the changed cells need, one of each look.
  std::vector<unsigned char> pens_of(const ScreenModel& model,
                                     const std::vector<CellPlace>& changed) const;
  // The pen (attribute byte) draws the cell as it looks.
  bool pen_draws(unsigned char pen, const Cell& cell) const;
  // Two cells look alike on this terminal.
  bool looks_same(const Cell& a, const Cell& b) const;
  // The cell can be written in the terminal's current attributes.
  bool writable_as_is(const Cell& cell) const;
  void set_attribute(std::string& out, unsigned char attr);
  // Writes one cell, in the pen where one is given (-1: in its own attribute).
  void draw_cell(std::string& out, const ScreenModel& model, int col, int row, int pen);
  // Blanks cells col.. of a row with el or ech where that is shorter than
  // writing them; returns the first column not handled (col when nothing was).
  int erase_run(std::string& out, const ScreenModel& model, int col, int row, int pen);
  // The cursor to a cell by the shortest of: its address, a move to the
  // right, or writing again the unchanged cells in between.
  void move_cursor(std::string& out, const ScreenModel& model, int col, int row);
  // Blanks keep their look when cleared with el, ech or clear.
  bool erases_in(unsigned char attr) const;

  // Which attribute bytes look alike on this terminal, on characters and
  // on blanks: equal numbers, the same look. Made once, shared by copies.
  struct LookClasses {
    std::array<unsigned char, 256> on_glyph, on_blank;
  };

  const TerminalCaps* caps_;
  std::shared_ptr<const LookClasses> classes_;
  GlyphSet glyphs_;
  std::array<std::array<Shown, kColumns>, kRows> shown_{};
  bool cleared_ = false;    // the terminal was cleared since forget()
  bool notice_shown_ = false;
  int attr_ = -1;           // the terminal's current attribute, -1 unknown
  int cursor_col_ = 0;      // where the terminal's cursor is, 0 unknown
  int cursor_row_ = 0;
  unsigned bells_ = 0;
  int cols_ = kColumns;
  int rows_ = kRows;
  // What the terminal's rows show: the window's top row and the model's
  // count of clears and scrolls at the last update.
  int top_ = 1;
  unsigned clears_seen_ = 0;
  unsigned scrolls_seen_ = 0;
};

// The notice shown while the terminal is too small: what it needs, and on
// the next line how to go on.
std::string size_notice(int cols, int rows);

}  // namespace platform
