// SPDX-License-Identifier: MIT
// The text-mode stream against a plain model of its reads: carriage returns
// dropped, a read stopping after a newline or at its count, a Ctrl-Z ending
// the file, nothing read leaving the buffer unchanged, positions in bytes.
#include "files/text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace {

// The reads as the model makes them, one byte at a time.
class ModelStream {
 public:
  explicit ModelStream(std::string bytes) : bytes_(std::move(bytes)) {}
  // The text read (without a terminator), or nullopt-like "<none>" when the
  // read found nothing.
  std::string read(std::size_t max_chars) {
    std::string out;
    while (out.size() < max_chars) {
      if (pos_ == bytes_.size() || bytes_[pos_] == '\x1A') {
        eof_ = true;
        break;
      }
      char c = bytes_[pos_++];
      if (c == '\r') continue;
      out += c;
      if (c == '\n') break;
    }
    return out.empty() && max_chars > 0 ? "<none>" : out;
  }
  std::size_t tell() const { return pos_; }
  bool eof() const { return eof_; }
  void seek(std::size_t to) {
    pos_ = to;
    eof_ = false;
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

std::string read_from(platform::TextStream& s, std::size_t max_chars) {
  std::vector<char> buf(max_chars + 1, '#');
  std::size_t n = s.read_line(buf.data(), max_chars);
  if (n == 0 && max_chars > 0) {
    EXPECT_EQ(buf[0], '#') << "a read that found nothing changed the buffer";
    return "<none>";
  }
  EXPECT_EQ(buf[n], '\0');
  return std::string(buf.data(), n);
}

// Reads the bytes with a repeating pattern of read sizes (0 stands for a
// read_char, kSkip + n for a skip_line of n) through both, comparing every
// read, position and end flag.
constexpr std::size_t kSkip = 1000;

void expect_like_model(platform::TextStream& s, const std::string& bytes,
                       const std::vector<std::size_t>& sizes) {
  ModelStream m(bytes);
  // Until a few reads after the end, which must find nothing.
  for (std::size_t i = 0, after_end = 0; after_end < 3; ++i) {
    if (m.eof()) ++after_end;
    std::size_t size = sizes[i % sizes.size()];
    SCOPED_TRACE("read " + std::to_string(i) + " of " + std::to_string(size));
    if (size == 0 || size > kSkip) {
      std::string want = m.read(size == 0 ? 1 : size - kSkip);
      int got = size == 0 ? s.read_char() : s.skip_line(size - kSkip);
      EXPECT_EQ(got, want == "<none>" ? -1 : static_cast<unsigned char>(want[0]));
    } else {
      EXPECT_EQ(read_from(s, size), m.read(size));
    }
    EXPECT_EQ(s.tell(), static_cast<std::int64_t>(m.tell()));
    EXPECT_EQ(s.eof(), m.eof());
  }
}

struct StreamCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

// Each case on the vector path and on the plain one (which a processor
// without AVX2 takes).
class TextStreamReads : public ::testing::TestWithParam<std::tuple<StreamCase, bool>> {
 protected:
  void SetUp() override { was_vector_ = platform::use_vector_search(std::get<1>(GetParam())); }
  void TearDown() override { platform::use_vector_search(was_vector_); }
  const std::string& bytes() const { return std::get<0>(GetParam()).bytes; }

 private:
  bool was_vector_ = true;
};

const std::vector<std::vector<std::size_t>> kSizePatterns = {
    {1}, {0}, {81}, {82, 0}, {0, 82}, {8, 1, 8, 1, 1, 1, 6, 4, 4, 5, 4, 22, 21}, {3, 0, 2}, {200},
    {kSkip + 81}, {kSkip + 1, 2, kSkip + 3}};

TEST_P(TextStreamReads, InMemoryMatchTheModel) {
  for (const auto& sizes : kSizePatterns) {
    auto s = platform::TextStream::from_bytes(bytes());
    expect_like_model(*s, bytes(), sizes);
  }
}

TEST_P(TextStreamReads, FromAFileMatchTheModel) {
  testing_support::ScratchDir dir;
  dir.write("t.txt", bytes());
  // Blocks as they are, and long blocks from the first on.
  for (bool long_blocks : {false, true})
    for (const auto& sizes : kSizePatterns) {
      SCOPED_TRACE(long_blocks ? "long blocks" : "blocks");
      auto s = platform::TextStream::open("t.txt");
      ASSERT_NE(s, nullptr);
      if (long_blocks) s->read_long_blocks();
      expect_like_model(*s, bytes(), sizes);
    }
}

// A seek back over the character read last, as a parse makes to the kind
// character that ended the entry before, reads on as the model does,
// whatever that character is and whatever the reads before it: here each
// read of a pattern is followed by a character, a seek back over it and a
// line taken in place where it can be (read otherwise), and once more a
// seek back and a line.
TEST_P(TextStreamReads, ASeekBackOverTheCharacterReadLastReadsOnAlike) {
  for (const auto& sizes : kSizePatterns) {
    auto s = platform::TextStream::from_bytes(bytes());
    ModelStream m(bytes());
    for (std::size_t i = 0; !m.eof(); ++i) {
      const std::size_t size = sizes[i % sizes.size()];
      SCOPED_TRACE("read " + std::to_string(i) + " of " + std::to_string(size));
      if (size != 0 && size < kSkip) {
        ASSERT_EQ(read_from(*s, size), m.read(size));
      }
      const std::string want = m.read(1);
      const int got = s->read_char();
      ASSERT_EQ(got, want == "<none>" ? -1 : static_cast<unsigned char>(want[0]));
      if (got < 0) break;
      // Back over the character, then back over the last byte of the line
      // read after it (a newline, often).
      for (int back = 0; back < 2 && !m.eof(); ++back) {
        ASSERT_TRUE(s->seek(s->tell() - 1));
        m.seek(m.tell() - 1);
        std::size_t length = 0;
        if (const char* line = s->take_line(82, 16, length)) {
          ASSERT_EQ(std::string(line, length) + "\n", m.read(82));
        } else {
          ASSERT_EQ(read_from(*s, 82), m.read(82));
        }
        ASSERT_EQ(s->tell(), static_cast<std::int64_t>(m.tell()));
        ASSERT_EQ(s->eof(), m.eof());
      }
    }
  }
}

std::string long_text(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += (i % 7 == 0) ? "\r\n" : (i % 11 == 0 ? "\r" : "ab\n");
  return s;
}

// Bytes drawn from a small alphabet rich in control bytes (a fixed seed).
std::string control_rich(std::size_t n, const std::string& alphabet) {
  std::string s;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += alphabet[(x >> 16) % alphabet.size()];
  }
  return s;
}

// Lines of each byte value, long enough to stand at every place of a word
// of the block's map, an entry start between them; a Ctrl-Z last, as it
// ends the file.
std::string every_byte_value() {
  std::string s;
  for (int v = 0; v < 256; ++v)
    if (v != 0x1A) s += std::string(67, static_cast<char>(v)) + "\n=" + static_cast<char>(v) + "\r\n";
  return s + std::string(67, '\x1A');
}

// Lines of every length around one, two, three and four pieces of 82
// characters and a kind, each ended three ways, with kinds of the classes
// the passing-over test looks at standing where each piece begins.
std::string lines_around_pieces() {
  std::string s;
  const char kinds[] = {'a', 'b', 'c', '\r', '\n'};
  std::size_t turn = 0;
  for (std::size_t pieces = 0; pieces <= 4; ++pieces)
    for (std::size_t delta = 0; delta < 5; ++delta) {
      const std::size_t length = pieces * 83 + delta - (pieces > 0 ? 2 : 0);
      for (const char* end : {"\n", "\r\n", "\r"})
        for (std::size_t at = 0; at <= pieces; ++at) {
          std::string line(length == 0 ? 1 : length, 'x');
          line[0] = 'a';
          // One piece start of another kind, the others passed over.
          for (std::size_t k = 1; k * 83 < line.size(); ++k) line[k * 83] = 'a';
          if (at * 83 < line.size()) line[at * 83] = kinds[turn++ % 5];
          s += line;
          s += end;
        }
    }
  return s + s;  // twice: past the first 64 KiB block of a file stream
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextStreamReads,
    ::testing::Combine(::testing::Values(StreamCase{"Empty", ""}, StreamCase{"LineFeeds", "ab\ncd\n\nef"},
                      StreamCase{"CrLf", "ab\r\ncd\r\n\r\nef\r\n"},
                      StreamCase{"LoneAndRepeatedCarriageReturns", "\ra\r\rb\r\r\n\r"},
                      StreamCase{"CtrlZEndsTheFile", "ab\n\x1A" "cd\n"},
                      StreamCase{"CtrlZAfterACarriageReturn", "ab\r\x1A\r\n"},
                      StreamCase{"ZeroBytes", std::string("a\0b\n\0\n", 6)},
                      StreamCase{"LongLine", std::string(300, 'x') + "\r\n" + std::string(81, 'y')},
                      // Past the 64 KiB blocks of a file stream.
                      StreamCase{"AcrossBlocks", long_text(70000) + "\r\nend"},
                      StreamCase{"CarriageReturnEndingABlock",
                                 std::string(65535, 'c') + "\r\nnext\n"},
                      StreamCase{"ControlRichAcrossBlocks",
                                 control_rich(140000, std::string("abcd\r\n\t\x01\0", 9))},
                      StreamCase{"ControlRichWithACtrlZ",
                                 control_rich(70000, "xyz\r\n") + "\x1A" + control_rich(100, "q\n")},
                      // Entry starts among every kind of line, across blocks.
                      StreamCase{"EntryStartsAcrossBlocks",
                                 control_rich(200000, std::string("==a\r\n\0\n\n\r", 9))},
                      StreamCase{"ZeroRunsAcrossBlocks",
                                 std::string(70000, '\0') + "\n=a\n" + std::string(65536, '\0')},
                      StreamCase{"EmptyLinesAcrossBlocks", std::string(140000, '\n') + "=x\n\n"},
                      // '=' at the 82nd, 163rd and 164th character of a line.
                      StreamCase{"EqualsAtPieceStarts",
                                 std::string(81, 'a') + "=" + std::string(80, 'b') + "==\r\n"},
                      // Carriage returns do not count toward a piece, and a
                      // read may start at the ones in front of its '='.
                      StreamCase{"CarriageReturnsBeforePieces",
                                 "\r\r=a\r\n\r=b" + std::string(79, 'c') + "\r\r\r=d\n"},
                      // A long line carries its piece count into the next
                      // block, and carriage returns run across the boundary.
                      StreamCase{"PieceCountAcrossABlock",
                                 std::string(65536 - 2 - 3 * 81, 'x') + "\n" + std::string(3 * 81, 'y') +
                                     "\r\r=" + std::string(80, 'z') + "=\n"},
                      StreamCase{"EqualsRightAfterACtrlZ", "=a\n\x1A=b\n"},
                      // Only the first Ctrl-Z ends the file: line ends and
                      // more Ctrl-Z bytes behind it change nothing.
                      StreamCase{"LineEndsAndCtrlZsBehindACtrlZ",
                                 "=a\r\nb\x1A\r\n=c\x1A\x1A\n\r\n" + std::string(70, '\x1A')},
                      StreamCase{"LastLineWithoutNewline", "x\n=tail"},
                      StreamCase{"EveryByteValue", every_byte_value()},
                      StreamCase{"LinesAroundPieces", lines_around_pieces()}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<StreamCase, bool>>& i) {
      return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "Vector" : "Plain");
    });

// The entry index's loop: reads of at most piece_chars characters until the
// end, noting where each read whose first character is '=' began and where
// it left the stream.
struct Starts {
  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  std::int64_t end = 0;
  bool operator==(const Starts&) const = default;
};

Starts model_starts(const std::string& bytes, std::size_t skipped, std::size_t piece_chars) {
  ModelStream m(bytes);
  Starts starts;
  if (skipped > 0) m.read(skipped);
  do {
    auto start = static_cast<std::int64_t>(m.tell());
    std::string got = m.read(piece_chars);
    if (got != "<none>" && got[0] == '=')
      starts.found.emplace_back(start, static_cast<std::int64_t>(m.tell()));
  } while (!m.eof());
  starts.end = static_cast<std::int64_t>(m.tell());
  return starts;
}

Starts stream_starts(platform::TextStream& s, std::size_t skipped, std::size_t piece_chars) {
  Starts starts;
  if (skipped > 0) s.skip_line(skipped);
  for (;;) {
    std::int64_t start = s.skip_to_line_starting('=', piece_chars);
    if (start < 0) {
      EXPECT_TRUE(s.eof());
      break;
    }
    starts.found.emplace_back(start, s.tell());
    if (s.eof()) break;
  }
  starts.end = s.tell();
  return starts;
}

void PrintTo(const Starts& s, std::ostream* os) {
  *os << s.found.size() << " starts, end " << s.end << ":";
  for (auto [at, after] : s.found) *os << " " << at << "-" << after;
}

// Piece sizes: the index's, a small one, single characters; and searches
// that begin after a first read, in the middle of a line.
const std::vector<std::pair<std::size_t, std::size_t>> kSearches = {
    {0, 81}, {0, 3}, {0, 1}, {2, 81}, {1, 2}};

TEST_P(TextStreamReads, LineStartSearchMatchesTheIndexLoop) {
  testing_support::ScratchDir dir;
  dir.write("t.txt", bytes());
  for (auto [skipped, piece] : kSearches) {
    SCOPED_TRACE("after " + std::to_string(skipped) + ", pieces of " + std::to_string(piece));
    Starts want = model_starts(bytes(), skipped, piece);
    auto memory = platform::TextStream::from_bytes(bytes());
    EXPECT_EQ(stream_starts(*memory, skipped, piece), want);
    auto file = platform::TextStream::open("t.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(stream_starts(*file, skipped, piece), want);
  }
}

// Each part of the rule for where a read starts, in a case of its own: the
// offsets of the reads that begin with '=', in memory and from a file, on
// both paths of the block search.
struct RuleCase {
  const char* name;
  std::string bytes;
  std::size_t piece;
  std::vector<std::int64_t> starts;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ReadStartRule : public ::testing::TestWithParam<std::tuple<RuleCase, bool>> {
 protected:
  void SetUp() override { was_vector_ = platform::use_vector_search(std::get<1>(GetParam())); }
  void TearDown() override { platform::use_vector_search(was_vector_); }

 private:
  bool was_vector_ = true;
};

std::vector<std::int64_t> offsets_of(const Starts& s) {
  std::vector<std::int64_t> at;
  for (auto [start, after] : s.found) at.push_back(start);
  return at;
}

TEST_P(ReadStartRule, FindsTheStartsOfTheReads) {
  const RuleCase& c = std::get<0>(GetParam());
  ASSERT_EQ(offsets_of(model_starts(c.bytes, 0, c.piece)), c.starts) << "the model disagrees";
  testing_support::ScratchDir dir;
  dir.write("t.txt", c.bytes);
  std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::from_bytes(c.bytes),
                                                      platform::TextStream::open("t.txt"),
                                                      platform::TextStream::from_bytes(c.bytes)};
  EXPECT_EQ(offsets_of(stream_starts(*streams[0], 0, c.piece)), c.starts);
  EXPECT_EQ(offsets_of(stream_starts(*streams[1], 0, c.piece)), c.starts);
  platform::OffsetList watched;
  streams[2]->watch_line_starts('=', c.piece, watched);
  while (streams[2]->watch_next()) {
  }
  EXPECT_EQ(watched.values(), c.starts);
}

// A block of 64 KiB less `n` bytes of 'x' lines, so that what follows
// crosses into the next block.
std::string near_block_end(std::size_t n) { return std::string(65536 - n - 1, 'x') + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    Parts, ReadStartRule,
    ::testing::Combine(
        ::testing::Values(
            RuleCase{"AtAMultipleOfThePiece", "aa=a=", 2, {2, 4}},
            RuleCase{"NotBetweenMultiples", "aa=a=", 3, {}},
            RuleCase{"AfterANewlineTheCountBeginsAgain", "a\n=", 3, {2}},
            RuleCase{"TheNewlineCountsInItsRead", "abc\n=", 2, {4}},
            RuleCase{"ANewlineMayStartARead", "ab\n=", 2, {3}},
            RuleCase{"CarriageReturnsCountNoCharacter", "a\r=\nab\r=", 2, {6}},
            RuleCase{"TheReadStartsAtTheCarriageReturnsInFront", "ab\r\r=\n\r=", 2, {2, 6}},
            RuleCase{"EveryCharacterForPiecesOfOne", "=\r=a\r\r=", 1, {0, 1, 4}},
            RuleCase{"EveryOtherOfARun", std::string(130, '='), 2,
                     [] {
                       std::vector<std::int64_t> v;
                       for (std::int64_t i = 0; i < 130; i += 2) v.push_back(i);
                       return v;
                     }()},
            RuleCase{"ACtrlZEndsTheSearch", "=\n\x1A=\n", 81, {0}},
            RuleCase{"ThePieceCountCrossesABlock", near_block_end(3) + "abcd=", 4, {65537}},
            RuleCase{"CarriageReturnsCrossABlock", near_block_end(2) + "\r\r\r=", 81,
                     {65536 - 2}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RuleCase, bool>>& i) {
      return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "Vector" : "Plain");
    });

// Many short texts of the bytes the rule looks at, against the model, for
// small pieces: what a table misses, a mutant of the rule still meets here.
TEST(ReadStartRule, AgreesWithTheModelOnDrawnTexts) {
  const std::string alphabet = "==a\r\n\r=b";
  std::uint32_t x = 2024;
  for (int round = 0; round < 3000; ++round) {
    x = x * 1103515245u + 12345u;
    std::string bytes;
    const std::size_t length = (x >> 16) % 200;
    for (std::size_t i = 0; i < length; ++i) {
      x = x * 1103515245u + 12345u;
      bytes += alphabet[(x >> 16) % alphabet.size()];
    }
    for (std::size_t piece : {1, 2, 3, 5, 81}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " + std::to_string(piece));
      const Starts want = model_starts(bytes, 0, piece);
      auto searched = platform::TextStream::from_bytes(bytes);
      ASSERT_EQ(stream_starts(*searched, 0, piece), want);
      auto watched_stream = platform::TextStream::from_bytes(bytes);
      platform::OffsetList watched;
      watched_stream->watch_line_starts('=', piece, watched);
      while (watched_stream->watch_next()) {
      }
      ASSERT_EQ(watched.values(), offsets_of(want));
    }
  }
}

// Passing over lines by class, against the model's kind-and-text loop.
TEST_P(TextStreamReads, PassingOverLinesMatchesTheModel) {
  unsigned char class_of[256] = {};
  for (unsigned char c : {'\0', 'a', 'x', '='}) class_of[c] = 1;
  class_of[static_cast<unsigned char>('b')] = 2;
  testing_support::ScratchDir dir;
  dir.write("t.txt", bytes());
  for (std::uint32_t pass : {0b10u, 0b110u})
    for (bool file : {false, true}) {
    SCOPED_TRACE("classes " + std::to_string(pass) + (file ? ", a file" : ", in memory"));
    auto s = file ? platform::TextStream::open("t.txt") : platform::TextStream::from_bytes(bytes());
    ModelStream m(bytes());
    for (int round = 0; round < 100000 && !m.eof(); ++round) {
      int want;
      for (;;) {
        std::string kind = m.read(1);
        want = kind == "<none>" ? -1 : static_cast<unsigned char>(kind[0]);
        if (want < 0 || ((pass >> class_of[want]) & 1u) == 0) break;
        m.read(82);
      }
      ASSERT_EQ(s->skip_lines_of_classes(class_of, pass, 82), want);
      ASSERT_EQ(s->tell(), static_cast<std::int64_t>(m.tell()));
      ASSERT_EQ(s->eof(), m.eof());
      // A line of its own between the runs passed over.
      ASSERT_EQ(read_from(*s, 5), m.read(5));
    }
  }
}

// The watch notes the starts the index loop finds, whatever the reads in
// between do: here reads of several sizes, each run begun by a seek back to
// the start noted last, as a pass's parses do.
TEST_P(TextStreamReads, WatchNotesTheIndexLoopsStartsWhateverIsRead) {
  testing_support::ScratchDir dir;
  dir.write("t.txt", bytes());
  const Starts want = model_starts(bytes(), 0, 81);
  for (std::size_t run_length : {0, 1, 40, 3000}) {
    SCOPED_TRACE("runs of " + std::to_string(run_length) + " reads");
    std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::from_bytes(bytes()),
                                                        platform::TextStream::open("t.txt"),
                                                        platform::TextStream::open("t.txt")};
    // The last in long blocks, as a pass on one processor reads.
    streams[2]->read_long_blocks();
    for (auto& s : streams) {
      platform::OffsetList starts;
      s->watch_line_starts('=', 81, starts);
      std::size_t visited = 0;
      for (;;) {
        if (visited < starts.size()) {
          ASSERT_TRUE(s->seek(starts[visited++]));
          char buf[83];
          for (std::size_t r = 0; r < run_length; ++r) s->read_line(buf, r % 3 == 0 ? 82 : 1);
        } else if (!s->watch_next()) {
          break;
        }
      }
      EXPECT_FALSE(s->watching());
      std::vector<std::int64_t> want_starts;
      for (auto [at, after] : want.found) want_starts.push_back(at);
      EXPECT_EQ(starts.values(), want_starts);
    }
  }
}

// A watch with a limit notes the starts whose '=' lies before it, and says
// whether it ended there or at the end of the file (or a Ctrl-Z) first.
TEST_P(TextStreamReads, AWatchEndsAtItsLimit) {
  testing_support::ScratchDir dir;
  dir.write("t.txt", bytes());
  const std::string& b = bytes();
  const Starts all = model_starts(b, 0, 81);
  const auto file_end = static_cast<std::int64_t>(std::min(b.find('\x1A'), b.size()));
  for (std::int64_t limit : {std::int64_t{1}, file_end / 3, file_end / 2, file_end - 1, file_end + 10}) {
    if (limit <= 0) continue;
    SCOPED_TRACE("limit " + std::to_string(limit));
    std::vector<std::int64_t> want;
    for (auto [at, after] : all.found) {
      std::int64_t mark = at;
      while (b[static_cast<std::size_t>(mark)] == '\r') ++mark;
      if (mark < limit) want.push_back(at);
    }
    std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::from_bytes(b),
                                                        platform::TextStream::open("t.txt")};
    for (auto& s : streams) {
      platform::OffsetList starts;
      s->watch_line_starts('=', 81, starts, limit);
      while (s->watch_next()) {
      }
      EXPECT_FALSE(s->watching());
      EXPECT_EQ(starts.values(), want);
      EXPECT_EQ(s->reached_watch_limit(), limit < file_end);
    }
  }
}

TEST(TextStreamSeek, ReadsAgainFromAnEarlierPosition) {
  testing_support::ScratchDir dir;
  std::string bytes = std::string(70000, 'a') + "\r\n=entry\r\n" + "tail\n";
  dir.write("t.txt", bytes);
  std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::open("t.txt"),
                                                      platform::TextStream::from_bytes(bytes)};
  for (auto& s : streams) {
    char buf[100];
    while (s->read_line(buf, 81) > 0) {
    }
    EXPECT_TRUE(s->eof());
    ASSERT_TRUE(s->seek(70002));
    EXPECT_FALSE(s->eof());
    EXPECT_EQ(s->read_char(), '=');
    ASSERT_EQ(s->read_line(buf, 82), 6u);
    EXPECT_STREQ(buf, "entry\n");
    ASSERT_TRUE(s->seek(3));
    EXPECT_EQ(s->read_line(buf, 2), 2u);
    EXPECT_EQ(s->tell(), 5);
    EXPECT_FALSE(s->seek(-1));
  }
}

// A position behind a Ctrl-Z of the block read last is the end of the file.
TEST(TextStreamSeek, PastACtrlZStaysAtTheEnd) {
  testing_support::ScratchDir dir;
  std::string bytes = "=a\r\n\x1A=b\r\n";
  dir.write("t.txt", bytes);
  std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::open("t.txt"),
                                                      platform::TextStream::from_bytes(bytes)};
  for (auto& s : streams) {
    char buf[100] = "kept";
    EXPECT_EQ(s->read_line(buf, 81), 3u);
    ASSERT_TRUE(s->seek(6));
    EXPECT_EQ(s->tell(), 4);
    EXPECT_EQ(s->read_char(), -1);
    EXPECT_EQ(s->read_line(buf, 81), 0u);
    EXPECT_TRUE(s->eof());
  }
}

// The watch takes the starts right after a newline in runs and carries every
// other candidate over one by one. Texts that put each kind of start right
// at the edges that matter to that: the 64-byte words of the block's map,
// the 64 KiB blocks of a file, the pieces of long lines, carriage returns,
// a Ctrl-Z; compared with the model on both paths of the block search.
struct WatchText {
  std::string name;
  std::string bytes;
  std::size_t mark;  // where the text's last start is, for the watch limits
};

// Lines of 80, 81, 82 and more characters, some beginning with '=', ending
// in newlines or carriage returns and newlines; exactly `length` bytes, so
// the last line may be cut anywhere.
std::string lines_of(std::size_t length) {
  static const std::size_t kLengths[] = {80, 81, 82, 0, 162, 5, 163, 79};
  static const char* const kEnds[] = {"\n", "\r\n", "\n", "\r\r\n"};
  std::string s;
  for (std::size_t i = 0; s.size() < length; ++i) {
    s += i % 3 == 0 ? "=" : "";
    s += std::string(kLengths[i % 8], 'x');
    s += kEnds[i % 4];
  }
  s.resize(length);
  return s;
}

std::vector<WatchText> watch_texts() {
  // The start candidates, the '=' last: after a newline, after a carriage
  // return and a newline, after lone carriage returns (which count no
  // character: a start when the line is at a piece's start), after a
  // newline and a carriage return, after another '=', and at the 82nd
  // character of a line (a piece start).
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"Newline", "\n="},         {"CarriageReturnNewline", "\r\n="},
      {"LoneCarriageReturn", "\r="}, {"TwoCarriageReturns", "\n\r\r="},
      {"NewlineCarriageReturn", "\n\r="}, {"AfterAnother", "\n=="},
      {"PieceStart", "\n" + std::string(81, 'p') + "="}};
  // Where the '=' falls: the first bytes, either side of the map's words,
  // either side of a file's blocks.
  const std::size_t kAt[] = {1, 2, 63, 64, 65, 127, 128, 65535, 65536, 65537, 131072};
  std::vector<WatchText> texts;
  for (const auto& [kind, bytes] : kinds) {
    for (std::size_t at : kAt) {
      if (at + 1 < bytes.size()) continue;
      std::string text = lines_of(at + 1 - bytes.size()) + bytes;
      const std::size_t mark = text.size() - 1;
      // More starts behind it, of every kind, up to the next word of the map.
      text += "a\r\n=b\n\r=c\r\n" + lines_of(200);
      texts.push_back({kind + "At" + std::to_string(at), text, mark});
      // And a Ctrl-Z right behind it, after which nothing is noted.
      texts.push_back({kind + "At" + std::to_string(at) + "ThenCtrlZ",
                       text.substr(0, mark + 1) + "\x1A\n=z\n" + lines_of(100), mark});
    }
  }
  // Drawn texts of the same parts (a fixed seed), some past two blocks.
  const std::vector<std::string> parts = {"=", "\n", "\r\n", "\r", "x", "\n=", "\r\n=",
                                          std::string(79, 'y'), std::string(80, 'y'),
                                          std::string(81, 'y'), std::string(82, 'y'),
                                          std::string(1, '\0'), "\r\r="};
  std::uint32_t x = 81;
  for (std::size_t length : {100, 300, 1000, 5000, 70000, 140000}) {
    for (int round = 0; round < 3; ++round) {
      std::string text;
      while (text.size() < length) {
        x = x * 1103515245u + 12345u;
        text += parts[(x >> 16) % parts.size()];
      }
      texts.push_back({"Drawn" + std::to_string(length) + "_" + std::to_string(round), text,
                       text.rfind('=')});
    }
  }
  return texts;
}

// The starts a watch begun after a read of `skipped` characters notes.
std::vector<std::int64_t> watched_starts(platform::TextStream& s, std::size_t skipped,
                                         std::size_t piece, std::int64_t limit) {
  if (skipped > 0) s.skip_line(skipped);
  platform::OffsetList starts;
  s.watch_line_starts('=', piece, starts, limit);
  while (s.watch_next()) {
  }
  EXPECT_FALSE(s.watching());
  return starts.values();
}

class WatchOnEdges : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { was_vector_ = platform::use_vector_search(GetParam()); }
  void TearDown() override { platform::use_vector_search(was_vector_); }

 private:
  bool was_vector_ = true;
};

TEST_P(WatchOnEdges, NotesTheModelsStarts) {
  testing_support::ScratchDir dir;
  for (const WatchText& text : watch_texts()) {
    SCOPED_TRACE(text.name);
    dir.write("t.txt", text.bytes);
    // The index's pieces, pieces either side of it and small ones; watches
    // begun at the start and after a first read, in the middle of a line.
    for (std::size_t piece : {81, 80, 82, 2, 1}) {
      for (std::size_t skipped : {0, 1, 81}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " after " + std::to_string(skipped));
        const std::vector<std::int64_t> want = offsets_of(model_starts(text.bytes, skipped, piece));
        auto memory = platform::TextStream::from_bytes(text.bytes);
        ASSERT_EQ(watched_starts(*memory, skipped, piece, platform::TextStream::kNoLimit), want);
        auto file = platform::TextStream::open("t.txt");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(watched_starts(*file, skipped, piece, platform::TextStream::kNoLimit), want);
      }
    }
  }
}

// A limit right at, before and behind a start ends the watch there, also
// when the start is taken in a run.
TEST_P(WatchOnEdges, EndsAtTheLimitAsTheModelSays) {
  testing_support::ScratchDir dir;
  for (const WatchText& text : watch_texts()) {
    SCOPED_TRACE(text.name);
    dir.write("t.txt", text.bytes);
    const std::string& b = text.bytes;
    const auto file_end = static_cast<std::int64_t>(std::min(b.find('\x1A'), b.size()));
    const auto mark = static_cast<std::int64_t>(text.mark);
    for (std::int64_t limit : {mark - 1, mark, mark + 1, mark + 2}) {
      if (limit <= 0) continue;
      SCOPED_TRACE("limit " + std::to_string(limit));
      // The starts whose '=' lies before the limit: those of the text cut
      // there, as a start depends only on what comes before it.
      const std::vector<std::int64_t> want =
          offsets_of(model_starts(b.substr(0, static_cast<std::size_t>(limit)), 0, 81));
      std::unique_ptr<platform::TextStream> streams[] = {platform::TextStream::from_bytes(b),
                                                          platform::TextStream::open("t.txt")};
      for (auto& s : streams) {
        ASSERT_EQ(watched_starts(*s, 0, 81, limit), want);
        // A limit at the end of the file is reached there.
        EXPECT_EQ(s->reached_watch_limit(), limit <= file_end);
      }
    }
  }
}

// Offsets keep their 4 GiB: a watch over a block that crosses 4 GiB, with
// starts in runs on both sides and a start whose carriage returns lie below
// 4 GiB and its '=' above. The file is sparse: only its last bytes are
// written.
TEST_P(WatchOnEdges, NotesStartsAcrossFourGiB) {
  testing_support::ScratchDir dir;
  constexpr std::int64_t k4GiB = std::int64_t{1} << 32;
  constexpr std::int64_t kFrom = k4GiB - 30000;
  std::string text = lines_of(30000 - 3) + "\n\r\r=" + "a\n=b\r\n" + lines_of(100000);
  ASSERT_EQ(text[30000], '=');
  dir.write("big.txt", "");
  {
    std::ofstream out(dir.path() + "/big.txt", std::ios::binary);
    out.seekp(kFrom);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    ASSERT_TRUE(out.good()) << "no room for a sparse file of 4 GiB";
  }
  for (std::size_t piece : {81, 2}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    std::vector<std::int64_t> want;
    for (std::int64_t at : offsets_of(model_starts(text, 0, piece))) want.push_back(kFrom + at);
    ASSERT_NE(std::find(want.begin(), want.end(), k4GiB - 2), want.end());
    auto s = platform::TextStream::open("big.txt");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->seek(kFrom));
    EXPECT_EQ(watched_starts(*s, 0, piece, platform::TextStream::kNoLimit), want);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, WatchOnEdges, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Vector" : "Plain");
                         });

}  // namespace
