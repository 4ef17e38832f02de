// SPDX-License-Identifier: MIT
#include "log/log_index.h"

namespace kestravo {

std::string log_path(const char* logdir, int n) {
  return std::string(logdir) + "NETDAT" + std::to_string(n) + ".LOG";
}

namespace {

// Opens log n the way open_log does; `failure` tells of the attempt that
// counts when none succeeds.
std::unique_ptr<platform::TextStream> open_log_file(const char* logdir, int n,
                                                    platform::HostFile& failure) {
  auto log = platform::TextStream::open(log_path(logdir, n), &failure);
  const std::string dir = logdir;
  if (log || failure.error != platform::OpenError::kMissing || dir.empty() || dir.back() == '/')
    return log;
  platform::HostFile with_slash;
  log = platform::TextStream::open(log_path((dir + "/").c_str(), n), &with_slash);
  if (!log && with_slash.error != platform::OpenError::kMissing) failure = with_slash;
  return log;
}

}  // namespace

bool open_log(LogState& log, const char* logdir) {
  close_log(log);
  platform::HostFile failure;
  log.net_log_file = open_log_file(logdir, log.lognum, failure);
  return log.net_log_file != nullptr;
}

std::string log_open_failure(const char* logdir, int n) {
  platform::HostFile failure;
  if (open_log_file(logdir, n, failure)) return log_path(logdir, n);
  return platform::open_failure_text(failure);
}

void close_log(LogState& log) {
  log.net_log_file.reset();
  log.file_pos.clear();
  log.num_recs = -1;
}

void get_file_positions(LogState& log, const EntryFound& found) {
  platform::TextStream& stream = *log.net_log_file;
  // Lines are read as into an 82-byte buffer (at most 81 characters); only
  // their first character matters.
  for (;;) {
    const std::int64_t start = stream.skip_to_line_starting('=', kEntryPieceChars);
    if (start < 0) break;
    log.file_pos.push_back(start);
    log.file_pos.let_go_before(static_cast<std::int64_t>(log.file_pos.size()));
    ++log.num_recs;
    if (found) found();
    if (stream.eof()) break;
  }
}

std::int64_t seek_entry(LogState& log, int recnum) {
  platform::TextStream& stream = *log.net_log_file;
  const EntryIndex::Start from = log.file_pos.nearest(recnum);
  std::int64_t at = from.offset;
  if (from.entry < recnum) {
    // Read on as the indexing read: from one start, each read that begins
    // with '=' is the next.
    stream.seek(from.offset);
    for (std::int64_t e = from.entry; e <= recnum && at >= 0; ++e)
      at = stream.skip_to_line_starting('=', kEntryPieceChars);
    if (at < 0) return stream.tell();
    log.file_pos.found({recnum, at});
  }
  stream.seek(at);
  return at;
}

}  // namespace kestravo
