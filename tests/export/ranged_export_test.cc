// SPDX-License-Identifier: MIT
// An export read in ranges at once writes, byte for byte, what the read in
// one thread writes, and what the writers make of every entry parsed by
// seek: on the demo host's logs and on random logs with lines of every
// kind, for every output and selection, in few ranges and in many small
// ones, by few threads and by more threads than ranges.
#include "export/log_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/entry_count.h"
#include "export/export_fixture.h"
#include "export/json_writer.h"
#include "export/report_writer.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "support/scratch_dir.h"
#include "totals/ranged_pass.h"
#include "totals/total_struct.h"

namespace {

using kestravo::RangePlan;
using kestravo::Selection;

// A log of entries made of lines of every kind, some broken, by seed: real
// and unreal dates and times, every direction, connection, statistics,
// file, error, duplicate and sub request lines with random words, and lines
// longer than a read's piece.
std::string random_log(unsigned seed, int entries) {
  std::mt19937 rnd(seed);
  const auto pick = [&rnd](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rnd)];
  };
  const auto number = [&rnd](int most) { return std::uniform_int_distribution<int>(0, most)(rnd); };
  const std::vector<std::string> words = {
      "Connected", "Used", "Tried", "Connection Failure", "Sending", "Receiving", "Compression",
      "Total", "Local", "Dead.Net", "mail-to", "Sent", "Duplicate", "Added as subscriber",
      "Was deleted", "Successfully subscribed", "don't host it", "'x,", "/", "."};
  std::string log;
  for (int i = 0; i < entries; ++i) {
    char header[160];
    std::snprintf(header, sizeof header, "=%s %s %s %-6d S:%s%4dk R: %4dk  14400 bps   %s\r\n",
                  pick({"11/05/96", "02/29/96", "02/30/96", "13/01/99", "01/01/00", "  /  /  "}).c_str(),
                  pick({"02:10:05", "23:59:59", "24:00:00", "ab:cd:ef"}).c_str(),
                  pick({"T", "t", "F", "f", "X", " "}).c_str(), number(70000),
                  pick({"T", " "}).c_str(), number(9999), number(9999),
                  pick({"HarborNet", "TideNet"}).c_str());
    log += header;
    for (int lines = number(12); lines > 0; --lines) {
      log += pick({"-", "!", "+", "1", "2", "3", "4", "5", "6", "7", "8", "9", "S", "R", "M", " "});
      for (int w = number(8); w > 0; --w) {
        const int kind = number(3);
        log += kind == 0 ? std::to_string(number(99999))
                         : kind == 1 ? "@" + std::to_string(number(70000)) : pick(words);
        log += ' ';
      }
      if (number(20) == 0) log += std::string(static_cast<std::size_t>(number(300)), 'x');
      log += "\r\n";
    }
  }
  return log;
}

std::string demo_log(int n) {
  std::ifstream in(std::string(KESTRAVO_SOURCE_DIR) + "/demo/logs/NETDAT" + std::to_string(n) +
                       ".LOG",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

enum class Output { json, lines, report, summary };

std::unique_ptr<kestravo::LogWriter> writer_for(Output output, std::FILE* out) {
  switch (output) {
    case Output::json: return std::make_unique<kestravo::JsonWriter>(out);
    case Output::lines: return std::make_unique<kestravo::JsonLinesWriter>(out, false);
    case Output::report:
      return std::make_unique<kestravo::ReportWriter>(out, platform::GlyphSet::kUtf8,
                                                      kestravo::ReportForm::full, false);
    case Output::summary: break;
  }
  return std::make_unique<kestravo::ReportWriter>(out, platform::GlyphSet::kUtf8,
                                                  kestravo::ReportForm::summary, false);
}

// How the export's totals are summed: apart from the read's, or (for the
// first log of an export) by the read itself where it may.
enum class Sums { apart, first_log };

// The log NETDAT0.LOG of the current directory written by the output, read
// once with this plan; `blocks_in_ranges` counts the blocks the ranges read.
std::string exported(Output output, const Selection& selection, const RangePlan& plan,
                     int* blocks_in_ranges = nullptr, Sums summed = Sums::apart) {
  kestravo::LogState log;
  EXPECT_TRUE(kestravo::open_log(log, ""));
  auto totals = std::make_unique<kestravo::total_struct>();
  std::atomic<int> blocks{0};
  kestravo::RangedRead how;
  how.policy = [plan](std::int64_t, int) { return plan; };
  how.range_block = [&blocks] { ++blocks; };
  const std::string text = testing_support::written([&](std::FILE* out) {
    const auto writer = writer_for(output, out);
    writer->begin(selection);
    kestravo::TotalsAccumulator sums(*totals);
    kestravo::LogInfo info{0, "NETDAT0.LOG", "NETDAT0.LOG", -1};
    const kestravo::LogPass pass =
        summed == Sums::apart
            ? kestravo::export_fresh_log(log, info, selection, sums, *writer, how)
            : kestravo::export_first_log(log, info, selection, *totals, sums, *writer, how);
    EXPECT_FALSE(pass.out_of_memory);
    writer->end({&info, 1}, *totals);
  });
  kestravo::close_log(log);
  if (blocks_in_ranges != nullptr) *blocks_in_ranges = blocks;
  return text;
}

// The same through the writers with every entry parsed by seek.
std::string exported_by_seek(Output output, const Selection& selection) {
  kestravo::LogState log;
  EXPECT_TRUE(kestravo::open_log(log, ""));
  kestravo::get_file_positions(log, {});
  auto totals = std::make_unique<kestravo::total_struct>();
  auto entry = std::make_unique<kestravo::net_struct>();
  const std::string text = testing_support::written([&](std::FILE* out) {
    const auto writer = writer_for(output, out);
    writer->begin(selection);
    kestravo::TotalsAccumulator sums(*totals);
    kestravo::LogInfo info{0, "NETDAT0.LOG", "NETDAT0.LOG", log.num_recs + 1};
    kestravo::export_log(
        info,
        [&](int index) -> const kestravo::net_struct& {
          kestravo::read_log_entry(log, index, *entry);
          return *entry;
        },
        selection, sums, *writer);
    writer->end({&info, 1}, *totals);
  });
  kestravo::close_log(log);
  return text;
}

struct Shape {
  const char* name;
  std::string bytes;
};

std::vector<Shape> shapes() {
  return {{"demo log 0", demo_log(0)},
          {"demo log 2", demo_log(2)},
          {"random, 400 entries", random_log(1, 400)},
          {"random, 3000 entries", random_log(2, 3000)},
          {"random, bytes before the first entry", "garbage\r\nmore\r\n" + random_log(3, 500)},
          {"random, no line end at its end", random_log(4, 300) + "=11/05/96 02:10:05 T 17"}};
}

std::vector<std::pair<const char*, Selection>> selections() {
  Selection failed;
  failed.failed = true;
  Selection errors_since;
  errors_since.errors = true;
  errors_since.since = kestravo::CallTime{1996, 1, 1, 0, 0, 0};
  Selection node;
  node.node = 220;
  return {{"everything", {}}, {"failed", failed}, {"errors since 1996", errors_since},
          {"node 220", node}};
}

constexpr RangePlan kOneThread{};
const RangePlan kPlans[] = {{2, 2}, {7, 3}, {64, 4}, {5, 16}};

TEST(RangedExport, WritesWhatTheReadInOneThreadWrites) {
  for (const Shape& shape : shapes()) {
    testing_support::ScratchDir dir;
    dir.write("NETDAT0.LOG", shape.bytes);
    for (Output output : {Output::json, Output::lines, Output::report, Output::summary}) {
      for (const auto& [what, selection] : selections()) {
        SCOPED_TRACE(std::string(shape.name) + ", output " +
                     std::to_string(static_cast<int>(output)) + ", " + what);
        const std::string one_thread = exported(output, selection, kOneThread);
        EXPECT_EQ(one_thread, exported_by_seek(output, selection));
        EXPECT_EQ(exported(output, selection, kOneThread, nullptr, Sums::first_log), one_thread);
        for (const RangePlan& plan : kPlans)
          for (Sums summed : {Sums::apart, Sums::first_log}) {
            int blocks = 0;
            EXPECT_EQ(exported(output, selection, plan, &blocks, summed), one_thread)
                << plan.ranges << " ranges, " << plan.threads << " threads, sums "
                << static_cast<int>(summed);
            EXPECT_GT(blocks, 0) << "not read in ranges";
          }
      }
    }
  }
}

// Logs 2 and 1 as one timeline, each read in ranges: the entries of the
// second go on after the first's, in the document, the lines and the
// report that names each call's log, and the totals sum both.
TEST(RangedExport, SeveralLogsInRangesAreOneTimeline) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT2.LOG", random_log(7, 600));
  dir.write("NETDAT1.LOG", random_log(8, 900));
  const auto both = [](Output output, const RangePlan& plan) {
    kestravo::RangedRead how;
    how.policy = [plan](std::int64_t, int) { return plan; };
    auto totals = std::make_unique<kestravo::total_struct>();
    return testing_support::written([&](std::FILE* out) {
      std::unique_ptr<kestravo::LogWriter> writer;
      if (output == Output::report)
        writer = std::make_unique<kestravo::ReportWriter>(out, platform::GlyphSet::kUtf8,
                                                          kestravo::ReportForm::full, true);
      else
        writer = writer_for(output, out);
      writer->begin({});
      kestravo::TotalsAccumulator sums(*totals);
      std::vector<kestravo::LogInfo> infos;
      for (int n : {2, 1}) {
        kestravo::LogState log;
        log.lognum = n;
        EXPECT_TRUE(kestravo::open_log(log, ""));
        kestravo::LogInfo info{n, "NETDAT" + std::to_string(n) + ".LOG", "", -1};
        // As an export does: the first log's read may sum the totals itself.
        if (infos.empty())
          kestravo::export_first_log(log, info, {}, *totals, sums, *writer, how);
        else
          kestravo::export_fresh_log(log, info, {}, sums, *writer, how);
        infos.push_back(info);
      }
      writer->end(infos, *totals);
    });
  };
  for (Output output : {Output::json, Output::lines, Output::report}) {
    const std::string one_thread = both(output, kOneThread);
    EXPECT_NE(one_thread.find("NETDAT1"), std::string::npos);
    EXPECT_EQ(both(output, RangePlan{9, 3}), one_thread) << static_cast<int>(output);
  }
}

// A log of many small entries in many more ranges than the parts that may
// wait to be written: the ranges wait for those before them, and every
// entry is written once, in order.
TEST(RangedExport, ManyRangesWaitTheirTurn) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG", testing_support::numbered_log(20000));
  const std::string one_thread = exported(Output::lines, {}, kOneThread);
  EXPECT_EQ(std::count(one_thread.begin(), one_thread.end(), '\n'), 20000);
  EXPECT_NE(one_thread.find("\"number\":20000,"), std::string::npos);
  int blocks = 0;
  EXPECT_EQ(exported(Output::lines, {}, RangePlan{400, 3}, &blocks), one_thread);
  EXPECT_GT(blocks, 0);
}

// The plan of an export: start-up's threads, and ranges that hold about
// 1 MiB of output each, reckoned from the entries of the log's first
// 256 KiB (of 256 KiB of the log at least); a log start-up reads in one
// thread is read so by an export too.
TEST(RangedExport, PlansRangesByTheOutputTheyMake) {
  constexpr std::int64_t kMiB = 1 << 20;
  struct Case {
    std::int64_t size;
    int sampled;  // entries in the first 256 KiB
    unsigned processors;
    double output_per_entry;
    RangePlan plan;
  };
  const Case cases[] = {
      {160 * kMiB, 1024, 6, 1024, {640, 6}},  // 640 MiB of output: 640 ranges
      {160 * kMiB, 1024, 6, 128, {80, 6}},    // 80 MiB
      {160 * kMiB, 1024, 6, 0, {48, 6}},      // nothing a call: start-up's ranges
      {160 * kMiB, 1024, 6, 8192, {640, 6}},  // at least 256 KiB a range
      {160 * kMiB, 1024, 1, 1024, {}},        // one processor: one thread
      {8 * kMiB, 1024, 6, 1024, {}},          // a small log: one thread
      {100 * kMiB, 1, 6, 650, {32, 4}},       // huge entries: start-up's ranges and threads
  };
  for (const Case& c : cases)
    EXPECT_EQ(kestravo::export_ranges(c.size, c.sampled, c.processors, c.output_per_entry),
              c.plan)
        << c.size << " bytes, " << c.processors << " processors, " << c.output_per_entry;
}

// The count a report's heading names, by threads over ranges of a log of
// a few MiB, against the entries its index finds: with a Ctrl-Z in the
// middle (the log ends there), lines longer than a read's piece, and an
// entry at the very start of the last range.
TEST(EntryCount, CountsAsTheIndexCounts) {
  const std::string big = random_log(5, 12000);
  const std::vector<std::pair<const char*, std::string>> logs = {
      {"random", big},
      {"a Ctrl-Z in the middle", big + "\x1a" + big},
      {"long lines", std::string(5000, '=') + "\r\n" + big + std::string(3 << 20, '=')},
      {"small", random_log(6, 50)},
      {"empty", ""}};
  for (const auto& [what, bytes] : logs) {
    testing_support::ScratchDir dir;
    dir.write("NETDAT0.LOG", bytes);
    kestravo::LogState log;
    ASSERT_TRUE(kestravo::open_log(log, ""));
    kestravo::get_file_positions(log, {});
    const int indexed = log.num_recs + 1;
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
      ASSERT_TRUE(kestravo::open_log(log, ""));
      EXPECT_EQ(kestravo::count_entries(*log.net_log_file, threads), indexed)
          << what << ", " << threads << " threads";
      EXPECT_EQ(log.net_log_file->tell(), 0);
    }
    kestravo::close_log(log);
  }
}

}  // namespace
