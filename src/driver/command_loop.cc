// The command loop: draws the selected entry (or the totals) whenever it
// differs from what was drawn last, offers the keys that make sense for what
// is on the screen, and carries out the key taken.
#include <cstring>

#include "console/console.h"
#include "driver/program.h"
#include "driver/program_state.h"
#include "driver/startup.h"
#include "log/decimal.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "screens/screens.h"
#include "totals/total_struct.h"

namespace kestravo {

namespace {

constexpr int kForceRedraw = -1;  // never the selected entry of a log with entries
constexpr int kLastLog = 2;
constexpr int kEntryPromptRow = 20;
constexpr int kTotalsPromptRow = 17;
constexpr int kTotalsLabelRow = 9;
constexpr int kLabelColumn = 45;
constexpr int kFirstLabelRow = 3;
constexpr int kLabelRows = 4;

// The node window: the page of nodes the pane draws next.
struct NodeWindow {
  int x = 0;
  int y = 4;
  void reset() {
    x = 0;
    y = 4;
  }
  // The next drawing repeats the page drawn last.
  void step_back() {
    x -= 4;
    y -= 4;
  }
  void bound() {
    if (x < 0) x = 0;
    if (y < 4) y = 4;
  }
};

// What the offer of one pass is made of.
struct Offer {
  char cmdstr[81];
  char s[200];
  void add(char key, const char* piece) {
    const std::size_t n = std::strlen(cmdstr);
    cmdstr[n] = key;
    cmdstr[n + 1] = '\0';
    std::strncat(s, piece, sizeof s - std::strlen(s) - 1);
  }
};

bool log_has_entries() { return num_recs >= 0; }

// Reads a reply of at most 4 characters as a decimal number.
int read_number_reply() {
  char gstr[5];
  read_reply(gstr, sizeof gstr);
  return read_decimal16(gstr);
}

// Builds the offer of the view in force and writes its labels.
void make_offer(Offer& offer) {
  std::strcpy(offer.cmdstr, "Q?[]GLST");
  std::strcpy(offer.s,
              "\006eCommand (\006bQ\006e,\006b?\006e,\006b[\006e,\006b]\006e,\006bG\006e,\006bL\006e,"
              "\006bT\006e");
  const bool subs = total ? totals.subsgot != 0 : net_log.subsgot != 0;
  const bool files = total ? totals.filesgot != 0 : net_log.filesgot != 0;
  const bool errors = total ? (totals.errorsgot != 0 || totals.dupesgot != 0)
                            : (net_log.errorsgot != 0 || net_log.dupesgot != 0);
  const bool more = morenodes != 0;
  if (subs) offer.add('R', ",\006bR\006e");
  if (more) offer.add('M', ",\006bM\006e");
  if (files) offer.add('F', ",\006bF\006e");
  if (errors) offer.add('E', ",\006bE\006e");

  if (total) {
    // One row of labels under the totals summary, each with two blanks after it.
    move_cursor(1, kTotalsLabelRow);
    clear_to_eol();
    if (subs) prf("\0067(\006bSub Requests\0067)  ");
    if (more) prf("\0067(\006bMore Nodes\0067)  ");
    if (files) prf("\0067(\006bFiles Received\0067)  ");
    if (errors) prf("\0067(\006bErrors Recieved\0067)  ");
  } else {
    // Beside the entry summary, one label a row from row 3 down; this also
    // hides the tail of a long connection text.
    for (int row = kFirstLabelRow; row < kFirstLabelRow + kLabelRows; ++row) {
      move_cursor(kLabelColumn, row);
      clear_to_eol();
    }
    int row = kFirstLabelRow;
    if (more) {
      move_cursor(kLabelColumn, row++);
      prf("\0067(\006bMore Nodes\0067)");
    }
    if (files) {
      move_cursor(kLabelColumn, row++);
      prf("\0067(\006bFiles Received\0067)");
    }
    if (errors) {
      move_cursor(kLabelColumn, row++);
      prf("\0067(\006bErrors Recieved\0067)");
    }
    if (subs) {
      move_cursor(kLabelColumn, row++);
      prf("\0067(\006bSub Requests\0067)");
    }
  }
  std::strncat(offer.s, ",\006bS\006e): \006f", sizeof offer.s - std::strlen(offer.s) - 1);
}

// "G": selects the entry the operator counts from 1, bounded to the log.
void go_to_entry() {
  prf("\006bEnter Record Number: \006f");
  int n = read_number_reply();
  if (log_has_entries()) {
    entrynum = n - 1;
    if (entrynum < 0) entrynum = 0;
    if (entrynum > num_recs) entrynum = num_recs;
  }
  total = 0;
}

// "S": opens, indexes and totals the log the operator names; the old log is
// closed first, so exactly one log is ever open.
void select_log() {
  prf("\006bEnter Log Number: \006f");
  int n = read_number_reply();
  lognum = n < 0 ? 0 : (n > kLastLog ? kLastLog : n);
  entrynum = 0;
  if (!open_log(logdir)) halt_error(2);
  num_recs = -1;
  nl();
  prf("\006fReading...");
  get_file_positions();
  do_totals();
  total = 0;
}

}  // namespace

void program_main(int argc, char** argv) {
  int oldentry = kForceRedraw;
  NodeWindow window;
  if (initialize(argc, argv) != 0) halt_error(2);
  nl();
  do_totals();
  // A log without entries keeps the selection at 0, which nothing reads.
  if (!log_has_entries()) entrynum = 0;

  for (;;) {
    if (oldentry != entrynum) {
      clear_screen();
      if (log_has_entries())
        read_log_entry(entrynum);
      else
        blank_log_rec();  // nothing of the log before may be offered
      oldentry = entrynum;
      display_entry();
      morenodes = display_nodes(window.x, window.y) != 0 ? 1 : 0;
    }

    Offer offer;
    make_offer(offer);
    move_cursor(1, total ? kTotalsPromptRow : kEntryPromptRow);
    prf("%s", offer.s);
    const unsigned char cmd = onek(offer.cmdstr);
    const bool totals_view = total != 0;

    switch (cmd) {
      case 'Q': break;
      case '?':
        print_help();
        window.step_back();
        oldentry = kForceRedraw;
        break;
      case '[':
      case ']':
        if (totals_view) {
          // Back to the entry view, on the entry selected before.
          total = 0;
          oldentry = kForceRedraw;
        } else if (log_has_entries()) {
          if (cmd == '[')
            entrynum = entrynum == 0 ? num_recs : entrynum - 1;
          else
            entrynum = entrynum >= num_recs ? 0 : entrynum + 1;
        }
        window.reset();
        break;
      case 'G':
        go_to_entry();
        window.reset();
        if (totals_view) oldentry = kForceRedraw;
        break;
      case 'L':
        window.reset();
        morenodes = display_nodes(window.x, window.y) != 0 ? 1 : 0;
        break;
      case 'M': morenodes = display_nodes(window.x, window.y) != 0 ? 1 : 0; break;
      case 'R':
      case 'F':
      case 'E':
        if (cmd == 'R') display_subreqs();
        if (cmd == 'F') display_files();
        if (cmd == 'E') display_errors();
        window.step_back();
        oldentry = kForceRedraw;
        break;
      case 'S':
        select_log();
        window.reset();
        oldentry = kForceRedraw;
        break;
      case 'T':
        total = totals_view ? 0 : 1;
        window.reset();
        oldentry = kForceRedraw;
        break;
      default: break;
    }
    window.bound();
    if (cmd == 'Q') halt_ok();
  }
}

}  // namespace kestravo
