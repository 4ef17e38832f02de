// SPDX-License-Identifier: MIT
// The shorter way for connection lines of the usual shapes against the
// rules tested in order: the same record for the host's lines and for every
// variation of them, as a line reaches the rule in place or as a read copy,
// into a record with room for error texts and into one whose texts are
// (nearly) all taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "log/connection_rules.h"
#include "log/connection_shapes.h"
#include "log/entry_reader.h"
#include "log/net_struct.h"
#include "support/line_variations.h"
#include "support/same_record.h"

namespace {

using kestravo::LineView;
using kestravo::net_struct;

// How a line text reaches the rule.
enum class Way {
  kInPlace,                 // left in the block, its newline after it (not counted)
  kInPlaceBeforeReturn,     // the same, a carriage return after it
  kReadWithNewline,         // read into the line buffer, its newline counted
  kReadWithoutNewline,      // read, no newline (a longer line's first part, or the file's end)
};
constexpr Way kWays[] = {Way::kInPlace, Way::kInPlaceBeforeReturn, Way::kReadWithNewline,
                         Way::kReadWithoutNewline};

const char* name_of(Way way) {
  switch (way) {
    case Way::kInPlace: return "in place";
    case Way::kInPlaceBeforeReturn: return "in place before a carriage return";
    case Way::kReadWithNewline: return "read with its newline";
    case Way::kReadWithoutNewline: return "read without a newline";
  }
  return "?";
}

// The bytes after a text, which the rule may read but must not take for the
// text: delimiters and phrases, so that a read past the end shows.
const std::string kPastTheEnd = "'(,) Connected Used Tried Sending Receiving, 'x";

// A line text laid out as it reaches the rule.
class LaidOut {
 public:
  LaidOut(const std::string& text, Way way) : bytes_(text) {
    bool newline_after = false;
    std::size_t length = text.size();
    switch (way) {
      case Way::kInPlace:
        bytes_ += '\n';
        newline_after = true;
        break;
      case Way::kInPlaceBeforeReturn:
        bytes_ += "\r\n";
        newline_after = true;
        break;
      case Way::kReadWithNewline:
        bytes_ += "\n";
        bytes_ += '\0';
        ++length;
        break;
      case Way::kReadWithoutNewline:
        bytes_ += '\0';
        break;
    }
    bytes_ += kPastTheEnd;
    view_ = LineView{bytes_.data(), length, newline_after};
  }
  const LineView& view() const { return view_; }

 private:
  std::string bytes_;
  LineView view_{};
};

// A record as earlier lines of the entry may have left it: texts set, and
// `errors` error texts taken.
net_struct record_with_errors(int errors) {
  net_struct r;
  std::memset(&r, 0x5A, sizeof r);
  kestravo::blank_log_rec(r);
  kestravo::copy_text(r.connstr, "earlier connection");
  kestravo::copy_text(r.used, "earlier");
  for (int i = 0; i < errors; ++i) kestravo::copy_text(r.errormsg[i], "earlier error\n");
  r.errorsgot = static_cast<std::int16_t>(errors);
  return r;
}
constexpr int kErrorCounts[] = {0, kestravo::kMaxErrors - 2, kestravo::kMaxErrors - 1,
                                kestravo::kMaxErrors};

// The line text within quotes, and its length.
std::string shown(const std::string& text) {
  return testing_support::quoted(text) + " (" + std::to_string(text.size()) + " characters)";
}

// The rule and its shorter way give what the rules in order give, every way
// a line reaches them and into every record state; the shorter way leaves
// the record untouched when it declines. `recognised` counts the lines the
// shorter way took.
::testing::AssertionResult same_as_in_order(const std::string& text, int* recognised = nullptr) {
  for (const Way way : kWays) {
    const LaidOut line(text, way);
    for (const int errors : kErrorCounts) {
      const net_struct before = record_with_errors(errors);
      net_struct in_order = before;
      kestravo::apply_connection_line_in_order(in_order, line.view());
      const auto where = [&] {
        return " for " + shown(text) + " " + name_of(way) + ", " + std::to_string(errors) +
               " error texts taken";
      };

      net_struct shorter = before;
      if (kestravo::apply_usual_connection_line(shorter, line.view())) {
        if (recognised != nullptr) ++*recognised;
        if (auto same = testing_support::same_record(shorter, in_order); !same)
          return same << " (the shorter way)" << where();
      } else if (std::memcmp(&shorter, &before, sizeof before) != 0) {
        return ::testing::AssertionFailure() << "the shorter way declined but wrote" << where();
      }

      net_struct rule = before;
      kestravo::apply_connection_line(rule, line.view());
      if (auto same = testing_support::same_record(rule, in_order); !same)
        return same << " (the rule)" << where();
    }
  }
  return ::testing::AssertionSuccess();
}

// The lines the host writes, one of each shape and its common variants.
const char* const kHostLines[] = {
    "Connected at 14400 'CONNECT 14400/ARQ/V32/LAPM/V42BIS'",
    "Connected at 2400 'CONNECT 2400'",
    "Connected to 'Node 34579 BBS', 29057",
    "Connected 'USR 14400', ARQ",
    "Used Zmodem, 880 cps",
    "Used ZMODEM-99740",
    "Used Ymodem-G, 1410 cps",
    "Used Xmodem",
    "Tried 3 times, no carrier",
    "Call Tried 2 times",
    "Connection Failure, line dropped",
    "Connection Failure after 30 seconds",
    "(4) Error Sending packet",
    "(3) Error Receiving packet",
    "(0) Sending/Receiving aborted",
    "(75) Sending aborted",
    "(82) Sending and Receiving failed",
    "Receiving aborted (3)",
};

// Lines of no usual shape, and short ones.
const char* const kOtherLines[] = {
    "",
    "Connected",
    "Used",
    "Dialing 555-1234",
    "Protocol Used: Zmodem",
    "Used X Connected 'Host'",
    "Connected 'Host' Used ZMODEM Tried",
    "Connected at 9600 Tried 'CONNECT 9600'",
    "Used Tried Receiving",
    "UsedSending (3) x",
    "The Tried line",
    "Tried: Connection Failure",
    "((3)) Receiving",
    "-3) Sending aborted",
    "( 12) Sending",
    "(+4) Receiving",
    "(65539) Sending",
};

// The characters that matter to the rules: digits, blank, the delimiters,
// the zero byte, line ends, the first letters of the phrases, a plain letter.
const std::string kTestCharacters = std::string("059 '(),@:%mk-+\r\nCUTSRx") + '\0';

std::vector<std::string> variations_of(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    for (const char c : kTestCharacters) {
      if (i < line.size()) out.push_back(line.substr(0, i) + c + line.substr(i + 1));
      out.push_back(line.substr(0, i) + c + line.substr(i));
    }
    if (i < line.size()) out.push_back(line.substr(0, i) + line.substr(i + 1));
  }
  for (const char* phrase : {"Connected", "Used", "Tried", "Connection Failure", "Sending",
                             "Receiving", "Connection", "Send", "Used:"}) {
    const std::string p = phrase;
    for (const std::string& joined : {p + line, line + p, p + " " + line, line + " " + p,
                                      p + "'" + line, line + "," + p})
      out.push_back(joined);
  }
  return out;
}

// Each run of digits replaced by numbers of 1 to 12 digits, with and
// without a sign or a blank before them.
std::vector<std::string> with_other_numbers(const std::string& line) {
  std::vector<std::string> out;
  for (int digits = 1; digits <= 12; ++digits)
    for (const char* before : {"", "-", "+", " ", "0"})
      for (std::string& varied : testing_support::with_each_number_as(
               line, std::string(before) + std::string("396584127043").substr(0, digits)))
        out.push_back(std::move(varied));
  return out;
}

// The line grown to the lengths around the marks' chunks, word and the
// read's limit, filled at its end and in its middle; at the lengths around
// a chunk's edge, a telling character also stands last or at the edge.
std::vector<std::string> of_other_lengths(const std::string& line) {
  std::vector<std::string> out;
  for (const std::size_t length : {14u, 15u, 16u, 17u, 18u, 30u, 31u, 32u, 33u, 34u, 46u, 47u,
                                   48u, 49u, 50u}) {
    if (line.size() >= length) continue;
    const std::string grown = line + std::string(length - line.size(), 'x');
    for (const char c : std::string("CUTSR',\0 ", 9))
      for (const std::size_t at : {length - 1, std::size_t{15}, std::size_t{16}, std::size_t{31},
                                   std::size_t{32}, std::size_t{47}})
        if (at >= line.size() && at < length) {
          std::string probed = grown;
          probed[at] = c;
          out.push_back(probed);
        }
  }
  for (const std::size_t length : {62u, 63u, 64u, 65u, 81u, 82u, 83u}) {
    if (line.size() >= length) continue;
    const std::size_t fill = length - line.size();
    out.push_back(line + std::string(fill, 'x'));
    out.push_back(line + std::string(fill - 1, ' ') + ",");
    const std::size_t middle = line.size() / 2;
    out.push_back(line.substr(0, middle) + std::string(fill, 'o') + line.substr(middle));
  }
  return out;
}

class ConnectionShapes : public ::testing::TestWithParam<const char*> {};

TEST_P(ConnectionShapes, GiveWhatTheRulesInOrderGive) {
  const std::string line = GetParam();
  ASSERT_TRUE(same_as_in_order(line));
  for (const auto& make : {variations_of, with_other_numbers, of_other_lengths})
    for (const std::string& varied : make(line)) ASSERT_TRUE(same_as_in_order(varied));
}

INSTANTIATE_TEST_SUITE_P(HostLines, ConnectionShapes, ::testing::ValuesIn(kHostLines));
INSTANTIATE_TEST_SUITE_P(OtherLines, ConnectionShapes, ::testing::ValuesIn(kOtherLines));

// The shorter way is taken for the host's lines, every way they reach the
// rule and into every record state, so the comparison above is not of the
// rules with themselves.
TEST(ConnectionShapesTaken, ForEveryHostLine) {
  for (const char* line : kHostLines) {
    int recognised = 0;
    ASSERT_TRUE(same_as_in_order(line, &recognised));
    EXPECT_EQ(recognised, static_cast<int>(std::size(kWays) * std::size(kErrorCounts)))
        << shown(line) << " went the general way";
  }
}

}  // namespace
