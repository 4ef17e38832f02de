// SPDX-License-Identifier: MIT
#include "log/log_index.h"

#include <utility>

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
  log.indexed_end = 0;
  log.file_pos.clear();
  log.num_recs = -1;
}

namespace {

// The stream's block hook for as long as the indexing lasts, however it ends.
class BlockHookScope {
 public:
  BlockHookScope(platform::TextStream& stream, const BlockRead& block) : stream_(stream) {
    if (block) stream_.on_each_block(block);
  }
  ~BlockHookScope() { stream_.on_each_block({}); }
  BlockHookScope(const BlockHookScope&) = delete;
  BlockHookScope& operator=(const BlockHookScope&) = delete;

 private:
  platform::TextStream& stream_;
};

}  // namespace

void get_file_positions(LogState& log, const EntryFound& found, const BlockRead& block) {
  platform::TextStream& stream = *log.net_log_file;
  const BlockHookScope hook(stream, block);
  // Lines are read as into an 82-byte buffer (at most 81 characters); only
  // their first character matters.
  for (;;) {
    const std::int64_t start = stream.skip_to_line_starting('=', kEntryPieceChars);
    if (start < 0) break;
    log.file_pos.push_back(start);
    ++log.num_recs;
    if (found) found();
    if (stream.eof()) break;
  }
  log.indexed_end = stream.tell();
}

namespace {

// The starts of the entries from known start `from` up to the next kept one,
// noted by a watch of the stream as the indexing noted them; fewer when the
// file has lost some since.
std::vector<std::int64_t> starts_of_run(platform::TextStream& stream, const EntryIndex& index,
                                        EntryIndex::Start from) {
  const EntryIndex::Start next = index.next_kept(from.entry);
  const auto count = static_cast<std::size_t>(next.entry - from.entry);
  platform::OffsetList noted;
  stream.seek(from.offset);
  stream.watch_line_starts('=', kEntryPieceChars, noted,
                           next.offset < 0 ? platform::TextStream::kNoLimit : next.offset);
  while (noted.size() < count && stream.watch_next()) {
  }
  stream.end_watch();
  std::vector<std::int64_t> starts;
  for (std::size_t i = 0; i < noted.size() && i < count; ++i) starts.push_back(noted[i]);
  return starts;
}

}  // namespace

std::int64_t seek_entry(LogState& log, int recnum) {
  platform::TextStream& stream = *log.net_log_file;
  EntryIndex::Start at = log.file_pos.nearest(recnum);
  if (at.entry < recnum) {
    // Read on from the nearest start, through the run of entries up to the
    // next start kept: those after this one are found at once then.
    std::vector<std::int64_t> run = starts_of_run(stream, log.file_pos, at);
    const auto wanted = static_cast<std::size_t>(recnum - at.entry);
    if (wanted >= run.size()) return stream.tell();  // the file has lost the entry
    at.offset = run[wanted];
    log.file_pos.found_run(at.entry, std::move(run));
  }
  stream.seek(at.offset);
  return at.offset;
}

}  // namespace kestravo
