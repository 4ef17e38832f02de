// SPDX-License-Identifier: MIT
// The eight-at-once digit reads against a read of one character at a time:
// which of eight characters are no digits, where the first of them stands,
// and the number of a run of one to eight digits moved to the top of a word.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "log/decimal.h"

namespace {

using namespace kestravo::decimal_words;

// The characters that tell digits from others at the edges: the digits'
// neighbours in the code, the zero byte, the blank, high bytes.
const std::string kSamples = std::string("0123456789/:") + '\0' + " \x7f\x80\xb9\xba\xff" + "a";

std::uint64_t word_of(const std::string& eight) { return load(eight.data()); }

std::size_t first_other(const std::string& eight) {
  for (std::size_t i = 0; i < 8; ++i)
    if (eight[i] < '0' || eight[i] > '9') return i;
  return 8;
}

// Each sample at each place of a word of digits, and two samples together,
// so that a carry or a borrow between bytes would show below the first:
// `check` is called with each such word.
template <class Check>
void for_each_sample_word(const Check& check) {
  for (std::size_t i = 0; i < 8; ++i) {
    for (const char a : kSamples) {
      for (const char b : kSamples) {
        std::string eight = "73914682";
        eight[i] = a;
        if (i + 1 < 8) eight[i + 1] = b;
        check(eight);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(DecimalWords, FirstNotDigitMarksTheFirstOtherCharacterAndNoneBefore) {
  for_each_sample_word([](const std::string& eight) {
    const std::uint64_t marks = first_not_digit(less_zeros(word_of(eight)));
    const std::size_t expected = first_other(eight);
    const std::size_t found =
        marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    ASSERT_EQ(found, expected) << testing::PrintToString(eight);
    if (marks != 0) {
      ASSERT_EQ(std::countr_zero(marks) % 8, 7);
    }
  });
}

// The same words: every byte that is no digit is marked, and no other.
TEST(DecimalWords, NotDigitsMarksEveryOtherCharacterAlone) {
  for_each_sample_word([](const std::string& eight) {
    const std::uint64_t marks = not_digits(less_zeros(word_of(eight)));
    for (std::size_t k = 0; k < 8; ++k) {
      const bool other = eight[k] < '0' || eight[k] > '9';
      ASSERT_EQ((marks >> (8 * k + 7)) & 1, other ? 1u : 0u) << eight << " byte " << k;
    }
    ASSERT_EQ(marks & ~kHigh, 0u);
  });
}

// Runs of one to eight digits, each digit at each place, moved to the top
// of the word as the reads move them: their number as read one at a time.
TEST(DecimalWords, ValueOfEightReadsEveryRunLength) {
  for (std::size_t run = 1; run <= 8; ++run) {
    for (std::size_t at = 0; at < run; ++at) {
      for (char d = '0'; d <= '9'; ++d) {
        for (const char* base : {"00000000", "99999999", "31415926", "10000001"}) {
          std::string eight = std::string(base, run) + std::string(8 - run, 'x');
          eight[at] = d;
          std::uint32_t expected = 0;
          for (std::size_t i = 0; i < run; ++i) expected = expected * 10 + (eight[i] - '0');
          const std::uint64_t digits = less_zeros(word_of(eight));
          const std::uint64_t top = run == 8 ? digits : digits << (8 * (8 - run));
          ASSERT_EQ(value_of_eight(top), expected) << eight.substr(0, run);
        }
      }
    }
  }
}

}  // namespace
