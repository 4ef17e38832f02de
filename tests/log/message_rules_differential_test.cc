// SPDX-License-Identifier: MIT
// The message-line rules against the general rule that splits the line
// text: the same record for every line text of every shape, for systematic
// variations of them, and for the record states that change what a line
// stores (arrays one short of full and full).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/entry_reader.h"
#include "log/message_rules.h"
#include "log/net_struct.h"
#include "support/line_variations.h"
#include "support/message_record_states.h"
#include "support/same_record.h"

namespace {

using testing_support::shown;

using kestravo::LineText;
using kestravo::net_struct;

// A line text as a read leaves it in its buffer: its characters (the
// newline counted, when it has one), the terminator, and behind it bytes of
// an earlier, longer line, which no rule may take for part of this one.
struct ReadCopy {
  LineText line;
  std::size_t length;

  explicit ReadCopy(const std::string& text) : length(text.size()) {
    const std::string earlier = "e@ (x) Tried to subscribe, Was deleted @9 e 1 2 3 4 5 6 7 8 9 (e)";
    for (std::size_t i = 0; i < sizeof line; ++i) line[i] = earlier[i % earlier.size()];
    std::memcpy(line, text.data(), text.size());
    line[text.size()] = '\0';
  }
};

using testing_support::message_record_states;
using testing_support::RecordState;

// The masks a short text's rules are built from: sixteen bytes at a time,
// or 32 where the processor has the instructions (elsewhere the same
// sixteen again).
constexpr bool kMaskWidths[] = {false, true};
const char* width_name(bool wide) { return wide ? "32-byte masks" : "16-byte masks"; }

// apply_message_line with masks of one width.
void apply_with_masks(bool wide, net_struct& r, int kind, LineText& line, std::size_t length) {
  const bool was = kestravo::use_wide_message_masks(wide);
  kestravo::apply_message_line(r, kind, line, length);
  kestravo::use_wide_message_masks(was);
}

// The rule, with masks of each width, and the general rule on one line text
// and record state.
::testing::AssertionResult same_as_general(int kind, const std::string& text, const RecordState& state) {
  net_struct start;
  std::memset(&start, 0xA5, sizeof start);
  kestravo::blank_log_rec(start);
  state.set(start);
  net_struct general = start;
  ReadCopy for_general(text);
  kestravo::apply_message_line_by_splitting(general, kind, for_general.line, for_general.length);

  for (bool wide : kMaskWidths) {
    net_struct fast = start;
    ReadCopy for_fast(text);
    apply_with_masks(wide, fast, kind, for_fast.line, for_fast.length);
    ::testing::AssertionResult same = testing_support::same_record(fast, general);
    if (!same) {
      same << " for kind " << kind << " '" << static_cast<char>(kind) << "', " << state.name
           << ", text \"" << shown(text) << "\" (" << text.size() << " characters), "
           << width_name(wide);
      return same;
    }
  }
  return ::testing::AssertionSuccess();
}

// The kinds of the message section, and two that are not message kinds.
constexpr char kKinds[] = "123456789+SMR=!";

// Kinds no read gives, though any int may be passed: -1 (the end of the
// file) and kinds of the message section moved past the byte values.
constexpr int kOtherKinds[] = {0, -1, 256 + '4', 256 + 'S', 255};

// Every kind on the empty record, and the line's own kind on every state.
::testing::AssertionResult same_everywhere(char kind, const std::string& text) {
  for (const char* k = kKinds; *k != '\0'; ++k)
    if (auto same = same_as_general(*k, text, message_record_states()[0]); !same) return same;
  for (int k : kOtherKinds)
    if (auto same = same_as_general(k, text, message_record_states()[0]); !same) return same;
  for (const RecordState& state : message_record_states())
    if (auto same = same_as_general(kind, text, state); !same) return same;
  return ::testing::AssertionSuccess();
}

struct Shape {
  char kind;
  std::string text;  // without the newline
};

// The lines the host writes, and a few other texts of each kind.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> lines = {
      {'+', "NET12.ZIP 83214"},
      {'+', "A-VERY-LONG-FILE-NAME-OF-THIRTY.ZIP 12"},
      {'1', "Unknown subtype of 23 from @1234"},
      {'1', "Bad sub type 5 x@1@7 .net"},
      {'2', "Cannot execute NETWRK1"},
      {'2', "Ae NETWRK1 e rest"},
      {'3', "Bad program NETWRK3"},
      {'3', "Ae Be NETWRK3"},
      {'4', "Unknown main type 7"},
      {'5', "Net edit message from @4567"},
      {'6', "Old network update 9"},
      {'7', "Node @1234 not allowed on sub 77"},
      {'7', "x@12@ a b c d e"},
      {'8', "Out of memory for type 2/5"},
      {'9', "Duplicate post (subtype 7)"},
      {'9', "x(sub 12)rest"},
      {'S', "Sub request GAMES, from @1234, Tried to subscribe"},
      {'S', "Sub request GAMES, from @1234, Added as subscriber"},
      {'S', "Sub request 5A, from @77, Was deleted"},
      {'S', "Sub request 5A, from @77, Was already subscribed"},
      {'S', "Sub request 5A, from @77, We don't host it"},
      {'S', "Sub request 5A, from @77, Successfully subscribed"},
      {'S', "Sub request 5A, from @77, Was unsubscribed"},
      {'S', "Sub request 5A, from @77, Something else"},
      {'S', "Sub request 5A, from @77-x, Was deleted, Tried to subscribe"},
  };
  return lines;
}

// Characters that matter to some rule: digits, the delimiters, the first
// letters of the phrases, line ends, the zero byte and a plain letter.
const std::string& characters() {
  static const std::string set = std::string("059 @:,%mk()'e-/TAWdSsx\r\n") + '\0';
  return set;
}

const std::vector<std::string>& phrases() {
  static const std::vector<std::string> set = {
      "Tried to subscribe", "Added as subscriber", "Was deleted",      "Was already subscribed",
      "don't host it",      "Successfully subscribed", "Was unsubscribed"};
  return set;
}

// Each test text of a shape, with and without its newline (a read of 82
// characters and the last line of a file have none).
void expect_same_with_and_without_newline(char kind, const std::string& text) {
  EXPECT_TRUE(same_everywhere(kind, text + "\n"));
  EXPECT_TRUE(same_everywhere(kind, text));
}

TEST(MessageRulesAgainstTheGeneralRule, LinesOfEveryShape) {
  for (const Shape& s : shapes()) expect_same_with_and_without_newline(s.kind, s.text);
  for (const char* k = kKinds; *k != '\0'; ++k) {
    EXPECT_TRUE(same_everywhere(*k, ""));
    EXPECT_TRUE(same_everywhere(*k, "\n"));
  }
}

TEST(MessageRulesAgainstTheGeneralRule, EveryPositionReplacedGivenAGapAndDeleted) {
  for (const Shape& s : shapes()) {
    const std::string line = s.text + "\n";
    for (std::size_t at = 0; at <= line.size(); ++at) {
      for (char c : characters()) {
        if (at < line.size()) {
          std::string replaced = line;
          replaced[at] = c;
          ASSERT_TRUE(same_everywhere(s.kind, replaced));
        }
        std::string gap = line;
        gap.insert(at, 1, c);
        ASSERT_TRUE(same_everywhere(s.kind, gap));
      }
      if (at < line.size()) {
        ASSERT_TRUE(same_everywhere(s.kind, std::string(line).erase(at, 1)));
      }
    }
  }
}

TEST(MessageRulesAgainstTheGeneralRule, NumbersOfEveryLengthAndSign) {
  for (const Shape& s : shapes()) {
    // Each run of digits in the line replaced by numbers of 1 to 12 digits,
    // bare and signed.
    for (std::size_t at = s.text.find_first_of("0123456789"); at != std::string::npos;
         at = s.text.find_first_of("0123456789", s.text.find_first_not_of("0123456789", at))) {
      const std::size_t end = s.text.find_first_not_of("0123456789", at);
      const std::size_t digits = (end == std::string::npos ? s.text.size() : end) - at;
      for (const char* sign : {"", "+", "-", " -", "--"}) {
        std::string number;
        for (int n = 1; n <= 12; ++n) {
          number += static_cast<char>('0' + (n * 7) % 10);
          std::string varied = s.text;
          varied.replace(at, digits, sign + number);
          expect_same_with_and_without_newline(s.kind, varied);
        }
      }
      if (end == std::string::npos) break;
    }
  }
}

TEST(MessageRulesAgainstTheGeneralRule, PhrasesAppendedAndPrefixed) {
  for (const Shape& s : shapes()) {
    for (const std::string& phrase : phrases()) {
      for (const char* glue : {"", " ", ", ", "@"}) {
        expect_same_with_and_without_newline(s.kind, s.text + glue + phrase);
        expect_same_with_and_without_newline(s.kind, phrase + glue + s.text);
        // A phrase cut short by the end of the text is not in it.
        expect_same_with_and_without_newline(s.kind, s.text + glue + phrase.substr(0, phrase.size() - 1));
      }
    }
  }
}

// Lengths about the 32 bytes most short texts lie in, the 64 the others
// lie in, and about the longest read.
TEST(MessageRulesAgainstTheGeneralRule, LinesOfTheLengthsThatMatter) {
  for (const Shape& s : shapes()) {
    for (std::size_t length : {30u, 31u, 32u, 33u, 62u, 63u, 64u, 65u, 81u, 82u, 83u}) {
      for (const char* filler : {"x", " ", "e@", " 7", ", Was deleted"}) {
        std::string padded = s.text;
        while (padded.size() + 1 < length) padded += filler;
        padded.resize(length - 1);
        EXPECT_TRUE(same_everywhere(s.kind, padded + "\n"));
        std::string whole = s.text;
        while (whole.size() < length) whole += filler;
        whole.resize(length);
        EXPECT_TRUE(same_everywhere(s.kind, whole));
        // The same lengths with the words at the end.
        std::string led = std::string(length - 1 > s.text.size() ? length - 1 - s.text.size() : 0, 'x');
        EXPECT_TRUE(same_everywhere(s.kind, (led + " " + s.text).substr(0, length - 1) + "\n"));
      }
    }
  }
}

// A read length that ends the text before its first zero byte (the
// phrases are looked for up to the length, the pieces up to the zero).
TEST(MessageRulesAgainstTheGeneralRule, ReadLengthShorterThanTheText) {
  for (const Shape& s : shapes()) {
    const std::string line = s.text + "\n";
    for (std::size_t length = 0; length <= line.size(); ++length) {
      for (bool wide : kMaskWidths) {
        net_struct fast;
        std::memset(&fast, 0xA5, sizeof fast);
        kestravo::blank_log_rec(fast);
        net_struct general = fast;
        ReadCopy for_fast(line);
        ReadCopy for_general(line);
        apply_with_masks(wide, fast, s.kind, for_fast.line, length);
        kestravo::apply_message_line_by_splitting(general, s.kind, for_general.line, length);
        EXPECT_TRUE(testing_support::same_record(fast, general))
            << shown(line) << " with the length " << length << ", " << width_name(wide);
      }
    }
  }
}

}  // namespace
