// SPDX-License-Identifier: MIT
// Indexing and parsing every entry of the worst-case log in one read, against one bare
// sequential read() of the same file in 64 KiB blocks into a page-aligned
// buffer, which looks at no byte. The target is at most 2.5 x that read.
// Start-up's read of a log of 1,000,000 short entries is measured likewise.
// The stream's own line stepping is measured the same way: every line
// start of the file found with skip_to_line_starting, and with one
// skip_line a piece. The log is KESTRAVO_WORST_CASE_LOG (environment), else
// the one the build generated.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/parser.h"
#include "files/page_buffer.h"
#include "files/text_stream.h"
#include "totals/do_totals.h"
#include "totals/total_struct.h"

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
kestravo::total_struct totals;

std::string log_path() {
  const char* env = std::getenv("KESTRAVO_WORST_CASE_LOG");
  return env ? env : KESTRAVO_WORST_CASE_LOG;
}

std::string short_entries_path() {
  const char* env = std::getenv("KESTRAVO_SHORT_ENTRIES_LOG");
  return env ? env : KESTRAVO_SHORT_ENTRIES_LOG;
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

// Start-up's one read of a busy host's log, which is read in ranges at once
// where processors allow: index, every entry parsed, and the totals.
bool start_up_read(const std::string& path) {
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open(path);
  if (!log.net_log_file) return false;
  kestravo::do_totals(log, record, totals, {});
  return log.num_recs == 1000000 - 1;
}

// The worst-case log must make every parse read its entry to the next
// header: else the figures would measure less than the whole file.
std::string check_log(const std::string& path) {
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open(path);
  if (!log.net_log_file) return "cannot open " + path;
  kestravo::get_file_positions(log, {});
  if (log.num_recs != 50 - 1) return "the log does not hold 50 entries";
  for (int i = 0; i <= log.num_recs; ++i) {
    kestravo::read_log_entry(log, i, record);
    bool last = i == log.num_recs;
    bool to_end =
        last ? log.net_log_file->eof()
             : log.net_log_file->tell() == log.file_pos[static_cast<std::size_t>(i) + 1] + 1;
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
}

void BM_IndexAndParse(benchmark::State& state) {
  const std::string path = log_path();
  if (std::string problem = check_log(path); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(index_and_parse(path));
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// Each with the plain read in the same iteration, so that their ratio
// compares like with like.
void against_plain_read(benchmark::State& state, auto&& work, const std::string& path = log_path()) {
  double plain = 0;
  double ours = 0;
  for (auto _ : state) {
    plain += seconds_of([&] { benchmark::DoNotOptimize(plain_read(path)); });
    ours += seconds_of([&] { benchmark::DoNotOptimize(work(path)); });
  }
  auto n = static_cast<double>(state.iterations());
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

void BM_ShortEntriesIndexAndTotalAgainstPlainRead(benchmark::State& state) {
  if (!start_up_read(short_entries_path())) {
    state.SkipWithError("the log does not hold 1,000,000 entries");
    return;
  }
  against_plain_read(state, start_up_read, short_entries_path());
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAndParseAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LineStartSearchAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LineStartReadsAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ShortEntriesIndexAndTotalAgainstPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
