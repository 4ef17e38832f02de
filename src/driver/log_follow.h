// SPDX-License-Identifier: MIT
// A log that grows while it is shown. The host appends an entry for every
// call; while the command prompt waits, the new bytes are indexed from
// where the index ended and summed, so that the totals always equal those
// a fresh read of the log would give: the sums of the complete entries (an
// entry is complete once the next one's header follows it) and the values
// the last entry has now, summed again whenever it grows. A log replaced
// under its name (the nightly rotation), cut shorter or written anew is read
// anew, once the file holds an entry. Nothing met while watching is fatal:
// a log that is gone or unreadable for a while keeps the last picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/log_watch.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

struct RunState;

// The watch of the open log, in the run's state.
struct LogFollow {
  bool enabled = false;  // the run follows its log (on a terminal; never in a transcript)
  std::unique_ptr<platform::LogWatch> watch;  // none while not following
  // The search for new entry starts goes on from here: the start of the last
  // read that met the end of the log (a read of at most a piece of a line,
  // so that a line without end is not searched again and again).
  std::int64_t scan_from = 0;
  // Where the bytes of the last entry, as summed, end.
  std::int64_t seen_end = 0;
  // The first read of the last entry: when it is no longer there, the log
  // was written anew.
  std::string last_header;
  // The entries whose values may still change: those from first_pending
  // on, whose parse met the end of the log (normally the last one alone),
  // with their values as summed into the totals shown. An entry whose
  // parse ended before the end of the log stays as it is whatever is
  // appended: it is settled.
  int first_pending = 0;
  std::vector<std::unique_ptr<net_struct>> pending;
  // The sums of the settled entries, 0 .. first_pending - 1; or, while
  // holds_first_pending (the totals a read of the log left, which summed
  // every entry), of those and the first pending entry as `pending` holds it.
  std::unique_ptr<total_struct> sums;
  bool holds_first_pending = false;
  // Left by the read of the log for start_following, which takes it: the
  // sums of every entry but the last, when the last one's parse met the end
  // of the log (see do_totals).
  std::unique_ptr<total_struct> sums_without_last;
  // The log is to be read anew as soon as the file under its name holds an
  // entry: it was cut or written anew, so what the index says is no longer
  // so. (A log replaced under its name is still read to its end meanwhile.)
  bool rewritten = false;
};

// What a look at the log changed.
enum class LogGrowth {
  kNone,         // nothing to show
  kMoreEntries,  // entries or totals changed; the entry shown did not
  kShownEntry,   // the entry shown changed too (it was the last, and grew)
  kReadAnew,     // the log was read anew, as S reads it: entry 1, the entry view
};

// Starts following the open log of `run`, freshly read (its totals those
// of every entry), when the run follows its log. Replaces any watch there
// was. Entries appended since the log was indexed are taken at once, as
// growth: what that changed.
LogGrowth start_following(RunState& run);
void stop_following(RunState& run);
bool following(const RunState& run);

// Looks at the log once: takes what it grew by, or reads it anew.
LogGrowth follow_step(RunState& run);

}  // namespace kestravo
