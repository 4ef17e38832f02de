// SPDX-License-Identifier: MIT
// Totals summed after the first screen. On one processor no read in ranges
// hides the summing of a log, which costs some three times its index: there
// the log is indexed alone, its first entry shown, and its totals summed on
// a thread of their own while the operator reads it (more processors read
// the log in ranges, index and sums at once, as fast as an index alone; a
// script's keys read no screen, and its run is read whole at once). They
// are taken before anything shows or needs them: the totals view, the
// watch of a growing log, the orderly stop (whose status says whether the
// run could sum its log). Screens and exit status are
// those of a run that summed the log before its first screen; only the
// moment a shortage of memory in the summing stops the run may come later.
#pragma once

#include "driver/log_follow.h"
#include "driver/run_state.h"

namespace kestravo {

// Whether start-up and S sum the log after its first screen: on the
// processors this process may use, unless set_totals_timing says otherwise.
bool totals_after_first_screen();

// The way the runs of this process sum their logs, whatever the processors
// (for tests of each way), or back to the processors' way.
enum class TotalsTiming { kByProcessors, kBeforeFirstScreen, kAfterFirstScreen };
void set_totals_timing(TotalsTiming timing);

// Indexes the freshly opened log (get_file_positions, `block` after each
// block read) and leaves its totals due: run.pass says every entry will be
// parsed, run.totals are empty until settle_totals.
void index_leaving_totals_due(RunState& run, const EntryFound& found, const BlockRead& block);

// Starts the summing of due totals on a thread of its own, unless it runs
// already: once the screen is out, before a key is waited for.
void begin_due_totals(RunState& run);
// Totals due and being summed on their own thread.
bool summing_due_totals(const RunState& run);
// Readable once the summing is done (-1 when none runs).
int due_totals_fd(const RunState& run);
// The summing done, its totals not yet taken.
bool due_totals_ready(const RunState& run);

// Takes the due totals, when there are any: waits for their summing (or sums
// the log in this thread when it could not be started), leaves run.totals,
// run.pass and the sums without the last entry as read_log leaves them, and
// starts following the log (what entries appended meanwhile changed is
// returned). A shortage of memory the summing met is thrown here as
// platform::OutOfMemory, as show_totals_progress throws it.
LogGrowth settle_totals(RunState& run);

// Drops the due totals and any summing of them: the log is read anew.
void drop_due_totals(RunState& run);

}  // namespace kestravo
