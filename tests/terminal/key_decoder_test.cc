// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_fixtures.h"

namespace {

using platform::KeyDecoder;

// Feeds the bytes; "|" in the script stands for a pause long enough for
// the rest of an escape sequence to be given up.
std::vector<int> decode(KeyDecoder& decoder, const std::string& script) {
  // Decoder state outlives the call, so a sequence begun in one script can be finished or given up
  // in the next.
  std::vector<int> codes;
  for (char c : script) {
    // A "|" never reaches the decoder as a byte. Codes are drained after every step, in a loop
    // because one byte can release several: the final A of ESC [ A yields both 0 and 72.
    if (c == '|')
      decoder.expire();
    else
      decoder.feed(static_cast<unsigned char>(c));
    while (decoder.has_code()) codes.push_back(decoder.take_code());
  }
  return codes;
}

struct Case {
  std::string bytes;
  std::vector<int> codes;
};

// All cases run on one decoder, in order, so each must leave it with nothing pending.
void expect_cases(KeyDecoder& decoder, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Names the failing script in the message, since many cases share the same two checks below.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decode(decoder, c.bytes), c.codes);
    // A sequence left half read here would swallow the first bytes of the next case and make that
    // one fail instead.
    EXPECT_FALSE(decoder.waiting());
  }
}

TEST(KeyDecoder, TypedCharactersAreTheirBytes) {
  // With an empty key list only the decoder's own table can answer.
  KeyDecoder decoder({});
  // The NUL case is built with std::string(1, '\0') because a "\0" literal would convert to an
  // empty string and feed nothing. Bytes above 0x7F must come out positive, 0xE9 as 233, which the
  // unsigned cast in decode() ensures.
  expect_cases(decoder, {
                            {"q", {'q'}},
                            {"G12\r", {'G', '1', '2', '\r'}},
                            {"\x7F\x08", {0x7F, 0x08}},
                            {"\xE9", {0xE9}},
                            {std::string(1, '\0'), {0, 3}},  // Ctrl-@, as the PC reports it
                        });
}

TEST(KeyDecoder, CommonSequencesBecomeZeroAndTheScanCode) {
  KeyDecoder decoder({});
  // Several spellings lead to one key: ESC [ A and ESC O A both give 0, 72, while ESC [ 1 ~, ESC [
  // 7 ~, ESC [ H and ESC O H all give 0, 71.
  expect_cases(decoder, {
                            {"\033[A", {0, 72}},   {"\033[B", {0, 80}},   {"\033[D", {0, 75}},
                            {"\033[C", {0, 77}},   {"\033OA", {0, 72}},   {"\033OD", {0, 75}},
                            {"\033[5~", {0, 73}},  {"\033[6~", {0, 81}},  {"\033[1~", {0, 71}},
                            {"\033[4~", {0, 79}},  {"\033[7~", {0, 71}},  {"\033[8~", {0, 79}},
                            {"\033[H", {0, 71}},   {"\033[F", {0, 79}},   {"\033OH", {0, 71}},
                            {"\033OF", {0, 79}},   {"\033[2~", {0, 82}},  {"\033[3~", {0, 83}},
                            {"\033OP", {0, 59}},   {"\033OS", {0, 62}},   {"\033[[A", {0, 59}},
                            {"\033[[E", {0, 63}},  {"\033[15~", {0, 63}}, {"\033[17~", {0, 64}},
                            {"\033[21~", {0, 68}}, {"\033[23~", {0, 133}}, {"\033[24~", {0, 134}},
                        });
}

TEST(KeyDecoder, KeysAndTextMixInOneRead) {
  KeyDecoder decoder({});
  // No pause is needed between keys: the ~ ends the sequence, so the b right after it is text
  // again.
  expect_cases(decoder, {
                            {"a\033[6~b", {'a', 0, 81, 'b'}},
                            {"\033[A\033[B", {0, 72, 0, 80}},
                        });
}

TEST(KeyDecoder, UnknownEscapeSequencesAreSwallowedWhole) {
  KeyDecoder decoder({});
  // The letter after a sequence shows where swallowing stops. If ESC [ 1 ; 5 A were dropped at the
  // semicolon, 5 and A would turn up before the q. The control byte that breaks off a sequence is
  // itself kept, so ESC [ 1 2 CR z gives CR and z.
  expect_cases(decoder, {
                            {"\033[1;5Aq", {'q'}},     // Ctrl-Up
                            {"\033[99~x", {'x'}},      // no such key
                            {"\033[?1;2cQ", {'Q'}},    // a terminal's answer
                            {"\033Ozy", {'y'}},        // ESC O and one byte
                            {"\033[[Zk", {'k'}},       // ESC [ [ and one byte
                            {"\033q", {}},             // Alt-q is no command letter
                            {"\033[|Q", {'Q'}},        // given up halfway
                            {"\033[12\rz", {'\r', 'z'}},  // a control byte breaks it off
                        });
}

TEST(KeyDecoder, EscAloneIsDeliveredOnceTheRestFailsToCome) {
  KeyDecoder decoder({});
  // Checked without expect_cases(), which requires that the decoder is not waiting at the end.
  // Here it must be, until the "|" of the next call releases the 27.
  EXPECT_EQ(decode(decoder, "\033"), std::vector<int>{});
  EXPECT_TRUE(decoder.waiting());
  EXPECT_EQ(decode(decoder, "|"), std::vector<int>{27});
  // A second ESC settles the first without a pause: ESC ESC [ A gives 27 at once and then 0, 72
  // for the new sequence.
  expect_cases(decoder, {
                            {"\033|q", {27, 'q'}},
                            {"\033\033[A", {27, 0, 72}},
                            {"\033\033|", {27, 27}},
                        });
}

TEST(KeyDecoder, TerminfoKeysComeFirst) {
  // A terminal whose Home sends ESC [ 1 ~ means Find there, not Home;
  // terminfo's own meaning wins over the common table.
  KeyDecoder decoder({{"\033[1~", 82}, {"\033[Z", 59}});
  // The first case overrides a common sequence, the second adds one, and the third is not in the
  // list, so it still gets 79 from the common table.
  expect_cases(decoder, {
                            {"\033[1~", {0, 82}},
                            {"\033[Z", {0, 59}},
                            {"\033[4~", {0, 79}},
                        });
}

// Feeds the decoder a key list taken from a terminfo entry instead of a handmade one. The expected
// codes equal those of the common table, so the entry's keys must not change them.
TEST(KeyDecoder, TheKeysOfARealTerminfoEntry) {
  const platform::TerminalCaps caps = testing_support::terminfo_caps("linux");
  KeyDecoder decoder(caps.keys);
  expect_cases(decoder, {
                            {"\033[[A", {0, 59}},
                            {"\033[[E", {0, 63}},
                            {"\033[1~", {0, 71}},
                            {"\033[4~", {0, 79}},
                            {"\033[6~", {0, 81}},
                            {"\033[A", {0, 72}},
                        });
}

}  // namespace
