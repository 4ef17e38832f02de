// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "system/program_exit.h"
#include "system/signals.h"
#include "files/text_stream.h"
#include "support/scratch_dir.h"
#include "support/signal_timer.h"

namespace {

using platform::TextStream;

// Every line read with reads of at most n characters, until the end.
std::vector<std::string> read_all(TextStream& s, std::size_t n) {
  std::vector<std::string> lines;
  std::vector<char> buf(n + 1);
  while (s.read_line(buf.data(), n) > 0) lines.emplace_back(buf.data());
  return lines;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::size_t max_chars;
  std::vector<std::string> lines;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class TextReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextReadTest, ReadsLinesAsDosTextMode) {
  const ReadCase& c = GetParam();
  auto memory = TextStream::from_bytes(c.bytes);
  EXPECT_EQ(read_all(*memory, c.max_chars), c.lines);
  EXPECT_TRUE(memory->eof());

  testing_support::ScratchDir dir;
  dir.write("f.txt", c.bytes);
  auto file = TextStream::open("f.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(read_all(*file, c.max_chars), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextReadTest,
    ::testing::Values(
        ReadCase{"lf", "ab\ncd\n", 80, {"ab\n", "cd\n"}},
        ReadCase{"crlf", "ab\r\ncd\r\n", 80, {"ab\n", "cd\n"}},
        ReadCase{"lone_cr_dropped", "a\rb\n", 80, {"ab\n"}},
        ReadCase{"no_final_newline", "ab\ncd", 80, {"ab\n", "cd"}},
        ReadCase{"long_line_in_pieces", "abcdefg\n", 3, {"abc", "def", "g\n"}},
        ReadCase{"cr_not_counted", "a\r\r\rbc\n", 2, {"ab", "c\n"}},
        ReadCase{"ctrl_z_ends", "ab\n\x1a" "cd\n", 80, {"ab\n"}},
        ReadCase{"ctrl_z_mid_line", "ab\x1a" "cd\n", 80, {"ab"}},
        ReadCase{"empty", "", 80, {}},
        ReadCase{"one_char_reads", "a\r\nb", 1, {"a", "\n", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain characters are taken in place only when all of them are in the block
// and none ends or shortens a read; else nothing is taken.
TEST(TextStream, TakesPlainCharactersInPlaceOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t skipped;  // characters read first: at least one, which reads the first block
    std::size_t count;
    bool taken;
  } cases[] = {
      {"plain", "-abcdef\n", 1, 6, true},
      {"up_to_a_newline", "-abc\ndef", 1, 4, false},
      {"a_carriage_return_within", "-ab\rcd", 1, 3, false},
      {"a_ctrl_z_within", "-ab\x1A" "cd", 1, 3, false},
      {"past_the_end", "-abc", 1, 4, false},
      {"after_a_line", "ab\ncdef", 3, 4, true},
      {"across_a_block", std::string(65530, 'x') + std::string(20, 'y'), 65530, 10, false},
  };
  for (const Case& c : cases) {
    auto s = TextStream::from_bytes(c.bytes);
    char buf[2];
    for (std::size_t i = 0; i < c.skipped; ++i) s->read_line(buf, 1);
    testing_support::ScratchDir dir;
    dir.write("t.txt", c.bytes);
    auto file = TextStream::open("t.txt");
    for (std::size_t i = 0; i < c.skipped; ++i) file->read_line(buf, 1);
    for (TextStream* stream : {s.get(), file.get()}) {
      const std::int64_t before = stream->tell();
      const char* run = stream->take_plain(c.count);
      const bool memory = stream == s.get();
      // A stream over memory holds all its bytes in one block.
      const bool want = c.taken || (memory && std::string(c.name) == "across_a_block");
      EXPECT_EQ(run != nullptr, want) << c.name << (memory ? " from memory" : " from a file");
      if (run != nullptr) {
        EXPECT_EQ(std::string(run, c.count), c.bytes.substr(c.skipped, c.count)) << c.name;
        EXPECT_EQ(stream->tell(), before + static_cast<std::int64_t>(c.count)) << c.name;
      } else {
        EXPECT_EQ(stream->tell(), before) << c.name;
      }
    }
  }
}

// A line is taken in place when read_line would end it at a newline (or a
// carriage return and a newline) within the block, with room behind it;
// the stream then stands where read_line would leave it.
TEST(TextStream, TakesALineInPlaceWhereItEndsInTheBlock) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t max_chars;
    std::size_t room;  // bytes asked for from the line end on
    const char* text;  // nullptr: not taken
  } cases[] = {
      {"newline", "-abc\ndef", 80, 4, "abc"},
      {"return_and_newline", "-abc\r\ndef", 80, 4, "abc"},
      {"empty_line", "-\nx", 80, 4, ""},
      {"one_short_of_the_most", "-abc\nx", 4, 4, "abc"},
      {"as_long_as_the_most", "-abcd\nx", 4, 4, nullptr},
      {"a_lone_return", "-ab\rcd\n", 80, 4, nullptr},
      {"a_return_at_the_end", "-ab\r", 80, 4, nullptr},
      {"a_ctrl_z", "-ab\x1A" "cd\n", 80, 4, nullptr},
      {"no_line_end", "-abc", 80, 4, nullptr},
      // The block's buffer holds blanks past its end: 64 bytes are there
      // behind any line end, more may not be.
      {"room_in_the_padding", "-abc\n" + std::string(58, 'x'), 80, 64, "abc"},
      {"too_little_room_behind", "-abc\n" + std::string(58, 'x'), 80, 200, nullptr},
  };
  for (const Case& c : cases) {
    auto taken = TextStream::from_bytes(c.bytes);
    auto read = TextStream::from_bytes(c.bytes);
    char buf[82];
    taken->read_line(buf, 1);
    read->read_line(buf, 1);
    std::size_t length = 99;
    const char* text = taken->take_line(c.max_chars, c.room, length);
    EXPECT_EQ(text != nullptr, c.text != nullptr) << c.name;
    if (text == nullptr) {
      EXPECT_EQ(taken->tell(), 1) << c.name;
      continue;
    }
    EXPECT_EQ(std::string(text, length), c.text) << c.name;
    const std::size_t got = read->read_line(buf, c.max_chars);
    EXPECT_EQ(std::string(buf, got), std::string(c.text) + "\n") << c.name;
    EXPECT_EQ(taken->tell(), read->tell()) << c.name;
    EXPECT_EQ(taken->read_char(), read->read_char()) << c.name;
  }
}

TEST(TextStream, EndOfFileIsSetOnlyByTheReadThatMeetsIt) {
  auto s = TextStream::from_bytes("ab\n");
  char buf[81] = "unchanged";
  EXPECT_EQ(s->read_line(buf, 80), 3u);
  EXPECT_FALSE(s->eof());
  EXPECT_EQ(s->read_line(buf, 80), 0u);
  EXPECT_TRUE(s->eof());
  EXPECT_STREQ(buf, "ab\n");  // a read that finds nothing leaves the buffer alone
}

TEST(TextStream, AFullReadAtTheEndLeavesEndOfFileUnset) {
  auto s = TextStream::from_bytes("abc");
  char buf[4];
  EXPECT_EQ(s->read_line(buf, 3), 3u);
  EXPECT_FALSE(s->eof());
}

TEST(TextStream, PositionsAreFileOffsetsCountingCarriageReturns) {
  auto s = TextStream::from_bytes("ab\r\ncd\r\nef");
  char buf[81];
  s->read_line(buf, 80);
  EXPECT_EQ(s->tell(), 4);
  std::int64_t second = s->tell();
  s->read_line(buf, 80);
  s->read_line(buf, 80);
  EXPECT_TRUE(s->eof());
  EXPECT_TRUE(s->seek(second));
  EXPECT_FALSE(s->eof());
  EXPECT_EQ(s->read_line(buf, 80), 3u);
  EXPECT_STREQ(buf, "cd\n");
}

TEST(TextStream, SeeksAcrossBlocksOfALargeFile) {
  testing_support::ScratchDir dir;
  std::string bytes;
  std::vector<std::int64_t> starts;
  for (int i = 0; i < 30000; ++i) {
    starts.push_back(static_cast<std::int64_t>(bytes.size()));
    bytes += "line " + std::to_string(i) + "\r\n";
  }
  dir.write("big.txt", bytes);
  auto s = TextStream::open("big.txt");
  ASSERT_TRUE(s);
  char buf[81];
  for (int i : {29999, 0, 15000, 14999, 7}) {
    ASSERT_TRUE(s->seek(starts[i]));
    ASSERT_GT(s->read_line(buf, 80), 0u);
    EXPECT_EQ(std::string(buf), "line " + std::to_string(i) + "\n");
    EXPECT_EQ(s->tell(), starts[i] + static_cast<std::int64_t>(std::string(buf).size()) + 1);
  }
  ASSERT_TRUE(s->seek(0));
  EXPECT_EQ(read_all(*s, 80).size(), 30000u);
}

// A stream told to read long blocks reads them from its next block on:
// every read, position and end alike, across the ends of either kind of
// block and where one kind follows the other, from the start and after a
// seek back into the file.
TEST(TextStream, ReadsOnInLongerBlocksAlike) {
  testing_support::ScratchDir dir;
  std::string bytes;
  std::uint32_t x = 77;
  while (bytes.size() < 1200000) {
    x = x * 1103515245u + 12345u;
    const std::size_t length = (x >> 16) % 200;
    bytes += (x >> 8) % 5 == 0 ? '=' : 'a';
    bytes += std::string(length, static_cast<char>('b' + length % 20));
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
    bytes += ends[(x >> 4) % 4];
  }
  dir.write("long.txt", bytes);
  auto fixed = TextStream::open("long.txt");
  auto growing = TextStream::open("long.txt");
  ASSERT_TRUE(fixed && growing);
  for (std::int64_t from : {std::int64_t{0}, std::int64_t{700001}}) {
    SCOPED_TRACE("from " + std::to_string(from));
    ASSERT_TRUE(fixed->seek(from));
    ASSERT_TRUE(growing->seek(from));
    const std::uint64_t fixed_blocks = fixed->blocks_read();
    const std::uint64_t growing_blocks = growing->blocks_read();
    char a[83], b[83];
    for (std::size_t n = 0;; ++n) {
      // Told after some reads, within its first block.
      if (n == 1000) growing->read_long_blocks();
      const std::size_t size = n % 3 == 0 ? 1 : 82;
      const std::size_t got = fixed->read_line(a, size);
      ASSERT_EQ(growing->read_line(b, size), got) << n;
      if (got == 0) break;
      ASSERT_EQ(std::string(b, got), std::string(a, got)) << n;
      ASSERT_EQ(growing->tell(), fixed->tell()) << n;
    }
    EXPECT_TRUE(growing->eof());
    // Fewer, longer reads.
    EXPECT_LT(growing->blocks_read() - growing_blocks, fixed->blocks_read() - fixed_blocks);
  }
}

TEST(TextStream, MissingFileDoesNotOpen) {
  testing_support::ScratchDir dir;
  EXPECT_EQ(TextStream::open("absent.txt"), nullptr);
}

TEST(TextStream, AFailedReadActsAsTheEnd) {
  // A regular file whose every read fails: the memory of this process, read
  // at offset 0, which is never mapped.
  auto s = TextStream::open("/proc/self/mem");
  ASSERT_TRUE(s);
  char buf[81];
  EXPECT_EQ(s->read_line(buf, 80), 0u);
  EXPECT_TRUE(s->failed());
  EXPECT_TRUE(s->eof());
}

TEST(TextStream, CountsTheBlocksItReads) {
  testing_support::ScratchDir dir;
  dir.write("t.txt", std::string(3 * 65536 + 10, 'a'));
  auto s = TextStream::open("t.txt");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->blocks_read(), 0u);
  s->read_char();
  EXPECT_EQ(s->blocks_read(), 1u);
  EXPECT_EQ(s->skip_to_line_starting('=', 81), -1);
  EXPECT_EQ(s->blocks_read(), 4u);
}

TEST(TextStream, AFailedReadEndsALineStartSearch) {
  // A regular file whose every read fails: this process's memory at offset 0.
  auto s = TextStream::open("/proc/self/mem");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->skip_to_line_starting('=', 81), -1);
  EXPECT_TRUE(s->failed());
  EXPECT_TRUE(s->eof());
}

// A termination signal that arrives while an endless file is read ends the
// read at its next block the way the program ends on a signal, by throwing
// ProgramExit{128 + n}. The file is a sparse terabyte of zeros, endless for
// the time a test runs (a device such as /dev/zero is no regular file, and
// does not open). Each case runs in a child process (the flag, once noted,
// stays for the process); an alarm kills a child whose read never looks at
// the flag.
struct EndlessRead {
  const char* name;
  std::function<void(TextStream&)> read;
};

void PrintTo(const EndlessRead& c, std::ostream* os) { *os << c.name; }

class SignalDuringARead : public ::testing::TestWithParam<EndlessRead> {};

void read_until_signalled(const EndlessRead& c, int sig) {
  platform::install_signal_handlers(false);
  ::alarm(10);
  auto s = TextStream::open("endless.log");
  if (!s) ::_exit(3);
  try {
    // The signal comes 50 ms into the reads.
    testing_support::signal_in_ms(sig, 50);
    for (;;) c.read(*s);
  } catch (const platform::ProgramExit& e) {
    ::_exit(e.status);
  }
}

TEST_P(SignalDuringARead, EndsTheProgramAtTheNextBlock) {
  testing_support::ScratchDir dir;
  dir.write("endless.log", "");
  ASSERT_EQ(::truncate("endless.log", std::int64_t{1} << 40), 0);
  EXPECT_EXIT(read_until_signalled(GetParam(), SIGINT), ::testing::ExitedWithCode(130), "");
  EXPECT_EXIT(read_until_signalled(GetParam(), SIGTERM), ::testing::ExitedWithCode(143), "");
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SignalDuringARead,
    ::testing::Values(EndlessRead{"skip_line", [](TextStream& s) { s.skip_line(81); }},
                      EndlessRead{"read_line",
                                  [](TextStream& s) {
                                    char buf[83];
                                    s.read_line(buf, 82);
                                  }},
                      EndlessRead{"read_char", [](TextStream& s) { s.read_char(); }},
                      EndlessRead{"line_start_search",
                                  [](TextStream& s) { s.skip_to_line_starting('=', 81); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryPrefix, ReadsUpToTheSizeAndReportsMissingFiles) {
  testing_support::ScratchDir dir;
  dir.write("short.dat", "abc");
  char buf[8] = {};
  EXPECT_EQ(platform::read_binary_prefix("short.dat", buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(platform::read_binary_prefix("absent.dat", buf, sizeof buf), -1);
}

}  // namespace
