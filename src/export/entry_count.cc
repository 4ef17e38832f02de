// SPDX-License-Identifier: MIT
#include "export/entry_count.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "log/log_index.h"
#include "system/offset_list.h"
#include "system/worker_threads.h"

namespace kestravo {

namespace {

// A smaller log is counted by one thread: threads would gain little.
constexpr std::int64_t kSmallestRange = 1 << 20;

// The entries of [from, to) by the stream, which stands at `from`, a line
// start; `whole` says whether the count reached `to` (not a Ctrl-Z, a read
// error or the end of the file first).
int count_range(platform::TextStream& stream, std::int64_t to, bool& whole) {
  platform::OffsetList starts;
  int count = 0;
  stream.watch_line_starts('=', kEntryPieceChars, starts, to);
  while (stream.watch_next()) {
    count += static_cast<int>(starts.size());
    starts.restart();
  }
  count += static_cast<int>(starts.size());
  whole = stream.reached_watch_limit();
  stream.end_watch();
  return count;
}

// The start of the first line that starts at `offset` or after it, or -1
// when the file ends first.
std::int64_t line_start_from(platform::TextStream& stream, std::int64_t offset) {
  if (offset == 0) return 0;
  stream.seek(offset - 1);
  char piece[4097];
  for (std::size_t got = 0; (got = stream.read_line(piece, sizeof piece - 1)) > 0;)
    if (piece[got - 1] == '\n') return stream.tell();
  return -1;
}

struct Range {
  std::int64_t from, to;
  std::unique_ptr<platform::TextStream> stream;
  int count = 0;
  bool whole = false;
  bool failed = false;
};

// The ranges at line starts, each with a stream of its own; none when a
// stream can't be had.
std::vector<Range> ranges_of(platform::TextStream& stream, unsigned count) {
  const std::int64_t size = stream.size();
  std::vector<Range> ranges;
  std::int64_t from = 0;
  for (unsigned i = 1; i <= count && from >= 0; ++i) {
    const std::int64_t to =
        i == count ? platform::TextStream::kNoLimit : line_start_from(stream, size / count * i);
    if (to >= 0 && to <= from) continue;
    Range r{from, to < 0 ? platform::TextStream::kNoLimit : to, stream.share()};
    if (!r.stream) return {};
    ranges.push_back(std::move(r));
    from = to;
  }
  return ranges;
}

int count_in_one_thread(platform::TextStream& stream) {
  stream.seek(0);
  bool whole = false;
  const int count = count_range(stream, platform::TextStream::kNoLimit, whole);
  stream.seek(0);
  return count;
}

}  // namespace

int count_entries(platform::TextStream& stream, unsigned threads) {
  const std::int64_t size = stream.size();
  if (threads < 2 || size < 2 * kSmallestRange) return count_in_one_thread(stream);
  std::vector<Range> ranges;
  try {
    ranges = ranges_of(stream, threads);
  } catch (const std::bad_alloc&) {
    ranges.clear();
  }
  stream.seek(0);
  if (ranges.size() < 2) return count_in_one_thread(stream);
  bool all_started = false;
  {
    std::vector<platform::WorkerThreads::Job> jobs;
    for (Range& r : ranges)
      jobs.push_back([&r] {
        try {
          r.stream->seek(r.from);
          r.count = count_range(*r.stream, r.to, r.whole);
        } catch (...) {
          r.failed = true;
        }
      });
    platform::WorkerThreads workers(std::move(jobs));
    all_started = workers.all_started();
    workers.wait_all();
  }
  int count = 0;
  for (const Range& r : ranges) {
    if (!all_started || r.failed) return count_in_one_thread(stream);
    count += r.count;
    // The ranges after one that ended early lie past the end of the log.
    if (!r.whole) break;
  }
  return count;
}

}  // namespace kestravo
