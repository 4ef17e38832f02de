// SPDX-License-Identifier: MIT
// The one read of start-up against the reads it replaces: the index of the
// piece-by-piece loop, then every entry parsed by seek and summed. Index,
// every parsed entry and the totals must be the same, from a file and from
// memory, on logs of every shape the parser meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "system/heap.h"
#include "system/offset_list.h"
#include "files/text_stream.h"
#include "support/entry_starts.h"
#include "support/scratch_dir.h"
#include "support/totals_by_seek.h"
#include "totals/do_totals.h"
#include "totals/ranged_pass.h"
#include "totals/total_struct.h"
#include "totals/totals_in_background.h"

namespace {

using namespace std::string_literals;

// What a parse kept, field by field: the counts and what they cover.
std::string describe(const kestravo::net_struct& r) {
  std::ostringstream o;
  o << r.node << ' ' << int{r.tofrom} << ' ' << r.sent << ' ' << r.rcvd << " [" << r.date << "]["
    << r.time << "][" << r.network << "][" << r.connstr << "][" << r.used << "] "
    << r.compression << ' ' << r.totalmsg << ' ' << r.totalk << ' ' << r.localmsg << ' '
    << r.localk;
  for (int i = 0; i < r.numnodes; ++i) o << " @" << r.nodes[i] << ':' << r.nodemsg[i] << '/' << r.nodek[i];
  for (int i = 0; i < r.filesgot; ++i) o << " +[" << r.gotfile[i] << ']';
  for (int i = 0; i < r.errorsgot; ++i) o << " E[" << r.errormsg[i] << ']';
  for (int i = 0; i < r.dupesgot; ++i) o << " 9:" << r.dupeposts[i];
  for (int i = 0; i < r.subsgot; ++i) o << " S[" << r.subreqs[i] << ']';
  return o.str();
}

std::string describe(const kestravo::total_struct& t) {
  std::ostringstream o;
  o << t.sent << ' ' << t.rcvd << ' ' << t.totalmsg << ' ' << t.totalk << ' ' << t.localmsg << ' '
    << t.localk << " dropped " << t.nodes_dropped << ' ' << t.files_dropped << ' '
    << t.errors_dropped << ' ' << t.subreqs_dropped << ' ' << t.dupes_dropped;
  for (int i = 0; i < t.numnodes; ++i) o << " @" << t.nodes[i] << ':' << t.nodemsg[i] << '/' << t.nodek[i];
  for (int i = 0; i < t.filesgot; ++i) o << " +[" << t.gotfile[i] << ']';
  for (int i = 0; i < t.errorsgot; ++i) o << " E[" << t.errormsg[i] << ']';
  for (int i = 0; i < t.dupesgot; ++i) o << " 9:" << t.dupeposts[i];
  for (int i = 0; i < t.subsgot; ++i) o << " S[" << t.subreqs[i] << ']';
  return o.str();
}

struct Outcome {
  std::vector<std::int64_t> starts;
  int found = 0;
  std::vector<std::string> entries;
  std::string totals;
  bool last_met_end = false;        // the parse of the last entry met the end of the log
  std::string totals_without_last;  // of every entry but the last
};

// The reads start-up made before: the index one piece of 81 characters at a
// time, then each entry by seek.
Outcome entry_by_entry(std::unique_ptr<platform::TextStream> stream) {
  kestravo::LogState log;
  log.net_log_file = std::move(stream);
  Outcome out;
  out.starts = testing_support::every_entry_start(*log.net_log_file);
  for (std::int64_t start : out.starts) {
    log.file_pos.push_back(start);
    ++log.num_recs;
    ++out.found;
  }
  kestravo::net_struct entry{};
  for (int k = 0; k <= log.num_recs; ++k) {
    kestravo::read_log_entry(log, k, entry);
    out.entries.push_back(describe(entry));
    out.last_met_end = log.net_log_file->eof();
  }
  kestravo::total_struct totals{};
  testing_support::totals_by_seek(log, entry, totals);
  out.totals = describe(totals);
  --log.num_recs;
  testing_support::totals_by_seek(log, entry, totals);
  out.totals_without_last = describe(totals);
  return out;
}

Outcome one_pass(std::unique_ptr<platform::TextStream> stream) {
  Outcome out;
  {
    kestravo::LogState log;
    log.net_log_file = std::move(stream);
    kestravo::net_struct entry{};
    kestravo::index_and_parse(log, entry, [&out] { ++out.found; },
                              [&out](const kestravo::net_struct& e) { out.entries.push_back(describe(e)); });
    EXPECT_EQ(log.num_recs + 1, static_cast<int>(log.file_pos.size()));
    for (int k = 0; k <= log.num_recs; ++k) out.starts.push_back(kestravo::seek_entry(log, k));
  }
  return out;
}

struct PassCase {
  std::string name;
  std::string bytes;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes from a small alphabet of a log's kinds and controls (a fixed seed).
std::string drawn(std::size_t n, const std::string& alphabet, std::uint32_t seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += alphabet[(seed >> 16) % alphabet.size()];
  }
  return s;
}

// One line whose pieces of 81 start entries while a parse reads it in kinds
// and texts of 83: the parse of the first entry runs on past many starts, and
// past the end of its block.
std::string line_read_across_starts(std::size_t length) {
  std::string line(length, 'x');
  for (std::size_t i = 0; i < length; i += 81) line[i] = '=';
  for (std::size_t i = 0; i < length; i += 83) line[i] = 'M';
  return "=01/02/93 12:34:56 T      7 S:   1 R:   2\n" + line + "\n=tail\n";
}

std::vector<PassCase> cases() {
  std::vector<PassCase> all;
  for (const char* dir : {"demo/logs", "fuzz/corpus/log_entries", "fuzz/regressions/log_entries"})
    for (const auto& file : std::filesystem::directory_iterator(std::string(KESTRAVO_SOURCE_DIR) + "/" + dir))
      all.push_back({std::string(dir) + "/" + file.path().filename().string(), file_bytes(file.path())});
  const std::string demo = file_bytes(std::string(KESTRAVO_SOURCE_DIR) + "/demo/logs/NETDAT0.LOG");
  std::string many;
  while (many.size() < 300000) many += demo;
  all.push_back({"demo_log_repeated_across_blocks", many});
  all.push_back({"drawn_kinds_and_controls",
                 drawn(300000, "=-!+123456789SMR \n\n\r\0x"s, 7)});
  all.push_back({"drawn_entry_lines", drawn(200000, "=\n\n\n-!M+9S1a\r"s, 11)});
  all.push_back({"a_parse_past_many_starts_and_its_block", line_read_across_starts(150000)});
  // The carriage returns in front of an entry's '=' end one block, its '='
  // begins the next.
  all.push_back({"carriage_returns_before_a_start_across_blocks",
                 "=a\n" + std::string(65536 - 3 - 3, 'y') + "\n\r\r=b\n+FILE.ZIP\n"});
  all.push_back({"zeros_of_a_sparse_last_entry",
                 demo + "=01/02/93 12:34:56 T      7 S:   1 R:   2\n" + std::string(400000, '\0')});
  all.push_back({"empty_lines_between_entries", demo + std::string(200000, '\n') + demo});
  all.push_back({"ctrl_z_in_a_later_block", many + "\x1A" + demo});
  all.push_back({"ctrl_z_in_an_early_block", demo + "\x1A" + many});
  all.push_back({"carriage_returns_around_every_newline",
                 [&] {
                   std::string crs;
                   for (char c : many) crs += c == '\n' ? "\r\r\n\r"s : std::string(1, c);
                   return crs;
                 }()});
  // Figures past 16 and 32 bits, summed past 2^32 by the ranges as by one read.
  all.push_back({"figures_past_32_bits_summed",
                 [] {
                   std::string wide;
                   while (wide.size() < 300000)
                     wide += "=01/02/93 12:34:56 T      7 S:   1 R:   2\n! Total: 2147483647 msgs, "
                             "4294967297k\n! @9: 2147483648 msgs, 40000k\n! Local: -32768 msgs, 65536k\n";
                   return wide;
                 }()});
  // Nodes and subtypes by the thousand: the first range fills the node
  // table and the others keep only its nodes; or the log starts with a few
  // nodes, so that a later range fills the table.
  for (const bool few_first : {false, true}) {
    std::string nodes;
    for (unsigned i = 0; nodes.size() < 300000; ++i) {
      const unsigned node = few_first && nodes.size() < 200000 ? i % 5
                            : i % 4 == 0                       ? i / 4 % 30
                                                               : i * 40503u % 65536u;
      nodes += "=01/02/93 12:34:56 T      7 S:   1 R:   2                      Net\n! @" +
               std::to_string(node) + ": " +
               std::to_string(i) + " msgs, " + std::to_string(3 * i) +
               "k\n9 Duplicate post (subtype " + std::to_string(i * 7919u % 65536u) + ") dropped\n";
    }
    all.push_back({few_first ? "few_nodes_then_thousands" : "thousands_of_nodes_and_subtypes", nodes});
  }
  all.push_back({"long_lines_with_starts_at_their_pieces",
                 demo + std::string(81, 'a') + "=" + std::string(161, 'b') + "=c\r\n+F\r\n"});
  return all;
}

std::string case_name(const ::testing::TestParamInfo<PassCase>& i) {
  std::string name;
  for (char c : i.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The case's log as the file NETDAT0.LOG written beside, or from memory.
std::unique_ptr<platform::TextStream> open_case(bool from_file, const PassCase& c) {
  return from_file ? platform::TextStream::open("NETDAT0.LOG") : platform::TextStream::from_bytes(c.bytes);
}

class OnePass : public ::testing::TestWithParam<PassCase> {};

TEST_P(OnePass, IndexesParsesAndSumsAsEntryByEntryReads) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG", GetParam().bytes);
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "from a file" : "from memory");
    auto open = [&] { return open_case(from_file, GetParam()); };
    const Outcome want = entry_by_entry(open());
    Outcome got = one_pass(open());
    EXPECT_EQ(got.starts, want.starts);
    EXPECT_EQ(got.found, want.found);
    ASSERT_EQ(got.entries.size(), want.entries.size());
    for (std::size_t k = 0; k < want.entries.size(); ++k)
      ASSERT_EQ(got.entries[k], want.entries[k]) << "entry " << k + 1;
    // The totals, with the entry parsed last.
    kestravo::LogState log;
    log.net_log_file = open();
    kestravo::net_struct last{};
    kestravo::total_struct totals{};
    const kestravo::LogPass pass = kestravo::do_totals(log, last, totals, {});
    EXPECT_EQ(describe(totals), want.totals);
    EXPECT_EQ(pass.parsed, static_cast<int>(want.entries.size()));
    EXPECT_FALSE(pass.out_of_memory);
    if (!want.entries.empty()) {
      EXPECT_EQ(describe(last), want.entries.back());
    }
    // And keeping the sums without the last entry when its parse met the
    // end of the log, for a watch of the log to sum it on from there.
    kestravo::LogState again;
    again.net_log_file = open();
    std::unique_ptr<kestravo::total_struct> without_last;
    kestravo::do_totals(again, last, totals, {}, {}, {}, &without_last);
    EXPECT_EQ(describe(totals), want.totals);
    ASSERT_EQ(without_last != nullptr, want.last_met_end);
    if (without_last) {
      EXPECT_EQ(describe(*without_last), want.totals_without_last);
    }
  }
}

// Indexed first and summed after, on a thread of its own (the viewer on one
// processor): the totals, and the sums without the last entry, of the one
// read.
TEST_P(OnePass, SummedInTheBackgroundAfterTheIndexAsInOneRead) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG", GetParam().bytes);
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "from a file" : "from memory");
    kestravo::LogState log;
    log.net_log_file = open_case(from_file, GetParam());
    kestravo::get_file_positions(log, {});
    kestravo::TotalsInBackground summing;
    ASSERT_TRUE(summing.start(log));
    const std::unique_ptr<kestravo::SummedLog> summed = summing.take();
    EXPECT_FALSE(summing.running());

    kestravo::LogState once;
    once.net_log_file = open_case(from_file, GetParam());
    kestravo::net_struct last{};
    kestravo::total_struct totals{};
    std::unique_ptr<kestravo::total_struct> without_last;
    const kestravo::LogPass pass = kestravo::do_totals(once, last, totals, {}, {}, {}, &without_last);
    EXPECT_EQ(describe(summed->totals), describe(totals));
    EXPECT_EQ(summed->pass.parsed, pass.parsed);
    EXPECT_EQ(summed->pass.parsed, log.num_recs + 1);
    EXPECT_FALSE(summed->pass.out_of_memory);
    ASSERT_EQ(summed->without_last != nullptr, without_last != nullptr);
    if (without_last) {
      EXPECT_EQ(describe(*summed->without_last), describe(*without_last));
    }
  }
}

// A log whose last entry ends at a line that belongs to no entry: nothing
// appended can change the entry, so no sums without it are kept.
TEST(OnePass, KeepsNoSumsWithoutTheLastEntryWhenItsParseEndedBeforeTheEnd) {
  const std::string header = "=01/02/93 12:34:56 T   1234 S:  123  R:   45" + std::string(22, ' ') +
                             "TideNet\n";
  for (const std::string& bytes :
       {header + "+A.ZIP\nXjunk\n", header + "+A.ZIP\n" + header + "+B.ZIP\n", ""s}) {
    SCOPED_TRACE(bytes);
    kestravo::LogState log;
    log.net_log_file = platform::TextStream::from_bytes(bytes);
    kestravo::net_struct last{};
    kestravo::total_struct totals{};
    std::unique_ptr<kestravo::total_struct> without_last;
    kestravo::do_totals(log, last, totals, {}, {}, {}, &without_last);
    EXPECT_EQ(without_last != nullptr, bytes.find('X') == std::string::npos && !bytes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, OnePass, ::testing::ValuesIn(cases()),
                         case_name);

// What a pass told of, in order: each entry found (with the count and the
// last start the index then held), each entry parsed, each block read.
struct PassSteps {
  std::vector<std::string> steps;
  kestravo::LogPass pass;
  std::vector<std::int64_t> starts;
};

struct StepRecorder {
  kestravo::LogState& log;
  PassSteps& out;
  void found() const {
    out.steps.push_back("found " + std::to_string(log.num_recs) + " at " +
                        std::to_string(log.file_pos.last_offset()));
  }
  void parsed(const kestravo::net_struct& e) const { out.steps.push_back("parsed " + describe(e)); }
  void block() const { out.steps.push_back("block"); }
};

// The pass done one step at a time: every start the watch has noted is
// announced, the list of starts begins again once all are parsed, then one
// entry is parsed or the watch searches on.
kestravo::LogPass one_step_at_a_time(kestravo::LogState& log, kestravo::net_struct& entry,
                                     const StepRecorder& record) {
  kestravo::LogPass pass;
  platform::OffsetList noted;
  std::size_t announced = 0;
  std::size_t next = 0;
  auto announce = [&] {
    for (; announced < noted.size(); ++announced) {
      log.file_pos.push_back(noted[announced]);
      ++log.num_recs;
      record.found();
    }
    if (pass.out_of_memory || next == announced) {
      noted.restart();
      announced = next = 0;
    }
  };
  kestravo::log_pass_detail::PassScope scope(*log.net_log_file, noted, [&record] { record.block(); },
                                             platform::TextStream::kNoLimit);
  for (;;) {
    announce();
    if (!pass.out_of_memory && next < announced) {
      try {
        kestravo::read_log_entry_at(log, noted[next], entry);
      } catch (const platform::OutOfMemory&) {
        pass.out_of_memory = true;
        continue;
      }
      ++pass.parsed;
      ++next;
      record.parsed(entry);
    } else if (!log.net_log_file->watch_next()) {
      break;
    }
  }
  announce();
  pass.reached_limit = log.net_log_file->reached_watch_limit();
  return pass;
}

kestravo::LogPass the_pass(kestravo::LogState& log, kestravo::net_struct& entry,
                           const StepRecorder& record) {
  return kestravo::index_and_parse(
      log, entry, [&record] { record.found(); },
      [&record](const kestravo::net_struct& e) { record.parsed(e); }, [&record] { record.block(); });
}

// The steps a pass took over the log, and the starts it indexed.
template <class Pass>
PassSteps steps_of(const Pass& pass, std::unique_ptr<platform::TextStream> stream) {
  kestravo::LogState log;
  log.net_log_file = std::move(stream);
  PassSteps out;
  kestravo::net_struct entry{};
  out.pass = pass(log, entry, StepRecorder{log, out});
  for (int k = 0; k <= log.num_recs; ++k) out.starts.push_back(kestravo::seek_entry(log, k));
  return out;
}

// The pass runs its parses one after another while no new start is noted,
// and announces the starts a parse's reads noted before the next parse: the
// same steps as one at a time, also when the scratch blocks run out.
TEST_P(OnePass, TakesTheStepsOfOneStepAtATime) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG", GetParam().bytes);
  for (const bool from_file : {true, false}) {
    for (const int takes : {-1, 0, 3, 40}) {
      SCOPED_TRACE((from_file ? "from a file, scratch blocks: " : "from memory, scratch blocks: ") +
                   std::to_string(takes));
      platform::limit_block_takes(takes);
      const PassSteps want = steps_of(one_step_at_a_time, open_case(from_file, GetParam()));
      platform::limit_block_takes(takes);
      const PassSteps got = steps_of(the_pass, open_case(from_file, GetParam()));
      platform::limit_block_takes(-1);
      EXPECT_EQ(got.pass.parsed, want.pass.parsed);
      EXPECT_EQ(got.pass.out_of_memory, want.pass.out_of_memory);
      EXPECT_EQ(got.pass.reached_limit, want.pass.reached_limit);
      EXPECT_EQ(got.starts, want.starts);
      ASSERT_EQ(got.steps.size(), want.steps.size());
      for (std::size_t i = 0; i < want.steps.size(); ++i)
        ASSERT_EQ(got.steps[i], want.steps[i]) << "step " << i;
    }
  }
}

// Whether the newlines lie closer together everywhere than a sixteenth of
// the log, and no Ctrl-Z ends it early: then every range has a line start to
// begin with.
bool lines_everywhere(const std::string& bytes) {
  if (bytes.find('\x1A') != std::string::npos) return false;
  std::size_t last = 0;
  std::size_t widest = 0;
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    widest = std::max(widest, at - last);
    last = at;
  }
  widest = std::max(widest, bytes.size() - last);
  return widest * 16 < bytes.size();
}

// A plan of these many ranges and threads for any log.
kestravo::RangePolicy fixed_plan(unsigned ranges, unsigned threads) {
  return [=](std::int64_t, int) { return kestravo::RangePlan{ranges, threads}; };
}

// The same pass over ranges read at once, the log split into 2 to 32 of them
// wherever its sizes put the bounds, from a file and from memory.
class RangedPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(RangedPass, IndexesParsesAndSumsAsOneReadInOneThread) {
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG", GetParam().bytes);
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "from a file" : "from memory");
    auto open = [&] {
      kestravo::LogState log;
      log.net_log_file = open_case(from_file, GetParam());
      return log;
    };
    kestravo::LogState want_log = open();
    kestravo::net_struct want_last{};
    kestravo::total_struct want_totals{};
    int want_found = 0;
    std::unique_ptr<kestravo::total_struct> want_without_last;
    const kestravo::LogPass want = kestravo::do_totals(
        want_log, want_last, want_totals, [&want_found] { ++want_found; }, {}, {},
        &want_without_last);
    const std::vector<std::int64_t> want_starts =
        testing_support::every_entry_start(*open().net_log_file);
    testing_support::expect_index_holds(want_log, want_starts);
    // Ranges as many as threads, and more ranges than threads, taken in turn.
    for (const auto& [ranges, threads] :
         {std::pair{2u, 2u}, {3u, 3u}, {5u, 5u}, {8u, 8u}, {32u, 8u}}) {
      SCOPED_TRACE(std::to_string(ranges) + " ranges at most, " + std::to_string(threads) +
                   " threads");
      kestravo::LogState log = open();
      kestravo::net_struct last{};
      kestravo::total_struct totals{};
      int found = 0;
      const std::optional<kestravo::LogPass> got = kestravo::index_and_total_in_ranges(
          log, last, totals, [&found] { ++found; }, {}, {.policy = fixed_plan(ranges, threads)});
      if (!got.has_value()) {
        // Left to one thread: only a log whose lines are too few to start
        // a second range.
        EXPECT_FALSE(lines_everywhere(GetParam().bytes));
        EXPECT_TRUE(log.file_pos.empty());
        continue;
      }
      testing_support::expect_index_holds(log, want_starts);
      EXPECT_EQ(found, want_found);
      EXPECT_EQ(got->parsed, want.parsed);
      EXPECT_EQ(got->out_of_memory, want.out_of_memory);
      EXPECT_EQ(describe(totals), describe(want_totals));
      if (want.parsed > 0) {
        EXPECT_EQ(describe(last), describe(want_last));
      }
      // The last entry held out of the totals, when it is the entry the
      // one read keeps the sums without.
      kestravo::LogState held_log = open();
      kestravo::total_struct without_held{};
      std::unique_ptr<kestravo::net_struct> held;
      ASSERT_TRUE(kestravo::index_and_total_in_ranges(
          held_log, last, without_held, {}, {}, {.policy = fixed_plan(ranges, threads)}, &held));
      ASSERT_EQ(held != nullptr, want_without_last != nullptr);
      if (held) {
        EXPECT_EQ(describe(*held), describe(want_last));
        EXPECT_EQ(describe(without_held), describe(*want_without_last));
      } else {
        EXPECT_EQ(describe(without_held), describe(want_totals));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, RangedPass, ::testing::ValuesIn(cases()),
                         case_name);

// Ranges read slowly, two at a time, so that the join fills the totals'
// tables while later ranges are still read: those keep only what can still
// reach the totals, and the totals are those of one read in one thread.
TEST(RangedPass, RangesSettledByTheJoinSumAsOneReadInOneThread) {
  for (const PassCase& c : cases()) {
    if (c.name != "few_nodes_then_thousands" && c.name != "thousands_of_nodes_and_subtypes")
      continue;
    SCOPED_TRACE(c.name);
    testing_support::ScratchDir dir;
    dir.write("NETDAT0.LOG", c.bytes);
    kestravo::LogState want_log;
    want_log.net_log_file = open_case(true, c);
    kestravo::net_struct want_last{};
    kestravo::total_struct want{};
    kestravo::do_totals(want_log, want_last, want, {});
    kestravo::LogState log;
    log.net_log_file = open_case(true, c);
    kestravo::net_struct last{};
    kestravo::total_struct totals{};
    // Read from the file, so that each range's block is slow.
    const auto slowly = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };
    ASSERT_TRUE(kestravo::index_and_total_in_ranges(
        log, last, totals, {}, {}, {.policy = fixed_plan(8, 2), .range_block = slowly}));
    EXPECT_EQ(describe(totals), describe(want));
  }
}

// A first range read slowly holds up the ranges after it: while it is read,
// the other threads take the ranges up to those held at once and no
// further, and the index, totals and entry are still those of one read in
// one thread.
TEST(RangedPass, ASlowFirstRangeHoldsUpTheRangesPastThoseHeldAtOnce) {
  const std::vector<PassCase> all = cases();
  const auto c = std::find_if(all.begin(), all.end(), [](const PassCase& each) {
    return each.name == "thousands_of_nodes_and_subtypes";
  });
  ASSERT_NE(c, all.end());
  constexpr unsigned kThreads = 3;
  const std::size_t held = kestravo::ranges_held_at_once(kThreads);
  kestravo::LogState want_log;
  want_log.net_log_file = open_case(false, *c);
  kestravo::net_struct want_last{};
  kestravo::total_struct want{};
  const kestravo::LogPass want_pass = kestravo::do_totals(want_log, want_last, want, {});

  // The ranges taken before the first range is read to its end count, also
  // those taken before its first entry: the threads may start them first.
  std::atomic<bool> first_released{false};      // the first range's thread goes on
  std::atomic<std::size_t> last_taken{0};       // the last range taken
  std::atomic<std::size_t> taken_meanwhile{0};  // the last taken while the first was held
  const auto note_taken = [&](std::size_t range) {
    for (std::size_t was = last_taken; range > was && !last_taken.compare_exchange_weak(was, range);) {
    }
    if (!first_released)
      for (std::size_t was = taken_meanwhile;
           range > was && !taken_meanwhile.compare_exchange_weak(was, range);) {
      }
    return true;
  };
  std::atomic<bool> waited{false};
  const auto hold_first = [&](std::size_t range, const kestravo::net_struct&) {
    if (range != 0 || waited.exchange(true)) return;
    // Until the other threads have taken what they may (or long enough that
    // they would have), then a while more for any that would take more.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken_meanwhile + 1 < held && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first_released = true;
  };
  kestravo::LogState log;
  log.net_log_file = open_case(false, *c);
  kestravo::net_struct last{};
  kestravo::total_struct totals{};
  const std::optional<kestravo::LogPass> got = kestravo::index_and_total_in_ranges(
      log, last, totals, {}, {},
      {.policy = fixed_plan(16, kThreads), .range_ready = note_taken, .range_entry = hold_first});
  ASSERT_TRUE(got.has_value());
  ASSERT_TRUE(waited);
  EXPECT_GT(last_taken.load(), held) << "too few ranges to hold any up";
  EXPECT_EQ(taken_meanwhile.load(), held - 1);
  testing_support::expect_index_holds(log, testing_support::every_entry_start(*open_case(false, *c)));
  EXPECT_EQ(got->parsed, want_pass.parsed);
  EXPECT_EQ(describe(totals), describe(want));
  EXPECT_EQ(describe(last), describe(want_last));
}

// A plan left to one thread leaves the log untouched, whatever the log.
TEST(RangedPass, LeavesTheLogToOneThreadWhenThePlanSaysSo) {
  constexpr int kEntries = 4000;  // all within the sample
  std::string many;
  for (int i = 0; i < kEntries; ++i) many += "=01/02/93 12:34:56 T      7 S:   1 R:   2\n";
  for (const kestravo::RangePlan plan : {kestravo::RangePlan{0, 0}, kestravo::RangePlan{8, 1},
                                         kestravo::RangePlan{1, 4}}) {
    SCOPED_TRACE(std::to_string(plan.ranges) + " ranges, " + std::to_string(plan.threads) +
                 " threads");
    kestravo::LogState log;
    log.net_log_file = platform::TextStream::from_bytes(many);
    kestravo::net_struct last{};
    kestravo::total_struct totals{};
    std::int64_t asked_size = -1;
    int asked_sample = -1;
    const kestravo::RangePolicy policy = [&](std::int64_t size, int sampled) {
      asked_size = size;
      asked_sample = sampled;
      return plan;
    };
    EXPECT_FALSE(
        kestravo::index_and_total_in_ranges(log, last, totals, {}, {}, {.policy = policy}).has_value());
    EXPECT_EQ(asked_size, static_cast<std::int64_t>(many.size()));
    EXPECT_EQ(asked_sample, kEntries);
    EXPECT_TRUE(log.file_pos.empty());
    EXPECT_EQ(log.net_log_file->tell(), 0);
  }
}

// Start-up's policy: a big log of many entries in ranges, a small or sparse
// one in one thread.
TEST(RangePolicy, SplitsOnlyBigLogsOfEntriesAndBoundsTheThreads) {
  constexpr std::int64_t MiB = 1 << 20;
  struct Case {
    const char* name;
    std::int64_t size;
    int sampled;
    unsigned processors;
    kestravo::RangePlan want;
  } cases[] = {
      {"below 16 MiB", 16 * MiB - 1, 100, 8, {0, 0}},
      {"no entry in the sample", 1024 * MiB, 0, 8, {0, 0}},
      {"one processor", 1024 * MiB, 100, 1, {0, 0}},
      {"16 MiB, eight ranges of 2 MiB", 16 * MiB, 100, 8, {8, 8}},
      {"a range per 2 MiB up to eight a thread", 100 * MiB, 100, 8, {50, 8}},
      {"eight a thread before a range per 2 MiB", 100 * MiB, 100, 4, {32, 4}},
      {"many entries, many processors: 16 threads", 1024 * MiB, 16, 64, {128, 16}},
      {"few entries: 4 threads", 1024 * MiB, 15, 64, {32, 4}},
      {"few entries, two processors", 1024 * MiB, 1, 2, {16, 2}},
      {"dense, the processors bound it", 1024 * MiB, 5000, 9, {72, 9}},
      {"a huge log", std::int64_t{1} << 40, 100, 16, {128, 16}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kestravo::plan_ranges(c.size, c.sampled, c.processors), c.want) << c.name;
}

// Two ranges a thread may be held: one read, one waiting to be joined.
TEST(RangePolicy, HoldsTwoRangesAThread) {
  const std::pair<unsigned, std::size_t> cases[] = {{2, 4}, {4, 8}, {6, 12}, {16, 32}};
  for (const auto& [threads, held] : cases)
    EXPECT_EQ(kestravo::ranges_held_at_once(threads), held) << threads << " threads";
}

// With no scratch block for any parse, ranges sum nothing, as one read would;
// every entry is still indexed.
TEST(RangedPass, WithNoScratchBlockIndexesEveryEntryAndSumsNone) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "=01/02/93 12:34:56 T      7 S:   1 R:   2\n";
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::from_bytes(bytes);
  kestravo::net_struct entry{};
  kestravo::total_struct totals{};
  platform::limit_block_takes(0);
  const std::optional<kestravo::LogPass> pass = kestravo::index_and_total_in_ranges(
      log, entry, totals, {}, {}, {.policy = fixed_plan(16, 4)});
  platform::limit_block_takes(-1);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(log.num_recs, 2999);
  EXPECT_EQ(pass->parsed, 0);
  EXPECT_TRUE(pass->out_of_memory);
  EXPECT_EQ(totals.sent, 0);
}

// A parse that finds no scratch block stops the summing there; the rest of
// the log is still indexed.
TEST(OnePassShortOfMemory, IndexesEveryEntryAndSaysWhereTheSummingStopped) {
  std::string log_bytes;
  for (int i = 0; i < 5; ++i) log_bytes += "=01/02/93 12:34:56 T      7 S:   1 R:   2\n";
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::from_bytes(log_bytes);
  kestravo::net_struct entry{};
  kestravo::total_struct totals{};
  int found = 0;
  platform::limit_block_takes(2);
  const kestravo::LogPass pass = kestravo::do_totals(log, entry, totals, [&found] { ++found; });
  platform::limit_block_takes(-1);
  EXPECT_EQ(found, 5);
  EXPECT_EQ(log.num_recs, 4);
  EXPECT_EQ(pass.parsed, 2);
  EXPECT_TRUE(pass.out_of_memory);
  EXPECT_EQ(totals.sent, 2);
}

}  // namespace
