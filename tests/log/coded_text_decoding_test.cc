// SPDX-License-Identifier: MIT
#include "log/coded_text_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using kestravo::Decoded;
using kestravo::ErrorKind;
using kestravo::FileKind;
using kestravo::RequestWording;
using kestravo::SubrequestKind;
using kestravo::Tone;
using kestravo::Words;

// A row gives the text and the three pieces expected from it. A piece the text doesn't reach comes
// back empty, so "1/GEN" has an empty second field and "" has nothing at all. Cutting stops after
// the second field: in "-8/a b/c\n/d" the "d" is dropped, while the line end before the last "/"
// stays in "c\n".
TEST(SplitCoded, CutsCodeAndTwoFields) {
  struct Case {
    const char* text;
    const char* code;
    const char* field1;
    const char* field2;
  };
  const Case cases[] = {
      {"-1/12/3456", "-1", "12", "3456"},
      {"1/GEN", "1", "GEN", ""},
      {"-5/", "-5", "", ""},
      {"", "", "", ""},
      {"-1//12///34", "-1", "12", "34"},  // runs of "/" make no empty field
      {"-8/a b/c\n/d", "-8", "a b", "c\n"},
  };
  for (const Case& c : cases) {
    kestravo::CodedText coded = kestravo::split_coded(c.text);
    EXPECT_EQ(coded.code, c.code) << c.text;
    EXPECT_EQ(coded.field1, c.field1) << c.text;
    EXPECT_EQ(coded.field2, c.field2) << c.text;
  }
}

// The argument is a writable array rather than a literal, so a splitter that cut in place by
// writing over the slashes would show here: the text would then compare as "-7".
TEST(SplitCoded, LeavesTheStoredTextAlone) {
  char text[] = "-7/12/GEN";
  kestravo::split_coded(text);
  EXPECT_STREQ(text, "-7/12/GEN");
}

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// One letter a word: l(abel), v(alue), s(ign), a(ccent).
std::string tones_of(const Words& words) {
  std::string tones;
  for (const auto& w : words) {
    // There is no default case: a tone without a case here adds no letter, and the string comes
    // out shorter than the list of words.
    switch (w.tone) {
      case Tone::label: tones += 'l'; break;
      case Tone::value: tones += 'v'; break;
      case Tone::sign: tones += 's'; break;
      case Tone::accent: tones += 'a'; break;
    }
  }
  return tones;
}

template <class Kind>
NamedValues fields_of(const Decoded<Kind>& decoded) {
  // Names and values are copied into strings, so the comparison with a table row goes by content.
  // A vector keeps the order too: the same fields in another order fail.
  NamedValues named;
  for (const auto& f : decoded.fields) named.emplace_back(f.name, f.value);
  return named;
}

// One row for any of the three decoders: the text to decode, then what must come out. The joined
// words fix the wording and the tones fix how many words there are and their order, but neither
// shows where one word ends and the next begins.
template <class Kind>
struct DecodeCase {
  const char* text;
  Kind kind;
  NamedValues fields;
  std::string said;   // the words joined
  std::string tones;  // see tones_of
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of DecodeCase.
// Without it a failing row would be shown as raw bytes.
template <class Kind>
void PrintTo(const DecodeCase<Kind>& c, std::ostream* os) {
  *os << c.text;
}

// Sharing Kind between both parameters keeps a row of one decoder from being checked against the
// result of another. The checks are EXPECT, not ASSERT, so one run reports every part of a row
// that differs.
template <class Kind>
void expect_decoded(const Decoded<Kind>& got, const DecodeCase<Kind>& c) {
  EXPECT_EQ(got.kind, c.kind) << c.text;
  EXPECT_EQ(fields_of(got), c.fields) << c.text;
  EXPECT_EQ(kestravo::joined(got.words), c.said) << c.text;
  EXPECT_EQ(tones_of(got.words), c.tones) << c.text;
}

using ErrorCase = DecodeCase<ErrorKind>;
class DecodeError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DecodeError, KindFieldsAndWords) { expect_decoded(kestravo::decode_error(GetParam().text), GetParam()); }

// A text without a leading "-" is plain: it stays whole, line end included, as a single value word
// and has no fields. A field the text lacks is still listed, with an empty value, as the node of
// "-12x/7" is. No name generator is given, so gtest numbers these tests, and a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, DecodeError,
    ::testing::Values(
        ErrorCase{"Connection Failure\n", ErrorKind::plain, {}, "Connection Failure\n", "v"},
        ErrorCase{"-1/12/3456", ErrorKind::unknown_subtype, {{"subtype", "12"}, {"node", "3456"}},
                  "Unknown Subtype 12 from @3456", "lvsv"},
        ErrorCase{"-2/27", ErrorKind::program_not_run, {{"program", "DE27.EXE"}},
                  "Couldn't run DE27.EXE", "lv"},
        ErrorCase{"-3/40", ErrorKind::bad_program, {{"program", "DE40.EXE"}}, "Bad DE40.EXE", "lv"},
        ErrorCase{"-4/212", ErrorKind::unknown_message_type, {{"type", "212"}},
                  "Unknown message type 212", "lv"},
        ErrorCase{"-5/anything", ErrorKind::unwanted_netedit, {}, "Unwanted Netedit message", "l"},
        ErrorCase{"-6/", ErrorKind::outdated_update, {}, "Outdated network update", "l"},
        ErrorCase{"-7/6502/2100", ErrorKind::post_not_allowed, {{"node", "6502"}, {"sub", "2100"}},
                  "Did not allow @6502 to post on 2100", "lsvv"},
        ErrorCase{"-8/2/15", ErrorKind::out_of_memory, {{"type", "2"}, {"subtype", "15"}},
                  "Out of Memory for type 2/15", "lvsv"},
        // The code is the character after the "-", whatever follows it.
        ErrorCase{"-9/x", ErrorKind::unknown_code, {}, "", ""},
        ErrorCase{"-/x", ErrorKind::unknown_code, {}, "", ""},
        ErrorCase{"-12x/7", ErrorKind::unknown_subtype, {{"subtype", "7"}, {"node", ""}},
                  "Unknown Subtype 7 from @", "lvsv"},
        // Fields keep the line end of their log line and the bytes as they are.
        ErrorCase{"-4/%n\x1b\n", ErrorKind::unknown_message_type, {{"type", "%n\x1b\n"}},
                  "Unknown message type %n\x1b\n", "lv"}));

using RequestCase = DecodeCase<SubrequestKind>;
class DecodeRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DecodeRequest, KindFieldsAndEntryWords) {
  expect_decoded(kestravo::decode_subrequest(GetParam().text, RequestWording::entry), GetParam());
}

// The leading "-" separates responses from requests, and the same digit means different things on
// either side: "1/2100/17" is added, "-1/3900" is unsubscribed. Responses list only a subtype,
// even when it is empty as for "-". The words must match to the byte, including the missing blank
// after the node in "@1034tried".
INSTANTIATE_TEST_SUITE_P(
    EveryCode, DecodeRequest,
    ::testing::Values(
        RequestCase{"0/5150/220", SubrequestKind::not_requestable,
                    {{"subtype", "5150"}, {"node", "220"}},
                    "Sub Type 5150 - @220Tried to subscribe, but this sub is not REQuestable!",
                    "lvsvlal"},
        RequestCase{"1/2100/17", SubrequestKind::added, {{"subtype", "2100"}, {"node", "17"}},
                    "Sub Type 2100 - Added @17as a subscriber.", "lvslsvl"},
        RequestCase{"2/2100/6502", SubrequestKind::removed, {{"subtype", "2100"}, {"node", "6502"}},
                    "Sub Type 2100 - Removed @6502from sub.", "lvslsvl"},
        RequestCase{"3/2100/1034", SubrequestKind::already_subscribed,
                    {{"subtype", "2100"}, {"node", "1034"}},
                    "Sub Type 2100 - @1034tried to re-subscribe!", "lvsvl"},
        RequestCase{"4/3000/220", SubrequestKind::not_hosted, {{"subtype", "3000"}, {"node", "220"}},
                    "Sub Type 3000 - @220tried to add/drop, but you don't host this sub!", "lvsvl"},
        RequestCase{"5/7/1", SubrequestKind::unknown_request, {{"subtype", "7"}, {"node", "1"}},
                    "Unknown Request Type", "v"},
        // The node is cut to its 9 characters.
        RequestCase{"1/7/1234567890123", SubrequestKind::added,
                    {{"subtype", "7"}, {"node", "123456789"}},
                    "Sub Type 7 - Added @123456789as a subscriber.", "lvslsvl"},
        RequestCase{"-0/4800", SubrequestKind::subscribed, {{"subtype", "4800"}},
                    "Sub Type 4800 - Successfully subscribed to sub.", "lvsl"},
        RequestCase{"-1/3900", SubrequestKind::unsubscribed, {{"subtype", "3900"}},
                    "Sub Type 3900 - Was un-subscribed from sub.", "lvsl"},
        RequestCase{"-2/7000", SubrequestKind::unknown_response, {{"subtype", "7000"}},
                    "Unknown Response Type", "v"},
        RequestCase{"-", SubrequestKind::unknown_response, {{"subtype", ""}},
                    "Unknown Response Type", "v"}));

TEST(DecodeRequestWording, TheTotalsPutABlankBeforeTried) {
  const auto entry = kestravo::decode_request("4/3000/220", RequestWording::entry);
  const auto totals = kestravo::decode_request("4/3000/220", RequestWording::totals);
  EXPECT_EQ(kestravo::joined(totals.words),
            "Sub Type 3000 - @220 tried to add/drop, but you don't host this sub!");
  // The wording may change the words alone; the kind has to stay the same.
  EXPECT_EQ(totals.kind, entry.kind);
  // Only code 4 reads differently.
  EXPECT_EQ(kestravo::joined(kestravo::decode_request("3/1/2", RequestWording::totals).words),
            kestravo::joined(kestravo::decode_request("3/1/2", RequestWording::entry).words));
}

// Called directly, neither decoder passes a text on to the other: each reports its own unknown
// kind, though "-0" is a known response and "0" a known request.
TEST(DecodeRequestDirect, ARequestDecoderTakesAResponseTextForAnUnknownRequest) {
  EXPECT_EQ(kestravo::decode_request("-0/7", RequestWording::entry).kind,
            SubrequestKind::unknown_request);
  EXPECT_EQ(kestravo::decode_response("0/7/1").kind, SubrequestKind::unknown_response);
}

using FileCase = DecodeCase<FileKind>;
class DecodeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DecodeFile, KindFieldsAndWords) { expect_decoded(kestravo::decode_file(GetParam().text), GetParam()); }

// Dots end the first word as blanks do, so "A.B.C.D\n" gives A, B and C, and the fourth piece
// goes, its line end with it. A received file has four words even when name and extension are
// empty, hence "A ." for "A". In the coordinator row "mail-to" decides, not the "Sent" behind it.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, DecodeFile,
    ::testing::Values(
        FileCase{"Got NEWS1105.ZIP\n", FileKind::received,
                 {{"word", "Got"}, {"name", "NEWS1105"}, {"extension", "ZIP\n"}},
                 "Got NEWS1105.ZIP\n", "lvlv"},
        FileCase{"x mail-to Sent\n", FileKind::coordinator_mail, {},
                 "Got mail from Group or Net Coordinator.", "l"},
        FileCase{"Sent SUBS.LST\n", FileKind::sub_info, {}, "Sent sub info", "l"},
        FileCase{"A.B.C.D\n", FileKind::received, {{"word", "A"}, {"name", "B"}, {"extension", "C"}},
                 "A B.C", "lvlv"},
        FileCase{"A", FileKind::received, {{"word", "A"}, {"name", ""}, {"extension", ""}}, "A .",
                 "lvlv"}));

// 40000 is above 32767, so a signed 16-bit subtype would print as -25536.
TEST(DuplicateWords, NameTheSubtypeUnsigned) {
  const Words words = kestravo::duplicate_words(40000);
  EXPECT_EQ(kestravo::joined(words), "Duplicate Post(s) on subtype 40000");
  EXPECT_EQ(tones_of(words), "lv");
}

// Both loops count from 0 to the enumerator named as the bound, so one added after it would go
// unchecked. The names share one list: an error kind and a subrequest kind may not have the same
// name either.
TEST(KindNames, AreDistinct) {
  std::vector<std::string> names;
  for (int k = 0; k <= static_cast<int>(ErrorKind::unknown_code); ++k)
    names.push_back(kestravo::kind_name(static_cast<ErrorKind>(k)));
  for (int k = 0; k <= static_cast<int>(SubrequestKind::unknown_response); ++k)
    names.push_back(kestravo::kind_name(static_cast<SubrequestKind>(k)));
  // Sorting puts equal names side by side, the only place adjacent_find looks.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
