// SPDX-License-Identifier: MIT
// The open call log and its entry index: where every entry starts, however
// many the log holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/text_stream.h"
#include "log/entry_index.h"

namespace kestravo {

// The host keeps logs 0 to kLastLog: NETDAT0.LOG to NETDAT2.LOG.
constexpr int kLogCount = 3;
constexpr int kLastLog = kLogCount - 1;

// The log of one run: which log is open, its index and the selected entry.
struct LogState {
  std::unique_ptr<platform::TextStream> net_log_file;  // the open log, or none
  EntryIndex file_pos;  // where entry k starts: the offset of its '=' (seek_entry)
  int num_recs = -1;  // number of the last indexed entry; -1 when none
  int lognum = 0;     // the open log, 0 to kLastLog
  int entrynum = 0;   // selected entry, 0-based; within 0 .. num_recs when there are entries
  // Where get_file_positions stopped reading (the end of the log then): a
  // read up to there (index_and_parse's limit) finds just the entries it
  // indexed, however the host appends meanwhile.
  std::int64_t indexed_end = 0;

  bool has_entries() const { return num_recs >= 0; }
};

// The path of log n: the log directory immediately followed by NETDATn.LOG.
std::string log_path(const char* logdir, int n);

// Closes the open log, if any, and opens log `log.lognum` in `logdir`, its
// name found in any case; the index is emptied. When the directory lacks its
// final '/' and the plain prefix gives no file, the directory with '/' added
// is tried. Returns false when it can't be opened (no log is open then).
bool open_log(LogState& log, const char* logdir);
void close_log(LogState& log);

// Why log n of `logdir` can't be opened, for the error line: the path
// tried first, or the file found in its place that is no regular file, with
// the reason.
std::string log_open_failure(const char* logdir, int n);

// An entry starts with a read of at most this many characters (a line, or a
// piece of a longer one) whose first character is '='.
constexpr std::size_t kEntryPieceChars = 81;

// Called once for each entry the indexing finds, as it finds it.
using EntryFound = std::function<void()>;
// Called after each block a read of the log reads: long work looks at the
// clock there.
using BlockRead = std::function<void()>;

// Indexes the freshly opened log (its index empty), one position an entry,
// calling `block` after each block read. A read error ends the indexing
// like the end of the file.
void get_file_positions(LogState& log, const EntryFound& found, const BlockRead& block = {});

// Sets the log's stream to the start of indexed entry `recnum` (0 ..
// num_recs), the offset of its '=', and returns that offset. The start is
// found by reading on from the nearest one the index holds, as the indexing
// found it (with a watch of the stream: while the stream watches, as in
// index_and_parse, only the entries it holds exactly are asked for). Should
// the file have lost the entry since, the stream is left at the end of the
// file.
std::int64_t seek_entry(LogState& log, int recnum);

}  // namespace kestravo
