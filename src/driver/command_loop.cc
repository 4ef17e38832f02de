// SPDX-License-Identifier: MIT
// The command loop: draws the selected entry (or the totals) whenever it
// differs from what was drawn last, offers the keys that make sense for what
// is on the screen, and carries out the key taken.
#include <cstring>

#include "console/console.h"
#include "driver/due_totals.h"
#include "driver/log_follow.h"
#include "driver/program.h"
#include "driver/run_state.h"
#include "driver/startup.h"
#include "log/decimal.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "screens/screens.h"

namespace kestravo {

namespace {

constexpr int kForceRedraw = -1;  // never the selected entry of a log with entries
constexpr int kEntryPromptRow = 20;
constexpr int kTotalsPromptRow = 17;
constexpr int kTotalsLabelRow = 9;
constexpr int kLabelColumn = 45;
constexpr int kFirstLabelRow = 3;
constexpr int kLabelRows = 4;

// The node window: the page of nodes the pane draws next.
struct NodeWindow {
  int x = 0;
  int y = kNodesPerPage;
  void reset() {
    x = 0;
    y = kNodesPerPage;
  }
  // The next drawing repeats the page drawn last.
  void step_back() {
    x -= kNodesPerPage;
    y -= kNodesPerPage;
  }
  void bound() {
    if (x < 0) x = 0;
    if (y < kNodesPerPage) y = kNodesPerPage;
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

// Reads a reply of at most 4 characters as a decimal number.
int read_number_reply() {
  char gstr[5];
  read_reply(gstr, sizeof gstr);
  return read_decimal16(gstr);
}

// Builds the offer of the view in force and writes its labels.
void make_offer(const RunState& run, Offer& offer) {
  const bool total = run.total != 0;
  const net_struct& net_log = run.net_log;
  const total_struct& totals = run.totals;
  std::strcpy(offer.cmdstr, "Q?[]GLST");
  std::strcpy(offer.s,
              "\006eCommand (\006bQ\006e,\006b?\006e,\006b[\006e,\006b]\006e,\006bG\006e,\006bL\006e,"
              "\006bT\006e");
  const bool subs = total ? totals.subsgot != 0 : net_log.subsgot != 0;
  const bool files = total ? totals.filesgot != 0 : net_log.filesgot != 0;
  const bool errors = total ? (totals.errorsgot != 0 || totals.dupesgot != 0)
                            : (net_log.errorsgot != 0 || net_log.dupesgot != 0);
  const bool more = run.morenodes != 0;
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
void go_to_entry(RunState& run) {
  prf("\006bEnter Record Number: \006f");
  int n = read_number_reply();
  LogState& log = run.log;
  if (log.has_entries()) {
    log.entrynum = n - 1;
    if (log.entrynum < 0) log.entrynum = 0;
    if (log.entrynum > log.num_recs) log.entrynum = log.num_recs;
  }
  run.total = 0;
}

// "S": opens, indexes and totals the log the operator names; the old log is
// closed first, so exactly one log is ever open.
void select_log(RunState& run) {
  prf("\006bEnter Log Number: \006f");
  drop_due_totals(run);
  run.log.lognum = bounded_log_number(read_number_reply());
  run.log.entrynum = 0;
  if (!open_log(run.log, run.logdir)) halt_error(run, 2);
  nl();
  prf("\006fReading...");
  read_log_with_progress(run);
  show_totals_progress(run);
  run.total = 0;
  if (run.totals_due)
    stop_following(run);  // until the totals are settled
  else
    start_following(run);
}

// What one pass of the loop keeps for the next.
struct LoopState {
  int oldentry = kForceRedraw;
  NodeWindow window;
};

// While the command prompt waits, the open log is looked at once a second
// and whenever the system says it changed. What it grew by is shown at once
// where it changes what is on the screen: the totals view, or the entry
// view of the entry that grew. Nothing else changes, and no key is needed.
// While its totals are still being summed, the wait wakes when they are
// done, to take them and start watching.
class FollowAtPrompt : public PromptWatch {
 public:
  FollowAtPrompt(RunState& run, LoopState& loop) : run_(run), loop_(loop) {}
  int wake_fd() const override {
    return summing_due_totals(run_) ? due_totals_fd(run_) : run_.follow.watch->wake_fd();
  }
  int timeout_ms() const override {
    return summing_due_totals(run_) ? -1 : run_.follow.watch->due_in_ms();
  }
  bool woke() override {
    LogGrowth growth = LogGrowth::kNone;
    if (summing_due_totals(run_)) {
      if (!due_totals_ready(run_)) return false;
      growth = settle_totals(run_);
    } else {
      if (!run_.follow.watch->due()) return false;
      growth = follow_step(run_);
    }
    switch (growth) {
      case LogGrowth::kNone: return false;
      case LogGrowth::kMoreEntries:
        if (run_.total == 0) return false;
        break;
      case LogGrowth::kShownEntry: break;
      case LogGrowth::kReadAnew:
        // As after S: entry 1 of the log read anew, its first page of nodes.
        loop_.window.reset();
        loop_.oldentry = kForceRedraw;
        return true;
    }
    // The same page of nodes, drawn again with what the log holds now.
    loop_.window.step_back();
    loop_.window.bound();
    loop_.oldentry = kForceRedraw;
    return true;
  }

 private:
  RunState& run_;
  LoopState& loop_;
};

void show_node_page(RunState& run, NodeWindow& window) {
  run.morenodes = display_nodes(run.view(), window.x, window.y) != 0 ? 1 : 0;
}

// Parses and draws the selected entry (or the totals) unless it is on the
// screen already.
void redraw_if_changed(RunState& run, LoopState& loop) {
  LogState& log = run.log;
  if (loop.oldentry == log.entrynum) return;
  clear_screen();
  if (log.has_entries())
    read_log_entry(log, log.entrynum, run.net_log);
  else
    blank_log_rec(run.net_log);  // nothing of the log before may be offered
  loop.oldentry = log.entrynum;
  display_entry(run.view());
  show_node_page(run, loop.window);
}

// Carries out the command key taken.
void carry_out(RunState& run, LoopState& loop, unsigned char cmd) {
  LogState& log = run.log;
  NodeWindow& window = loop.window;
  const bool totals_view = run.total != 0;
  switch (cmd) {
    case 'Q': break;
    case '?':
      print_help(totals_view);
      window.step_back();
      loop.oldentry = kForceRedraw;
      break;
    case '[':
    case ']':
      if (totals_view) {
        // Back to the entry view, on the entry selected before.
        run.total = 0;
        loop.oldentry = kForceRedraw;
      } else if (log.has_entries()) {
        if (cmd == '[')
          log.entrynum = log.entrynum == 0 ? log.num_recs : log.entrynum - 1;
        else
          log.entrynum = log.entrynum >= log.num_recs ? 0 : log.entrynum + 1;
      }
      window.reset();
      break;
    case 'G':
      go_to_entry(run);
      window.reset();
      if (totals_view) loop.oldentry = kForceRedraw;
      break;
    case 'L':
      window.reset();
      show_node_page(run, window);
      break;
    case 'M': show_node_page(run, window); break;
    case 'R':
    case 'F':
    case 'E':
      if (cmd == 'R') display_subreqs(run.view());
      if (cmd == 'F') display_files(run.view());
      if (cmd == 'E') display_errors(run.view());
      window.step_back();
      loop.oldentry = kForceRedraw;
      break;
    case 'S':
      select_log(run);
      window.reset();
      loop.oldentry = kForceRedraw;
      break;
    case 'T':
      if (!totals_view) settle_totals(run);
      run.total = totals_view ? 0 : 1;
      window.reset();
      loop.oldentry = kForceRedraw;
      break;
    default: break;
  }
  window.bound();
}

}  // namespace

void program_main(RunState& run, int argc, char** argv) {
  if (initialize(run, argc, argv) != 0) halt_error(run, 2);
  nl();
  show_totals_progress(run);
  // A log without entries keeps the selection at 0, which nothing reads.
  if (!run.log.has_entries()) run.log.entrynum = 0;
  // A transcript is a script that gives the same screens every run: its
  // log is read once, as it stood.
  run.follow.enabled = keys_can_wake();
  if (!run.totals_due) start_following(run);

  LoopState loop;
  FollowAtPrompt follow(run, loop);
  for (;;) {
    redraw_if_changed(run, loop);
    Offer offer;
    make_offer(run, offer);
    move_cursor(1, run.total ? kTotalsPromptRow : kEntryPromptRow);
    prf("%s", offer.s);
    begin_due_totals(run);
    const bool watching = following(run) || (run.follow.enabled && summing_due_totals(run));
    const unsigned char cmd = watching ? onek_watching(offer.cmdstr, follow) : onek(offer.cmdstr);
    if (cmd == 0) continue;  // the log changed what is shown
    carry_out(run, loop, cmd);
    if (cmd == 'Q') stop_in_order(run);
  }
}

}  // namespace kestravo
