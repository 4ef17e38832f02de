// SPDX-License-Identifier: MIT
// The three numbers of a header line (the node, and the amounts sent and
// received) read at once from their fixed places, as the field-by-field
// read of each (read_decimal32_field) reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestravo {

// Where the fields stand in a header line, from its '=' on, and their widths.
struct HeaderNumberFields {
  static constexpr std::size_t kNodeAt = 21;
  static constexpr std::size_t kNodeWidth = 6;
  static constexpr std::size_t kSentAt = 31;
  static constexpr std::size_t kRcvdAt = 40;
  static constexpr std::size_t kAmountWidth = 4;
  // The bytes at the header that the read looks at.
  static constexpr std::size_t kBytesRead = kRcvdAt + kAmountWidth;
};

struct HeaderNumbers {
  std::int32_t node;
  std::int32_t sent;
  std::int32_t rcvd;
};

// The numbers of the header at h (kBytesRead bytes readable), when each of
// the three fields is the usual one: blanks, then digits up to its end (or
// blanks only). False for any other field, and `out` is then not set.
// Inline where it is a few vector steps: every header has them.
#if defined(__SSE2__)
inline bool read_usual_header_numbers(const char* h, HeaderNumbers& out) {
  using F = HeaderNumberFields;
  static_assert(F::kNodeWidth == 6 && F::kAmountWidth == 4 && F::kRcvdAt - F::kSentAt == 9,
                "the lanes below are laid out for these places");
  // The three fields in the sixteen lanes of one vector: two lanes not
  // looked at and the node's six characters (lanes 0 to 7), the amount
  // received (8 to 11) and the amount sent (12 to 15). One load from the
  // node's place less two; the amount received put in as two words.
  constexpr std::size_t kFirst = F::kNodeAt - 2;
  static_assert(F::kSentAt == kFirst + 12, "the amount sent fills lanes 12 to 15");
  std::uint16_t rcvd_words[2];
  std::memcpy(rcvd_words, h + F::kRcvdAt, sizeof rcvd_words);
  const __m128i lanes = _mm_insert_epi16(
      _mm_insert_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kFirst)), rcvd_words[0], 4),
      rcvd_words[1], 5);
  // A digit's lane less '0' holds 0 to 9; any other byte's holds more,
  // compared without sign.
  const __m128i less_zeros = _mm_sub_epi8(lanes, _mm_set1_epi8('0'));
  constexpr unsigned kLeadingLanes = 0x3u;
  const __m128i is_digit =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(less_zeros, _mm_set1_epi8(9)), less_zeros),
                    _mm_set_epi32(-1, -1, -1, static_cast<int>(0xFFFF0000u)));  // not lanes 0 and 1
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_set1_epi8(' '))));
  // Each lane a digit or a blank (lanes 0 and 1 count as leading blanks),
  // and no blank right after a digit of the same field (lanes 8 and 12
  // begin the amounts).
  constexpr unsigned kAmountStarts = (1u << 8) | (1u << 12);
  if ((digits | blanks | kLeadingLanes) != 0xFFFFu || ((digits << 1) & blanks & ~kAmountStarts) != 0)
    return false;
  // The digits' values, blanks as leading zeros. Pairs: a word of the
  // digits d (first) and e, times 256 * 10 + 1, holds 10 * d + e in its
  // high byte. Then fours: the first pair times 100 and the second.
  const __m128i values = _mm_and_si128(less_zeros, is_digit);
  __m128i pair_weights = _mm_set1_epi16(256 * 10 + 1);
  // One multiply, which the compiler would otherwise spell as four shifts and adds.
  __asm__("" : "+x"(pair_weights));
  const __m128i pairs = _mm_srli_epi16(_mm_mullo_epi16(values, pair_weights), 8);
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  // Every four below 10,000: each in the low word of its lane.
  out.node = _mm_cvtsi128_si32(fours) * 10000 + _mm_extract_epi16(fours, 2);
  out.rcvd = _mm_extract_epi16(fours, 4);
  out.sent = _mm_extract_epi16(fours, 6);
  return true;
}
#else
bool read_usual_header_numbers(const char* h, HeaderNumbers& out);
#endif

}  // namespace kestravo
