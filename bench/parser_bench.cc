// SPDX-License-Identifier: MIT
// Indexing and parsing every entry of the worst-case log in one read, against one bare
// sequential read() of the same file in 64 KiB blocks into a page-aligned
// buffer, which looks at no byte. The target is at most 2.5 x that read.
// The stream's own line stepping is measured the same way: every line
// start of the file found with skip_to_line_starting, and with one
// skip_line a piece. Each figure says how many threads did the work
// ("threads"): start-up's read of a log of 1,000,000 short entries in
// ranges by n threads is compared with a bare read of the file by n
// threads, each reading an equal part of it.
//
// The keys that move to an entry, on the log of 10,000,000 short entries
// and on the worst-case log: G to entries spread over the log, ] to the
// next and [ to the one before, each the lookup of the entry's start and its
// parse (target below 5 ms).
//
// The logs are KESTRAVO_WORST_CASE_LOG, KESTRAVO_SHORT_ENTRIES_LOG and
// KESTRAVO_TEN_MILLION_LOG (environment), else the ones the build generated.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/parser.h"
#include "files/page_buffer.h"
#include "files/text_stream.h"
#include "totals/do_totals.h"
#include "totals/ranged_pass.h"
#include "totals/total_struct.h"
#include "totals/totals_accumulator.h"

// Every allocation through operator new is counted, to show that the work
// does not allocate per line.
namespace {
std::atomic<long> allocations{0};
}
// The replacements pair malloc with free; GCC cannot see that they replace
// the global pair and warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Indexing and parsing need no console.
kestravo::net_struct record;

std::string log_path() {
  const char* env = std::getenv("KESTRAVO_WORST_CASE_LOG");
  return env ? env : KESTRAVO_WORST_CASE_LOG;
}

std::string short_entries_path() {
  const char* env = std::getenv("KESTRAVO_SHORT_ENTRIES_LOG");
  return env ? env : KESTRAVO_SHORT_ENTRIES_LOG;
}

std::string ten_million_path() {
  const char* env = std::getenv("KESTRAVO_TEN_MILLION_LOG");
  return env ? env : KESTRAVO_TEN_MILLION_LOG;
}

// The baseline: the whole file once, in 64 KiB blocks, and nothing else.
long plain_read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  static platform::PageBuffer block(64 * 1024);
  long bytes = 0;
  ssize_t got;
  while ((got = ::read(fd, block.data(), block.size())) > 0) bytes += got;
  ::close(fd);
  return bytes;
}

// Every line start of the file, as the index finds them, the fast way and
// one read a piece.
long line_starts_searched(const std::string& path) {
  auto log = platform::TextStream::open(path);
  long found = 0;
  while (log->skip_to_line_starting('=', 81) >= 0 && !log->eof()) ++found;
  return found;
}

long line_starts_read(const std::string& path) {
  auto log = platform::TextStream::open(path);
  long found = 0;
  do {
    if (log->skip_line(81) == '=') ++found;
  } while (!log->eof());
  return found;
}

// What opening a log and summing it costs: start-up's one read, which
// indexes the log and parses every entry.
bool index_and_parse(const std::string& path) {
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open(path);
  if (!log.net_log_file) return false;
  kestravo::index_and_parse(log, record, {}, {});
  return true;
}

// The bare read by `threads` threads at once, each an equal part of the file
// in 64 KiB blocks.
long plain_read_by(const std::string& path, int threads) {
  if (threads <= 1) return plain_read(path);
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  const std::int64_t size = ::lseek(fd, 0, SEEK_END);
  std::atomic<long> bytes{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < threads; ++t) {
    readers.emplace_back([&, t] {
      platform::PageBuffer block(64 * 1024);
      std::int64_t at = size / threads * t;
      const std::int64_t end = t + 1 == threads ? size : size / threads * (t + 1);
      while (at < end) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(64 * 1024, end - at));
        const ssize_t got = ::pread(fd, block.data(), want, at);
        if (got <= 0) break;
        at += got;
        bytes += got;
      }
    });
  }
  for (std::thread& r : readers) r.join();
  ::close(fd);
  return bytes;
}

// Start-up's plan for a machine of `threads` processors.
kestravo::RangePolicy start_up_plan_for(int threads) {
  return [threads](std::int64_t log_size, int sampled_entries) {
    return kestravo::plan_ranges(log_size, sampled_entries, static_cast<unsigned>(threads));
  };
}

// Start-up's one read of a busy host's log by `threads` threads (one: the
// read in one thread): index, every entry parsed, and the totals. The count
// of entries it indexed.
int start_up_read_by(const std::string& path, int threads) {
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open(path);
  if (!log.net_log_file) return -1;
  kestravo::total_struct sums_of_log{};
  if (threads <= 1) {
    // An entry handed on in order keeps the read on this thread.
    kestravo::do_totals(log, record, sums_of_log, {}, {}, [](const kestravo::net_struct&) {});
  } else if (!kestravo::index_and_total_in_ranges(log, record, sums_of_log, {}, {},
                                                  {.policy = start_up_plan_for(threads)})) {
    return -1;
  }
  return log.num_recs + 1;
}

// The worst-case log must make every parse read its entry to the next
// header: else the figures would measure less than the whole file.
std::string check_log(const std::string& path) {
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open(path);
  if (!log.net_log_file) return "cannot open " + path;
  kestravo::get_file_positions(log, {});
  if (log.num_recs != 50 - 1) return "the log does not hold 50 entries";
  std::vector<std::int64_t> starts;
  for (int i = 0; i <= log.num_recs; ++i) starts.push_back(kestravo::seek_entry(log, i));
  for (int i = 0; i <= log.num_recs; ++i) {
    kestravo::read_log_entry(log, i, record);
    bool last = i == log.num_recs;
    bool to_end =
        last ? log.net_log_file->eof()
             : log.net_log_file->tell() == starts[static_cast<std::size_t>(i) + 1] + 1;
    if (!to_end) return "entry " + std::to_string(i + 1) + " ends before the next header";
  }
  return "";
}

double seconds_of(auto&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainRead(benchmark::State& state) {
  const std::string path = log_path();
  for (auto _ : state) benchmark::DoNotOptimize(plain_read(path));
  state.counters["threads"] = 1;
}

void BM_IndexAndParse(benchmark::State& state) {
  const std::string path = log_path();
  if (std::string problem = check_log(path); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(index_and_parse(path));
  state.counters["threads"] = 1;
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// Each with the plain read by as many threads in the same iteration, so
// that their ratio compares like with like.
void against_plain_read(benchmark::State& state, auto&& work, const std::string& path = log_path(),
                        int threads = 1) {
  double plain = 0;
  double ours = 0;
  for (auto _ : state) {
    plain += seconds_of([&] { benchmark::DoNotOptimize(plain_read_by(path, threads)); });
    ours += seconds_of([&] { benchmark::DoNotOptimize(work(path)); });
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["threads"] = threads;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ours_ms"] = ours * 1000 / n;
  state.counters["ratio"] = ours / plain;
}

void BM_IndexAndParseAgainstPlainRead(benchmark::State& state) {
  if (std::string problem = check_log(log_path()); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  against_plain_read(state, index_and_parse);
}

void BM_LineStartSearchAgainstPlainRead(benchmark::State& state) {
  if (line_starts_searched(log_path()) != line_starts_read(log_path())) {
    state.SkipWithError("the search and the reads find different line starts");
    return;
  }
  against_plain_read(state, line_starts_searched);
}

void BM_LineStartReadsAgainstPlainRead(benchmark::State& state) {
  against_plain_read(state, line_starts_read);
}

// Start-up's read of the busy host's log by state.range(0) threads.
void BM_ShortEntriesIndexAndTotalAgainstPlainRead(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  if (start_up_read_by(short_entries_path(), threads) != 1000000) {
    state.SkipWithError("the log does not hold 1,000,000 entries, or was not read in ranges");
    return;
  }
  against_plain_read(
      state, [threads](const std::string& path) { return start_up_read_by(path, threads); },
      short_entries_path(), threads);
}

// A log indexed as start-up indexes it, kept open for the keys that move.
struct IndexedLog {
  kestravo::LogState log;
  std::string problem;
  explicit IndexedLog(const std::string& path) {
    log.net_log_file = platform::TextStream::open(path);
    if (!log.net_log_file) {
      problem = "cannot open " + path;
      return;
    }
    kestravo::total_struct sums{};
    kestravo::do_totals(log, record, sums, {});
  }
};

// The key's move from entry `from` among `count`: G to one spread over the
// log, ] to the next, [ to the one before (each wrapping).
enum class Move { kGo, kNext, kBack };

int moved(Move move, int from, int count, std::uint32_t& seed) {
  switch (move) {
    case Move::kGo:
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>(seed % static_cast<std::uint32_t>(count));
    case Move::kNext: return from + 1 == count ? 0 : from + 1;
    case Move::kBack: return from == 0 ? count - 1 : from - 1;
  }
  return from;
}

void entry_moves(benchmark::State& state, const std::string& path, int want_entries) {
  static std::string open_path;
  static std::unique_ptr<IndexedLog> indexed;
  if (open_path != path) {
    indexed = std::make_unique<IndexedLog>(path);
    open_path = path;
  }
  kestravo::LogState& log = indexed->log;
  if (!indexed->problem.empty() || log.num_recs + 1 != want_entries) {
    state.SkipWithError(indexed->problem.empty() ? "the log holds other entries" : indexed->problem.c_str());
    return;
  }
  const auto move = static_cast<Move>(state.range(0));
  const int count = log.num_recs + 1;
  int at = count / 2 + 17;
  std::uint32_t seed = 7;
  kestravo::read_log_entry(log, at, record);
  for (auto _ : state) {
    at = moved(move, at, count, seed);
    kestravo::read_log_entry(log, at, record);
    benchmark::DoNotOptimize(record);
  }
  state.counters["threads"] = 1;
  state.SetLabel(move == Move::kGo ? "G" : move == Move::kNext ? "]" : "[");
}

void BM_KeysOnTenMillionShortEntries(benchmark::State& state) {
  entry_moves(state, ten_million_path(), 10000000);
}

void BM_KeysOnTheWorstCaseLog(benchmark::State& state) { entry_moves(state, log_path(), 50); }

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAndParseAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LineStartSearchAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LineStartReadsAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ShortEntriesIndexAndTotalAgainstPlainRead)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    // The work of the threads is not this thread's processor time: the
    // runs are counted by the clock, else they would go on for minutes.
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_KeysOnTenMillionShortEntries)->ArgName("key")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeysOnTheWorstCaseLog)->ArgName("key")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
