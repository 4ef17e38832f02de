// The open call log and its entry index: the stream position of the start of
// each of the first 50 entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text_stream.h"

namespace kestravo {

constexpr int kIndexSlots = 100;  // only slots 0 to 49 are ever filled
constexpr int kMaxEntries = 50;

extern std::unique_ptr<platform::TextStream> net_log_file;  // the open log, or none
extern std::int64_t file_pos[kIndexSlots];  // start of entry k: the offset of its '='
extern int num_recs;   // number of the last indexed entry; -1 when none
extern int lognum;     // the open log, 0 to 2
extern int entrynum;   // selected entry, 0-based; within 0 .. num_recs when there are entries

// The path of log n: the log directory immediately followed by NETDATn.LOG.
std::string log_path(const char* logdir, int n);

// Closes the open log, if any, and opens log `lognum` in `logdir`, its name
// found in any case. When the directory lacks its final '/' and the plain
// prefix gives no file, the directory with '/' added is tried. Returns false
// when it can't be opened (no log is open then).
bool open_log(const char* logdir);

// Why log n of `logdir` can't be opened, for the error line: the path
// tried first, or the file found in its place that is no regular file, with
// the reason.
std::string log_open_failure(const char* logdir, int n);
void close_log();

// Indexes the freshly opened log (num_recs must be -1), printing one "." per
// entry found. A read error ends the indexing like the end of the file.
void get_file_positions();

}  // namespace kestravo
