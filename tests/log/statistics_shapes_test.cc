// SPDX-License-Identifier: MIT
// The statistics lines of the usual shapes are applied directly: on every
// line, and every variation of one, the effect must be the general rule's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "log/entry_reader.h"
#include "log/net_struct.h"
#include "log/statistics_phrases.h"
#include "log/statistics_rules.h"
#include "log/statistics_shapes.h"
#include "support/line_variations.h"
#include "support/same_record.h"

namespace {

using kestravo::LineView;
using kestravo::net_struct;
using testing_support::shown;
using testing_support::with_each_number_as;

// The ways a line text reaches the rule. In place, the text is followed by
// its line end, not counted; a read copy counts its newline (or has none,
// the last line of a file). The bytes past the length are the buffer's
// padding, whatever they hold: digits, which a shape that read past the
// text's end would take for its own.
struct Delivery {
  const char* name;
  std::string_view counted;    // after the text, within the length
  std::string_view following;  // after the length, before the padding
  bool newline_after;
};

constexpr Delivery kDeliveries[] = {
    {"in place", "", "\n", true},
    {"in place after a carriage return", "", "\r\n", true},
    {"read copy", "\n", {"\0", 1}, false},
    {"read copy of a CRLF line", "\r\n", {"\0", 1}, false},
    {"read copy without a newline", "", {"\0", 1}, false},
    {"read copy with padding right behind", "\n", "", false},
};

class DeliveredLine {
 public:
  DeliveredLine(const std::string& text, const Delivery& d)
      : buffer_(text + std::string(d.counted)),
        length_(buffer_.size()),
        newline_after_(d.newline_after) {
    buffer_ += d.following;
    buffer_ += std::string(kestravo::kLineSearchPadding, '7');
  }
  LineView view() const { return {buffer_.data(), length_, newline_after_}; }

 private:
  std::string buffer_;
  std::size_t length_;
  bool newline_after_;
};

// The record states a line meets: figures already set, garbage behind the
// counts, and the node arrays empty, one short of full and full.
net_struct record_with_nodes(int numnodes) {
  net_struct r;
  std::memset(&r, 0xA5, sizeof r);
  kestravo::blank_log_rec(r);
  std::int32_t figure = 11;  // each its own, so that a figure set in the wrong field shows
  for (std::int32_t* f : {&r.compression, &r.totalmsg, &r.totalk, &r.localmsg, &r.localk}) *f = figure++;
  r.numnodes = static_cast<std::int16_t>(numnodes);
  return r;
}

constexpr int kNodeStates[] = {0, kestravo::kMaxNodes - 1, kestravo::kMaxNodes};

// The text applied by both rules, every way and in every record state; the
// first difference found is described.
::testing::AssertionResult same_effect(const std::string& text) {
  for (const Delivery& d : kDeliveries) {
    const DeliveredLine line(text, d);
    for (int nodes : kNodeStates) {
      net_struct ours = record_with_nodes(nodes);
      net_struct general = ours;
      kestravo::apply_statistics_line(ours, line.view());
      kestravo::apply_statistics_line_general(general, line.view());
      if (auto same = testing_support::same_record(ours, general); !same)
        return same << " for \"" << shown(text) << "\" (" << d.name << ", " << nodes << " nodes)";
    }
  }
  return ::testing::AssertionSuccess();
}

// The characters that matter to the rules: digits, the blank and white
// space, the delimiters, the characters around the figures, the first
// letters of the phrases, signs, line ends, the zero byte and a plain letter.
const std::string kTelling = std::string("059 \t:m,k@%()'+-RCTLDsx\r\n") + '\0';

// The variations of a line: every character replaced by, and every gap
// given, each telling character; every character deleted; every number of
// 1 to 12 digits, signed or not; each phrase before and after it; the line
// stretched to the lengths around a search chunk's edge, a telling
// character last; and to 81, 82 and 83 characters by zeros before its
// first number or by letters at its end.
std::vector<std::string> variations(const std::string& text) {
  std::vector<std::string> out{text};
  for (std::size_t at = 0; at <= text.size(); ++at) {
    for (char c : kTelling) {
      if (at < text.size()) out.push_back(text.substr(0, at) + c + text.substr(at + 1));
      out.push_back(text.substr(0, at) + c + text.substr(at));
    }
    if (at < text.size()) out.push_back(text.substr(0, at) + text.substr(at + 1));
  }
  std::string digits;
  for (int n = 1; n <= 12; ++n) {
    digits += static_cast<char>('0' + (n * 7) % 10);
    for (const std::string& number : {digits, "+" + digits, "-" + digits, " " + digits})
      for (const std::string& varied : with_each_number_as(text, number)) out.push_back(varied);
  }
  for (const char* phrase : kestravo::kStatisticsPhraseTexts) {
    out.push_back(phrase + text);
    out.push_back(text + phrase);
    out.push_back(std::string(" ").append(phrase).append(text));
  }
  // Around the edges of the sixteen-character chunks a text is searched in:
  // a telling character last.
  for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u}) {
    if (text.size() >= length) continue;
    for (char c : kTelling) out.push_back(text + std::string(length - 1 - text.size(), 'x') + c);
  }
  for (std::size_t length : {81u, 82u, 83u}) {
    if (text.size() >= length) continue;
    const std::size_t first_digit = text.find_first_of("0123456789");
    if (first_digit != std::string::npos)
      out.push_back(text.substr(0, first_digit) + std::string(length - text.size(), '0') +
                    text.substr(first_digit));
    out.push_back(text + std::string(length - text.size(), 'x'));
  }
  return out;
}

struct ShapeCase {
  const char* name;
  std::string text;  // the line text without its line end
  bool usual;        // a shape applied directly
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

const ShapeCase kShapes[] = {
    {"Total", " Total: 30 msgs, 40k", true},
    {"Local", " Local: 3 msgs, 4k", true},
    {"DeadNet", " Dead: 42703 msgs, 49756k", true},
    {"Node", " @12: 3 msgs, 4k", true},
    {"Compression", " Compression: 45%", true},
    {"ReceivedFile", " Received file NET11.ZIP", true},
    {"NoPhrase", " Speed: 14400 cps", true},
    {"TotalWithoutBlank", "Total: 9 msgs, 17k", true},
    {"CompressionWithoutBlank", "Compression: 3%", true},
    {"Empty", "", true},
    {"NodeWithoutBlank", "@5: 1 msgs, 1k", false},
    {"ReceivedFileWithTotal", " Received file Total: 3 msgs, 4k", true},
    {"TotalWithNode", " Total @12: 3 msgs, 4k", false},
    {"CompressionWithTotal", " Compression: 7 Total: 3 msgs", false},
    {"LabelsAlone", " Total Local Dead @", false},
    {"SizeWithoutCount", " Local: msgs, 4k", false},
    {"TwoNodes", " @1: 2 msgs, 3k @4: 5 msgs, 6k", false},
};

class StatisticsShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(StatisticsShapes, EveryVariationHasTheGeneralRulesEffect) {
  for (const std::string& text : variations(GetParam().text)) {
    const auto same = same_effect(text);
    ASSERT_TRUE(same);
  }
}

// The usual lines take the direct way; the others are left to the general
// rule, untouched.
TEST_P(StatisticsShapes, UsualLinesAreAppliedDirectly) {
  for (const Delivery& d : kDeliveries) {
    const DeliveredLine line(GetParam().text, d);
    net_struct r = record_with_nodes(0);
    const net_struct before = r;
    EXPECT_EQ(kestravo::apply_statistics_shape(r, line.view()), GetParam().usual) << d.name;
    if (!GetParam().usual) {
      EXPECT_TRUE(testing_support::same_record(r, before)) << d.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, StatisticsShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
