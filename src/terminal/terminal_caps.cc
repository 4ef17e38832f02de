// SPDX-License-Identifier: MIT
#include "terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "terminal/scan_codes.h"

namespace platform {

namespace {

// The bytes tputs produces go here while it runs.
std::string* tputs_sink = nullptr;

// tputs hands its callback no context pointer, so the target string is reached through tputs_sink,
// which output() sets around each run. The screen argument is ignored, which lets the plain tputs
// path pass null.
int append_to_sink(SCREEN*, int c) {
  tputs_sink->push_back(static_cast<char>(c));
  return c;
}

// tputs decides on padding by the terminal's description (xon, the padding
// speed) only for a screen that holds the terminal; without one it pads
// everything. This screen never draws: it only carries the terminal.
SCREEN* padding_screen() {
  // Created at the first call and shared by every entry. new_prescr() can return null, so each
  // user has a second path through the calls that take no screen.
  static SCREEN* screen = new_prescr();
  return screen;
}

// One terminal's terminfo entry, kept for the capabilities made on demand.
class TerminfoEntry {
 public:
  // Takes ownership of the entry and deletes it in the destructor, which is why copying is ruled
  // out. Without a readable terminal the speed falls back to B38400.
  TerminfoEntry(TERMINAL* entry, int tty_fd) : entry_(entry) {
    termios settings{};
    speed_ = tty_fd >= 0 && ::tcgetattr(tty_fd, &settings) == 0
                 ? static_cast<NCURSES_OSPEED>(cfgetospeed(&settings))
                 : static_cast<NCURSES_OSPEED>(B38400);
  }
  ~TerminfoEntry() {
    if (padding_screen() != nullptr)
      del_curterm_sp(padding_screen(), entry_);
    else
      del_curterm(entry_);
  }
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  const char* raw(const char* cap) const {
    select();
    const char* s = tigetstr(cap);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // both become null here.
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
  }
  // A capability string as the terminal must receive it: through tputs,
  // which pads or drops the padding for this terminal at this speed.
  std::string output(const char* s, int lines_affected = 1) const {
    // An absent capability becomes an empty string, so callers can append or write it without a
    // check.
    if (s == nullptr) return {};
    select();
    std::string out;
    tputs_sink = &out;
    if (padding_screen() != nullptr)
      tputs_sp(padding_screen(), s, lines_affected, append_to_sink);
    else
      tputs(s, lines_affected, [](int c) { return append_to_sink(nullptr, c); });
    tputs_sink = nullptr;
    return out;
  }
  std::string text(const char* cap) const { return output(raw(cap)); }
  std::string with_parameter(const char* cap, int p) const {
    const char* s = raw(cap);
    // tiparm returns a buffer that its next call reuses, so the result goes into a string of its
    // own right away.
    return s ? output(tiparm(s, p)) : std::string();
  }
  bool flag(const char* cap) const {
    select();
    return tigetflag(cap) > 0;
  }
  int number(const char* cap) const {
    select();
    return tigetnum(cap);
  }

 private:
  // The current terminal and ospeed are global to the library. Each lookup selects its entry
  // again, since another one may have been loaded or used in between.
  void select() const {
    if (padding_screen() != nullptr) set_curterm_sp(padding_screen(), entry_);
    if (cur_term != entry_) set_curterm(entry_);
    ospeed = speed_;
  }

  TERMINAL* entry_;
  NCURSES_OSPEED speed_;
};

struct KeyCap {
  const char* cap;
  int scan_code;
};

constexpr KeyCap kKeyCaps[] = {
    {"kcuu1", kScanUp},  {"kcud1", kScanDown}, {"kcub1", kScanLeft}, {"kcuf1", kScanRight},
    {"kpp", kScanPgUp},  {"knp", kScanPgDn},   {"khome", kScanHome}, {"kend", kScanEnd},
    {"kich1", kScanIns}, {"kdch1", kScanDel},  {"kf1", kScanF1},     {"kf2", kScanF2},
    {"kf3", kScanF3},    {"kf4", kScanF4},     {"kf5", kScanF5},     {"kf6", kScanF6},
    {"kf7", kScanF7},    {"kf8", kScanF8},     {"kf9", kScanF9},     {"kf10", kScanF10},
    {"kf11", kScanF11},  {"kf12", kScanF12},
};

// The capability that turns on each video mode alone, by bit number.
constexpr const char* kModeCaps[] = {"bold", "smul", "rev", "blink"};

std::string modes_only(const TerminfoEntry& entry, unsigned modes) {
  if (modes == 0) return entry.text("sgr0");
  if (const char* sgr = entry.raw("sgr")) {
    // sgr's nine switches: standout, underline, reverse, blink, dim, bold,
    // invisible, protected, alternate characters.
    return entry.output(tiparm(sgr, 0, (modes & kUnderline) != 0, (modes & kReverse) != 0,
                               (modes & kBlink) != 0, 0, (modes & kBold) != 0, 0, 0, 0));
  }
  // sgr0 comes first because it also ends modes already on. For modes 5, bits 0 and 2 are set,
  // giving sgr0, bold, rev.
  std::string out = entry.text("sgr0");
  for (unsigned bit = 0; bit < 4; ++bit)
    if (modes & (1u << bit)) out += entry.text(kModeCaps[bit]);
  return out;
}

}  // namespace

void drop_colours(TerminalCaps& caps) {
  // Video modes and the other capabilities stay as they are; only the colour strings become empty.
  caps.colours = 0;
  for (std::string& colour : caps.foreground) colour.clear();
  for (std::string& colour : caps.background) colour.clear();
}

bool load_terminal_caps(const std::string& term, int tty_fd, TerminalCaps& caps,
                        std::string& problem, bool* cannot_place_cursor) {
  if (cannot_place_cursor != nullptr) *cannot_place_cursor = false;
  int status = 0;
  // setupterm replaces the current terminal, so the earlier one is kept to be put back on failure.
  // Passing &status makes setupterm return its error instead of printing it and exiting.
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), tty_fd, &status) != OK) {
    set_curterm(previous);
    problem = status == -1 ? "the terminfo database cannot be found"
                           : "no terminfo entry for this terminal type";
    return false;
  }
  // Shared, because caps.address needs the entry after this function returns; it is freed when the
  // last copy of that function goes.
  auto entry = std::make_shared<TerminfoEntry>(cur_term, tty_fd);
  const char* cup = entry->raw("cup");
  if (cup == nullptr) {
    problem = "this terminal type cannot place the cursor";
    if (cannot_place_cursor != nullptr) *cannot_place_cursor = true;
    return false;
  }

  // Reached only after both failure returns, so a failed load leaves the caller's caps unchanged.
  caps = TerminalCaps{};
  caps.name = term;
  caps.alt_screen_on = entry->text("smcup");
  caps.alt_screen_off = entry->text("rmcup");
  caps.keypad_on = entry->text("smkx");
  caps.keypad_off = entry->text("rmkx");
  caps.attributes_off = entry->text("sgr0");
  caps.cursor_shown = entry->text("cnorm");
  // Padding can grow with the number of lines affected, so clearing is charged for all kRows rows.
  caps.clear_all = entry->output(entry->raw("clear"), kRows);
  caps.clear_to_eol = entry->text("el");
  caps.ring = entry->text("bel");
  caps.scroll_one = entry->text("ind");
  if (entry->raw("indn") != nullptr)
    for (int n = 1; n < kRows; ++n) caps.scroll_many[n] = entry->with_parameter("indn", n);
  // With am and no xenl, the cursor wraps as soon as the last column is written, so filling the
  // bottom right cell scrolls the terminal.
  caps.last_cell_scrolls = entry->flag("am") && !entry->flag("xenl");
  caps.clears_in_background = entry->flag("bce");

  for (unsigned modes = 0; modes < kVideoModeSets; ++modes)
    caps.modes_only[modes] = modes_only(*entry, modes);
  for (unsigned bit = 0; bit < 4; ++bit) caps.mode_on[bit] = entry->text(kModeCaps[bit]);

  int colours = entry->number("colors");
  // Colour needs both setaf and setab and at least 8 colours; an absent "colors" gives a negative
  // number and so ends as 0 too.
  if (entry->raw("setaf") == nullptr || entry->raw("setab") == nullptr || colours < 8) colours = 0;
  caps.colours = colours;
  if (colours > 0) {
    // A terminal of 256 colours fills 16 foregrounds and 8 backgrounds; one of 8 leaves
    // foregrounds 8 to 15 empty.
    const int count = colours >= 16 ? 16 : 8;
    for (int i = 0; i < count; ++i) caps.foreground[i] = entry->with_parameter("setaf", i);
    for (int i = 0; i < 8; ++i) caps.background[i] = entry->with_parameter("setab", i);
  }

  for (int n = 1; n < kColumns; ++n) caps.move_right[n] = entry->with_parameter("cuf", n);
  // Must follow the loop, as it replaces the one-column move made from cuf with the terminal's own
  // cuf1.
  if (const char* cuf1 = entry->raw("cuf1")) caps.move_right[1] = entry->output(cuf1);
  if (entry->raw("ech") != nullptr)
    for (int n = 1; n <= kColumns; ++n) caps.erase_cells[n] = entry->with_parameter("ech", n);

  const std::string address = cup;
  // cup takes the row first and counts from 0, so column 10, row 3 is sent as 2, 9. The lambda
  // holds the entry and its own copy of the cup string.
  caps.address = [entry, address](int col, int row) {
    return entry->output(tiparm(address.c_str(), row - 1, col - 1));
  };

  for (const KeyCap& k : kKeyCaps) {
    const char* s = entry->raw(k.cap);
    std::string bytes = s ? s : "";
    // Only escape sequences: a key that sends a plain byte stays that byte.
    if (bytes.size() >= 2 && bytes[0] == '\033') caps.keys.push_back({bytes, k.scan_code});
  }
  return true;
}

}  // namespace platform
