/*
 * Reads one terminfo entry into a TerminalCaps, with parameters already filled in, so that later
 * users just copy strings. The entry is loaded first, then queried through terminfo's current
 * terminal, and released on each path that loaded it. A missing cursor address is the one absent
 * capability that fails the load; others leave empty strings or no colours.
 */
#include "platform/terminal_caps.h"

#include <term.h>

#include "platform/scan_codes.h"

namespace platform {

namespace {

// tigetstr returns null for an absent capability and -1 for a name that isn't a string capability;
// both become empty, the one case callers test.
std::string text_cap(const char* cap) {
  char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

std::string with_one_parameter(const std::string& cap, int p) {
  if (cap.empty()) return {};
  // The result lies in a buffer that terminfo uses again, so it is copied into a string at once.
  const char* s = tiparm(cap.c_str(), p);
  return s ? s : "";
}

bool flag_cap(const char* cap) { return tigetflag(cap) > 0; }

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

}  // namespace

bool load_terminal_caps(const std::string& term, TerminalCaps& caps, std::string& problem) {
  int status = 0;
  // With a status pointer setupterm returns on failure; with null it would print a message and end
  // the program.
  if (setupterm(term.c_str(), -1, &status) != 0) {  // 0 is OK
    problem = status == -1 ? "the terminfo database cannot be found"
                           : "no terminfo entry for this terminal type";
    return false;
  }
  const std::string cup = text_cap("cup");
  if (cup.empty()) {
    del_curterm(cur_term);
    problem = "this terminal type cannot place the cursor";
    return false;
  }

  caps = TerminalCaps{};
  caps.name = term;
  caps.alt_screen_on = text_cap("smcup");
  caps.alt_screen_off = text_cap("rmcup");
  caps.keypad_on = text_cap("smkx");
  caps.keypad_off = text_cap("rmkx");
  caps.attributes_off = text_cap("sgr0");
  caps.bold_on = text_cap("bold");
  caps.blink_on = text_cap("blink");
  caps.cursor_shown = text_cap("cnorm");
  caps.clear_all = text_cap("clear");
  caps.ring = text_cap("bel");
  caps.last_cell_scrolls = flag_cap("am") && !flag_cap("xenl");

  std::string setaf = text_cap("setaf");
  std::string setab = text_cap("setab");
  int colours = tigetnum("colors");
  // Colour is all or nothing: a missing setter or fewer than 8 colours (-1 when absent) gives 0.
  // With 256 colours, 16 foregrounds and 8 backgrounds are filled.
  if (setaf.empty() || setab.empty() || colours < 8) colours = 0;
  caps.colours = colours;
  if (colours > 0) {
    int count = colours >= 16 ? 16 : 8;
    for (int i = 0; i < count; ++i) caps.foreground[i] = with_one_parameter(setaf, i);
    for (int i = 0; i < 8; ++i) caps.background[i] = with_one_parameter(setab, i);
  }

  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) {
      // cup takes the row first and counts from 0, while the screen counts from 1: column 5 of row
      // 3 passes 2 and 4 and is stored at 2 * 80 + 4 = 164.
      const char* s = tiparm(cup.c_str(), row - 1, col - 1);
      caps.cursor_at[(row - 1) * kColumns + (col - 1)] = s ? s : "";
    }

  const std::string cuf = text_cap("cuf");
  const std::string cuf1 = text_cap("cuf1");
  for (int n = 1; n < kColumns; ++n) caps.move_right[n] = with_one_parameter(cuf, n);
  // The fixed one-column move replaces the parameterized one, and serves terminals that have no
  // cuf.
  if (!cuf1.empty()) caps.move_right[1] = cuf1;

  for (const KeyCap& k : kKeyCaps) {
    std::string bytes = text_cap(k.cap);
    // Only escape sequences: a key that sends a plain byte stays that byte.
    if (bytes.size() >= 2 && bytes[0] == '\033') caps.keys.push_back({bytes, k.scan_code});
  }

  del_curterm(cur_term);
  return true;
}

}  // namespace platform
