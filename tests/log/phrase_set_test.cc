// SPDX-License-Identifier: MIT
#include "log/phrase_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using kestravo::PhraseSet;
using kestravo::PhrasesIn;

// Phrases that share first letters, overlap and contain one another.
constexpr PhraseSet<4> kSet({"Connected", "Connection Failure", "on", "n"});
// The result for a phrase that doesn't occur. The set's own constant is used, so the expected
// values hold whatever number it is.
constexpr std::size_t kAbsent = PhraseSet<4>::kAbsent;

struct FindCase {
  const char* name;
  std::string text;
  std::array<std::size_t, 4> ends;
  // Searched as a read line text, which a zero byte ends, in a buffer that
  // holds phrases past its end: they are never found.
  bool line = false;
};

std::ostream& operator<<(std::ostream& os, const FindCase& c) { return os << c.name; }

class FirstEnds : public ::testing::TestWithParam<FindCase> {};

TEST_P(FirstEnds, AreWhereEachPhraseFirstEnds) {
  const FindCase& c = GetParam();
  const std::string buffer = c.text + "nConnected on n Connection Failure";
  static_assert(kestravo::kLineSearchPadding <= 34);
  EXPECT_EQ(c.line ? kSet.first_ends_in_line(buffer.data(), c.text.size())
                   : kSet.first_ends(c.text.data(), c.text.size()),
            c.ends);
  if (c.line) {
    // The line's length up to its first zero byte comes with the search.
    std::size_t ended = 99;
    EXPECT_EQ(kSet.first_ends_in_line(buffer.data(), c.text.size(), ended), c.ends);
    EXPECT_EQ(ended, std::min(c.text.find('\0'), c.text.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FirstEnds,
    ::testing::Values(
        FindCase{"Empty", "", {kAbsent, kAbsent, kAbsent, kAbsent}},
        FindCase{"NoneThere", "xyz", {kAbsent, kAbsent, kAbsent, kAbsent}},
        FindCase{"InsideALongerPhrase", "Connection Failure", {kAbsent, 18, 3, 3}},
        FindCase{"FirstOfSeveral", "on on Connected Connected", {15, kAbsent, 2, 2}},
        FindCase{"AtTheVeryEnd", "abc Connected", {13, kAbsent, 7, 7}},
        FindCase{"CutShortAtTheEnd", "Connecte", {kAbsent, kAbsent, 3, 3}},
        // A zero byte is a character like any other within the length.
        FindCase{"PastAZeroByte", std::string("x\0on", 4), {kAbsent, kAbsent, 4, 4}},
        // Texts searched sixteen characters at a time, then to their end.
        FindCase{"AcrossSixteenCharacters", std::string(15, 'x') + "Connected", {24, kAbsent, 18, 18}},
        FindCase{"FirstsInLaterSixteens",
                 std::string(33, '.') + "Connection Failure" + std::string(7, '.') + "Connected",
                 {67, 51, 36, 36}},
        FindCase{"EndingAtSixteen", std::string(14, '.') + "on", {kAbsent, kAbsent, 16, 16}},
        FindCase{"AcrossSixteenByOne", std::string(15, '.') + "on", {kAbsent, kAbsent, 17, 17}},
        FindCase{"InTheLastFewCharacters", std::string(32, 'y') + "xon", {kAbsent, kAbsent, 35, 35}},
        FindCase{"CandidatesThatAreNotPhrases", std::string(40, 'C') + std::string(20, 'o'),
                 {kAbsent, kAbsent, kAbsent, kAbsent}},
        // As line texts: nothing at or after the first zero byte is found.
        FindCase{"LineWithoutAZeroByte", "abc Connected", {13, kAbsent, 7, 7}, true},
        FindCase{"LineStartingWithAZeroByte", std::string("\0on", 3),
                 {kAbsent, kAbsent, kAbsent, kAbsent}, true},
        FindCase{"LinePhraseBeforeAZeroByte", std::string("on\0Connected", 12),
                 {kAbsent, kAbsent, 2, 2}, true},
        FindCase{"LineZeroByteInTheFirstSixteen",
                 std::string("xn\0", 3) + std::string(20, 'x') + "Connected",
                 {kAbsent, kAbsent, kAbsent, 2}, true},
        FindCase{"LineZeroByteInALaterSixteen",
                 std::string(20, '.') + "on" + std::string(1, '\0') + std::string(20, '.') +
                     "Connected",
                 {kAbsent, kAbsent, 22, 22}, true},
        FindCase{"LinePhraseCutByAZeroByte", std::string(10, '.') + std::string("Connec\0ted", 10),
                 {kAbsent, kAbsent, 13, 13}, true},
        FindCase{"LinePhraseCutByItsEnd", "Connecte", {kAbsent, kAbsent, 3, 3}, true},
        FindCase{"LineEmpty", "", {kAbsent, kAbsent, kAbsent, kAbsent}, true},
        // A phrase of more than sixteen characters is compared to its end.
        FindCase{"LineLongPhraseDifferingPastSixteen", "Connection Failurx Connected",
                 {28, kAbsent, 3, 3}, true},
        FindCase{"LineLongPhraseDifferingInItsFirstSixteen", "Connection Fbilure",
                 {kAbsent, kAbsent, 3, 3}, true},
        // Every phrase found ends the search, not the look for a zero byte.
        FindCase{"LineZeroByteAfterEveryPhrase",
                 "Connection Failure Connected" + std::string(20, '.') + std::string("\0xy", 3),
                 {28, 18, 3, 3}, true},
        FindCase{"LineOfSixteenEndingInAPhrase", std::string(14, '.') + "on",
                 {kAbsent, kAbsent, 16, 16}, true},
        FindCase{"LineAcrossSixteenByOne", std::string(15, '.') + "on", {kAbsent, kAbsent, 17, 17},
                 true},
        FindCase{"LineInItsLastFewCharacters", std::string(32, 'y') + "xo",
                 {kAbsent, kAbsent, kAbsent, kAbsent}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhrasesIn, ALineTextEndsAtItsFirstZeroByte) {
  const std::string text = std::string("on\0Connected", 12) + std::string(16, '.');
  const PhrasesIn<4> phrases(kSet, text.data(), 12);
  EXPECT_TRUE(phrases.has(2));
  EXPECT_FALSE(phrases.has(0));
}

TEST(PhrasesIn, ASeenPhraseIsGoneOnceTheTextIsCutBeforeItsEnd) {
  char text[] = "Connected 'X' on";
  PhrasesIn<4> phrases(kSet, text);
  // Asked before the first cut on purpose: an answer already given must change once the text gets
  // shorter.
  EXPECT_TRUE(phrases.has(0));
  EXPECT_TRUE(phrases.has(2));
  text[10] = '\0';  // "Connected " is left
  // The text is changed in place behind the object's back, so text_cut has to follow each new zero
  // byte before has is asked again.
  phrases.text_cut();
  EXPECT_TRUE(phrases.has(0));
  text[3] = '\0';  // "Con": "on" ends at 3, "n" at 3
  phrases.text_cut();
  EXPECT_FALSE(phrases.has(0));
  // An end equal to the remaining length still counts as present; only a cut before the end
  // removes the phrase.
  EXPECT_TRUE(phrases.has(2));
  EXPECT_TRUE(phrases.has(3));
  text[2] = '\0';
  phrases.text_cut();
  EXPECT_FALSE(phrases.has(2));
  EXPECT_FALSE(phrases.has(3));
  EXPECT_FALSE(phrases.has(1));
}

TEST(PhrasesIn, AgreeWithASearchOfTheTextForEveryCut) {
  const std::string line = "Tried on Connection Failure, Connected 'n' on";
  // The last round puts the zero where the terminator already stands, so the uncut line is checked
  // too.
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    std::string text = line;
    PhrasesIn<4> phrases(kSet, text.data());
    text[cut] = '\0';
    phrases.text_cut();
    for (std::size_t i = 0; i < 4; ++i) {
      // Same order as in kSet, since i indexes both.
      const char* phrase[] = {"Connected", "Connection Failure", "on", "n"};
      EXPECT_EQ(phrases.has(i), std::strstr(text.c_str(), phrase[i]) != nullptr)
          << "cut " << cut << ", phrase " << phrase[i];
    }
  }
}

}  // namespace
