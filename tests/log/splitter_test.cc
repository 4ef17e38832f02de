// SPDX-License-Identifier: MIT
#include "log/splitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "log/decimal.h"

namespace {

using kestravo::Splitter;

// Runs Splitter and the decimal readers over tables of texts. A split case feeds its delimiter
// sets to one Splitter in turn, so each step depends on where the one before stopped. The decimal
// tests start from literal values for read_decimal16, then hold the width-bounded read to the
// terminated one, and the fixed-width templates to the bounded read, so a wrong basic reader would
// also mislead the later comparisons.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> delims;  // one set a step
  std::vector<std::string> pieces;  // "<none>" for a missing piece
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitterSteps : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitterSteps, TakesPiecesStepByStep) {
  const SplitCase& c = GetParam();
  // Splitting writes zero bytes into the text it walks, so each case works on its own copy, which
  // must outlive the Splitter.
  std::string buf = c.text;
  Splitter split(buf.data());
  std::vector<std::string> got;
  for (const std::string& d : c.delims) {
    const char* p = split.next(d.c_str());
    // A missing piece is a null pointer, from which a std::string must not be built; the marker
    // also keeps it distinct from an empty piece.
    got.push_back(p ? p : "<none>");
  }
  EXPECT_EQ(got, c.pieces);
}

// In NodeLine the same set is used five times: '@' ends " ", ':' ends "12", the 'm' of "msgs" ends
// " 3 ", ',' ends "sgs" and 'k' ends " 4". The figures are thus the second, third and fifth
// pieces.
INSTANTIATE_TEST_SUITE_P(
    Examples, SplitterSteps,
    ::testing::Values(
        SplitCase{"NodeLine", " @12: 3 msgs, 4k\n", {"@:m,k", "@:m,k", "@:m,k", "@:m,k", "@:m,k"},
                  {" ", "12", " 3 ", "sgs", " 4"}},
        SplitCase{"LeadingAndRepeatedDelimitersPassedOver", ",,a,,,b", {",", ","}, {"a", "b"}},
        SplitCase{"EachStepItsOwnSet", "Connected to 'Host A', 2400", {"'", ","},
                  {"Connected to ", "Host A'"}},
        SplitCase{"StepStartsBehindTheEndingCharacter", "a(b c)d", {"(", " )", " )"},
                  {"a", "b", "c"}},
        SplitCase{"PieceRunsToTheEnd", "one two\n", {" ", " "}, {"one", "two\n"}},
        SplitCase{"MissingPiecesStayMissing", "only", {" ", " ", " "}, {"only", "<none>", "<none>"}},
        SplitCase{"OnlyDelimiters", "   ", {" "}, {"<none>"}},
        SplitCase{"EmptyText", "", {" "}, {"<none>"}}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST(Splitter, PieceTakesNStepsWithOneSet) {
  char text[] = "Out of memory for type 2/5\n";
  Splitter split(text);
  // Counting starts at one: "Out", "of", "memory", "for", "type". The next call goes on behind
  // that piece rather than from the start of the text.
  EXPECT_STREQ(split.piece(5, " "), "type");
  EXPECT_STREQ(split.piece(1, " "), "2/5\n");
  EXPECT_EQ(split.piece(1, " "), nullptr);
}

TEST(Splitter, LaterTestsSeeOnlyTheFirstPiece) {
  char text[] = "Connected 'X' Used ZMODEM\n";
  Splitter split(text);
  // This step puts a zero byte over the quote at index 10, which is where the text now ends for
  // strstr. The step after it finds no comma and takes the rest, leaving that first end in place.
  split.next("'");
  split.next(",");
  EXPECT_STREQ(text, "Connected ");
  EXPECT_EQ(std::strstr(text, "Used"), nullptr);
}

TEST(Splitter, OrEmptyGivesTheEmptyTextForAMissingPiece) {
  EXPECT_STREQ(kestravo::or_empty(nullptr), "");
  const char* piece = "x";
  // Both sides are char pointers, so this compares addresses: the piece itself comes back, not a
  // copy of it.
  EXPECT_EQ(kestravo::or_empty(piece), piece);
}

struct DecimalCase {
  const char* text;
  int value;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.text; }

class Decimal16 : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Decimal16, ReadsLeadingBlanksSignAndDigits) {
  EXPECT_EQ(kestravo::read_decimal16(GetParam().text), GetParam().value) << GetParam().text;
}

// Values past 16 bits keep their low 16 bits as a signed number: 70000 - 65536 is 4464, and 65535
// becomes -1. Digits must follow a sign directly, so "- 5" and "--5" read 0.
INSTANTIATE_TEST_SUITE_P(Values, Decimal16,
                         ::testing::Values(DecimalCase{"42", 42}, DecimalCase{"  \t\n 7x", 7},
                                           DecimalCase{"-12", -12}, DecimalCase{"+5", 5},
                                           DecimalCase{"", 0}, DecimalCase{"abc", 0},
                                           DecimalCase{"- 5", 0}, DecimalCase{"--5", 0},
                                           DecimalCase{"65535", -1}, DecimalCase{"70000", 4464},
                                           DecimalCase{"99999999999999999999", -1},
                                           DecimalCase{"-32768", -32768},
                                           DecimalCase{"3 msgs", 3}));

// A field read where it stands gives what a copy of its width, terminated,
// gives: the width ends the number as the terminator would.
struct FieldCase {
  std::string text;
  std::size_t width;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.text << " width " << c.width; }

class DecimalField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DecimalField, ReadsAsATerminatedCopyOfItsWidth) {
  const FieldCase& c = GetParam();
  const std::string copy = c.text.substr(0, c.width);
  EXPECT_EQ(kestravo::read_decimal16(c.text.data(), c.width), kestravo::read_decimal16(copy.c_str()))
      << c.text << " width " << c.width;
}

// Literals are split after "\0" and "\x80" because the digits behind them would otherwise join the
// escape. A width may also cut a number, as 4 makes "123456789" read 1234, or leave a lone sign,
// as 1 does with "-12".
INSTANTIATE_TEST_SUITE_P(
    Fields, DecimalField,
    ::testing::Values(FieldCase{"  8806 S:", 6}, FieldCase{"123456789", 4}, FieldCase{"9325", 4},
                      FieldCase{"    12", 4}, FieldCase{"   -7", 4}, FieldCase{"  - 5", 4},
                      FieldCase{"+", 1}, FieldCase{"-12", 1}, FieldCase{"\t\v 42", 5},
                      FieldCase{std::string("12\0" "3", 4), 4}, FieldCase{"70000", 5},
                      FieldCase{"", 0}, FieldCase{"77", 0}, FieldCase{"      ", 6},
                      FieldCase{"12345678", 8}, FieldCase{"99999999", 8}, FieldCase{"   1", 4},
                      FieldCase{"1   ", 4}, FieldCase{"12 3", 4}, FieldCase{" 0x7", 4},
                      FieldCase{"  :9", 4}, FieldCase{"  /9", 4}, FieldCase{" 9:", 3},
                      FieldCase{"123456789", 9}, FieldCase{" \t12", 4}, FieldCase{"\x80" "12", 3},
                      FieldCase{"0000", 4}, FieldCase{"  65536", 7}));

}  // namespace

namespace {

// Every field of a few widths over characters that make each shape (blanks,
// digits, signs, other white space, letters, a zero byte) reads as the
// general bounded read reads it.
template <std::size_t W>
void expect_every_field_read_as_bounded(const std::string& alphabet) {
  std::string field(W, ' ');
  std::size_t combinations = 1;
  for (std::size_t i = 0; i < W; ++i) combinations *= alphabet.size();
  for (std::size_t n = 0; n < combinations; ++n) {
    std::size_t rest = n;
    // The counter n is read as a number in base alphabet.size(), lowest digit first, one digit
    // choosing each character. With the nine-character alphabet and W = 4, n = 10 has the digits
    // 1, 1, 0, 0 and gives "00" followed by two blanks.
    for (std::size_t i = 0; i < W; ++i, rest /= alphabet.size()) field[i] = alphabet[rest % alphabet.size()];
    // The first mismatch leaves this helper, sparing thousands of repeats, but the calling test
    // still goes on to its next width.
    ASSERT_EQ(kestravo::read_decimal32_field<W>(field.data()), kestravo::read_decimal32(field.data(), W))
        << '"' << field << "\" width " << W;
  }
}

TEST(DecimalFieldOfFixedWidth, ReadsEveryFieldAsTheBoundedRead) {
  // The explicit length keeps the closing zero byte in the alphabet; built from the literal alone,
  // the string would stop before it.
  expect_every_field_read_as_bounded<1>(std::string(" 09-+\tx\0", 8));
  expect_every_field_read_as_bounded<4>(std::string(" 079-+\tx\0", 9));
  expect_every_field_read_as_bounded<6>(std::string(" 19-\t/", 6));
  expect_every_field_read_as_bounded<8>(" 9-");
  EXPECT_EQ(kestravo::read_decimal32_field<8>("99999999"), 99999999);
  // 40000 does not fit a signed 16-bit value, so the expected result is -25536.
  EXPECT_EQ(kestravo::read_decimal16_field<6>(" 40000"), static_cast<std::int16_t>(40000 - 65536));
}

}  // namespace
