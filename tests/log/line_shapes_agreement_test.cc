// SPDX-License-Identifier: MIT
// Whole entries read with the shorter ways of the usual line shapes against
// the same entries read with each rule's general way alone: every field of
// every entry the same, on the host's lines as the read meets them (in the
// block, across block ends, with either line end, at the end of the file)
// and on variations of them, on the demo logs and on the fuzz corpora.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_stream.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "support/same_record.h"
#include "support/scratch_dir.h"

namespace {

// The lines the host writes in each section, {n}, {b} and {c} standing for
// numbers.
const std::vector<std::string> kConnectionLines = {
    "Connected to 'Node {n} BBS', {b}", "Connected to '{n}', at {b}", "Used ZMODEM-{b}",
    "Used YMODEM {b}", "Call Tried {n} times", "Tried {n}", "Connection Failure after {b} seconds",
    "({c}) Sending aborted", "({c}) Receiving aborted", "({c}) Sending and Receiving failed",
    "Sending failed", "Dialing {n}"};
const std::vector<std::string> kStatisticsLines = {
    " Compression: {c}%", " Total: {n} msgs, {b}k", " Local: {n} msgs, {b}k",
    " Dead: {n} msgs, {b}k", " @{n}: {c} msgs, {b}k", " Received file NET{c}.ZIP", " Speed: {b} cps"};
const std::vector<std::string> kMessageLines = {
    "+NET{c}.ZIP {b}", "1Unknown subtype of {c} from @{n}", "2Cannot execute NETWRK{c}",
    "3Bad program NETWRK{c}", "4Unknown main type {c}", "5Net edit message from @{n}",
    "6Old network update {c}", "7Node @{n} not allowed on sub {c}", "8Out of memory for type {c}/{b}",
    "9Duplicate post (subtype {c})", "SSub request SUB{c}, from @{n}, Tried to subscribe",
    "SSub request SUB{c}, from @{n}, Successfully subscribed", "MMail from @{n} to #{c}",
    "RReturn receipt {b}"};

class EntryMaker {
 public:
  explicit EntryMaker(unsigned seed) : random_(seed) {}

  // An entry of the host's lines; with `vary`, some of its lines changed
  // at a place or two.
  std::string entry(bool vary) {
    std::string out = header();
    const auto lines = [&](const std::vector<std::string>& shapes, char kind, int most) {
      for (int i = number(most); i > 0; --i) out += line(kind, pick(shapes), vary);
    };
    lines(kConnectionLines, '-', 3);
    if (number(8) == 0) out += end();
    lines(kStatisticsLines, '!', 6);
    if (number(8) == 0) out += end();
    for (int i = number(5); i > 0; --i) {
      std::string text = pick(kMessageLines);
      const char kind = text[0];
      out += line(kind, text.substr(1), vary);
    }
    return out;
  }

 private:
  int number(int most) { return std::uniform_int_distribution<int>(0, most)(random_); }
  const std::string& pick(const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(number(static_cast<int>(from.size()) - 1))];
  }
  std::string end() { return number(3) == 0 ? "\n" : "\r\n"; }
  std::string header() {
    char h[120];
    std::snprintf(h, sizeof h, "=%02d/%02d/93 %02d:%02d:%02d %c %6d S:%c%4d R: %5d%22s%s",
                  number(12), number(28), number(23), number(59), number(59), "tTfF"[number(3)],
                  number(70000), number(9) == 0 ? 'T' : ' ', number(9999), number(9999), "",
                  number(4) == 0 ? "HarborNet" : "TideNet");
    return h + end();
  }
  std::string filled(const std::string& shape) {
    std::string out;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      if (shape[i] == '{' && i + 2 < shape.size() && shape[i + 2] == '}') {
        const char what = shape[i + 1];
        out += std::to_string(what == 'n' ? 1 + number(65534) : what == 'b' ? number(99999) : number(99));
        i += 2;
      } else {
        out += shape[i];
      }
    }
    return out;
  }
  std::string line(char kind, const std::string& shape, bool vary) {
    std::string text = filled(shape);
    if (vary && number(2) == 0) {
      static const std::string kChars = std::string("0 9,:@%'()km-TCSRU\r\x80") + '\0';
      for (int changes = 1 + number(2); changes > 0; --changes) {
        const auto at = static_cast<std::size_t>(number(static_cast<int>(text.size())));
        const char c = kChars[static_cast<std::size_t>(number(static_cast<int>(kChars.size()) - 1))];
        switch (number(3)) {
          case 0: text.insert(at, 1, c); break;
          case 1: if (at < text.size()) text[at] = c; break;
          case 2: if (at < text.size()) text.erase(at, 1); break;
          default: text += std::string(static_cast<std::size_t>(40 + number(60)), 'x');
        }
      }
    }
    return kind + text + end();
  }

  std::mt19937 random_;
};

// Every entry of the log read both ways, from memory or (its reads in
// blocks) from a file.
void expect_both_ways_alike(const std::string& bytes, const std::string& name, bool from_file = false) {
  kestravo::LogState log;
  std::optional<testing_support::ScratchDir> dir;
  if (from_file) {
    dir.emplace();
    dir->write("NETDAT0.LOG", bytes);
    log.net_log_file = platform::TextStream::open("NETDAT0.LOG");
  } else {
    log.net_log_file = platform::TextStream::from_bytes(bytes);
  }
  ASSERT_TRUE(log.net_log_file);
  kestravo::get_file_positions(log, {});
  static kestravo::net_struct shorter;
  static kestravo::net_struct general;
  for (int i = 0; i <= log.num_recs; ++i) {
    kestravo::read_log_entry(log, i, shorter);
    kestravo::read_log_entry_by_general_ways(log, i, general);
    ASSERT_TRUE(testing_support::same_record(shorter, general)) << name << ", entry " << i;
  }
}

TEST(LineShapes, TakeTheGeneralWaysResultOnTheHostsLinesAndTheirVariations) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    EntryMaker maker(seed);
    std::string log;
    for (int i = 0; i < 3000; ++i) log += maker.entry(seed > 2);
    expect_both_ways_alike(log, "seed " + std::to_string(seed));
    expect_both_ways_alike(log, "seed " + std::to_string(seed) + ", from a file", true);
    // The last entry cut short at every few bytes of its end.
    for (std::size_t cut = 1; cut < 120 && cut < log.size(); cut += 7)
      expect_both_ways_alike(log.substr(0, log.size() - cut), "cut " + std::to_string(cut));
  }
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(LineShapes, TakeTheGeneralWaysResultOnTheDemoLogsAndTheFuzzCorpora) {
  const std::filesystem::path source = KESTRAVO_SOURCE_DIR;
  std::vector<std::filesystem::path> files;
  for (int n = 0; n < 3; ++n) files.push_back(source / "demo/logs" / ("NETDAT" + std::to_string(n) + ".LOG"));
  for (const char* dir : {"fuzz/corpus/log_entries", "fuzz/regressions/log_entries"})
    if (std::filesystem::is_directory(source / dir))
      for (const auto& f : std::filesystem::directory_iterator(source / dir)) files.push_back(f.path());
  ASSERT_GT(files.size(), 3u);
  for (const auto& f : files) expect_both_ways_alike(file_bytes(f), f.string());
}

}  // namespace
