// SPDX-License-Identifier: MIT
// The header read that takes a plain header where it stands against the
// read of every field on its own: the same record, the stream left at the
// same place, and the same character read next, for the host's headers,
// for every place of them changed or given a character more, for lines
// that end early or late, for every length of network text, at the end of
// the file and across the end of a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/text_stream.h"
#include "log/entry_reader.h"
#include "log/header_reader.h"
#include "log/net_struct.h"
#include "support/line_variations.h"
#include "support/same_record.h"
#include "support/scratch_dir.h"
#include "system/scratch_block.h"

namespace {

using kestravo::net_struct;
using testing_support::quoted;

// The headers the host writes: numbers right and left in their fields, the
// amounts marked with 'T', the line ended with CR LF or LF alone.
const std::vector<std::string> kHeaders = {
    "=01/01/93 00:00:00 t   8806 S: 9325 R:  1033                      TideNet\r\n",
    "=11/05/96 02:10:05 T 1      S:   45k R:  212k  14400 bps          HarborNet\r\n",
    "=11/03/96 02:10:09 f 65535  S:T     k R:  188k  14400 bps          HarborNet\n",
    "=11/03/96 07:12:44 F 6502   S:    5k R:T        14400 bps          QuillNet\r\n",
    "=12/31/99 23:59:59 T 999999 S: 9999 R:     0                      ABCDEFGHIJKLMNOPQRST\r\n",
};

// What a stream of the log holds after the header in most of the cases: the
// rest of its entry and the next one.
const std::string kAfter = "-Used ZMODEM\r\n!Compression: 9%\r\n=02/02/93 01:01:07 f  28362\r\n";

// The characters that change how a header reads.
const std::string kChars = std::string("059 -+T") + '\0' + "\r\n\x1a" + "x";

struct HeaderRead {
  net_struct record;
  std::int64_t at;  // where the stream stands after the header
  int next;         // the next character read
};

enum class Way { kAsTheParseReads, kFieldByField };

using Opener = std::function<std::unique_ptr<platform::TextStream>()>;

// The header that starts at byte `start` of a stream newly opened, read
// one way into a record cleared as a parse clears it over garbage. The
// stream reads a character at its start first, as the read of the entries
// before would, so that the header is read from the block it lies in.
void read_header_at(const Opener& open, std::int64_t start, Way way, HeaderRead& out) {
  const std::unique_ptr<platform::TextStream> stream = open();
  ASSERT_TRUE(stream);
  stream->read_char();
  stream->seek(start);
  kestravo::EntryReader reader(*stream);
  char scratch[platform::kScratchSize];
  std::memset(scratch, 'S', sizeof scratch);
  std::memset(&out.record, 0xA5, sizeof out.record);
  kestravo::blank_section_fields(out.record);
  if (way == Way::kAsTheParseReads)
    kestravo::read_header(reader, scratch, out.record);
  else
    kestravo::read_header_field_by_field(reader, scratch, out.record);
  out.at = stream->tell();
  out.next = reader.read_kind();
}

::testing::AssertionResult read_alike(const Opener& open, std::int64_t start) {
  static HeaderRead parse;
  static HeaderRead general;
  read_header_at(open, start, Way::kAsTheParseReads, parse);
  read_header_at(open, start, Way::kFieldByField, general);
  if (::testing::AssertionResult same = testing_support::same_record(parse.record, general.record); !same)
    return same;
  if (parse.at != general.at)
    return ::testing::AssertionFailure() << "stands at " << parse.at << " vs " << general.at;
  if (parse.next != general.next)
    return ::testing::AssertionFailure() << "next character " << parse.next << " vs " << general.next;
  return ::testing::AssertionSuccess();
}

// The header and what follows it as a log in memory, a line before them.
::testing::AssertionResult alike(const std::string& header, const std::string& after = kAfter) {
  const std::string before = "!Speed: 1600 cps\r\n";
  const std::string bytes = before + header + after;
  ::testing::AssertionResult result =
      read_alike([&bytes] { return platform::TextStream::from_bytes(bytes); },
                 static_cast<std::int64_t>(before.size()));
  if (!result) result << "\n  header " << quoted(header) << ", then " << quoted(after.substr(0, 20));
  return result;
}

TEST(HeaderRead, TakesTheFieldByFieldResultOnTheHostsHeaders) {
  for (const std::string& h : kHeaders) ASSERT_TRUE(alike(h));
}

// Every place of the line, its line end included, replaced by each of the
// characters, and each gap given one.
TEST(HeaderRead, TakesTheFieldByFieldResultWithAnyPlaceChanged) {
  for (const std::string& h : kHeaders)
    for (std::size_t at = 0; at <= h.size(); ++at)
      for (char c : kChars) {
        if (at < h.size()) {
          std::string changed = h;
          changed[at] = c;
          ASSERT_TRUE(alike(changed)) << "place " << at;
        }
        std::string longer = h;
        longer.insert(at, 1, c);
        ASSERT_TRUE(alike(longer)) << "gap " << at;
      }
}

// Every field of blanks, digits and a letter: the node's digits at either
// end of its field, in the middle, in two runs; the amounts likewise.
TEST(HeaderRead, TakesTheFieldByFieldResultOnEveryNumberFieldOfBlanksAndDigits) {
  const std::string chars = " 19x";
  // Each field of `width` of those characters, until one fails.
  const auto every_field = [&chars](std::size_t width, const auto& check) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < width; ++i) count *= chars.size();
    for (std::size_t n = 0; n < count && !::testing::Test::HasFatalFailure(); ++n) {
      std::string field;
      for (std::size_t i = 0, rest = n; i < width; ++i, rest /= chars.size()) field += chars[rest % chars.size()];
      check(field);
    }
  };
  for (const std::string& h : {kHeaders[0], kHeaders[1]}) {
    every_field(6, [&h](const std::string& node) { ASSERT_TRUE(alike(h.substr(0, 21) + node + h.substr(27))); });
    every_field(4, [&h](const std::string& amount) {
      ASSERT_TRUE(alike(h.substr(0, 31) + amount + h.substr(35)));
      ASSERT_TRUE(alike(h.substr(0, 40) + amount + h.substr(44)));
    });
  }
}

// Lines that end before a field, within one, at the network text's place,
// and past its field (whose rest the next read takes as a line).
TEST(HeaderRead, TakesTheFieldByFieldResultOnLinesEndingAnywhere) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const std::string& h : kHeaders) {
    const std::string line = h.substr(0, 66) + letters;
    for (std::size_t end : {1, 9, 19, 27, 30, 31, 35, 39, 40, 44, 65, 66, 67, 86, 87, 88, 100})
      for (const char* line_end : {"\n", "\r\n", "\r\r\n"})
        ASSERT_TRUE(alike(line.substr(0, end) + line_end)) << "line of " << end;
  }
}

TEST(HeaderRead, TakesTheFieldByFieldResultForEveryLengthOfNetworkText) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const std::string& h : kHeaders)
    for (std::size_t length = 0; length <= 22; ++length)
      for (const char* line_end : {"\n", "\r\n"}) {
        const std::string network = letters.substr(0, length);
        ASSERT_TRUE(alike(h.substr(0, 66) + network + line_end)) << "network of " << length;
        // A zero byte at each place of it.
        for (std::size_t at = 0; at < length; ++at) {
          std::string zeroed = network;
          zeroed[at] = '\0';
          ASSERT_TRUE(alike(h.substr(0, 66) + zeroed + line_end)) << "zero byte at " << at;
        }
      }
}

// The last bytes of the file: the header whole, without its line end, and
// cut short at every length; and followed by a Ctrl-Z.
TEST(HeaderRead, TakesTheFieldByFieldResultAtTheEndOfTheFile) {
  for (const std::string& h : kHeaders)
    for (std::size_t length = 0; length <= h.size(); ++length) {
      ASSERT_TRUE(alike(h.substr(0, length), "")) << "cut at " << length;
      ASSERT_TRUE(alike(h.substr(0, length), "\x1a" + kAfter)) << "Ctrl-Z at " << length;
    }
}

// A header read from a file, starting at each place near the end of the
// stream's first block (the stream reads 64 KiB at a time), so that some
// lie across the end and some end right at it.
TEST(HeaderRead, TakesTheFieldByFieldResultAcrossTheEndOfABlock) {
  constexpr std::int64_t kBlock = 64 * 1024;
  testing_support::ScratchDir dir;
  for (const std::string& h : kHeaders)
    for (std::int64_t back = 1; back <= static_cast<std::int64_t>(h.size()) + 2; ++back) {
      const std::int64_t start = kBlock - back;
      std::string bytes(static_cast<std::size_t>(start), 'x');
      for (std::size_t i = 79; i < bytes.size(); i += 80) bytes[i] = '\n';
      dir.write("NETDAT0.LOG", bytes + h + kAfter);
      ASSERT_TRUE(read_alike([] { return platform::TextStream::open("NETDAT0.LOG"); }, start))
          << quoted(h) << " from " << start;
    }
}

}  // namespace
