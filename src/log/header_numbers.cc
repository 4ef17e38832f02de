// SPDX-License-Identifier: MIT
#include "log/header_numbers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/decimal.h"

namespace kestravo {

namespace {

using F = HeaderNumberFields;
static_assert(F::kNodeWidth == 6 && F::kAmountWidth == 4 && F::kRcvdAt - F::kSentAt == 9,
              "the lanes below are laid out for these places");

// The general read, one field at a time; false when a field is not usual.
[[maybe_unused]] bool read_field_by_field(const char* h, HeaderNumbers& out) {
  const auto usual = [](const char* field, std::size_t width) {
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    while (i < width && field[i] >= '0' && field[i] <= '9') ++i;
    return i == width;
  };
  if (!usual(h + F::kNodeAt, F::kNodeWidth) || !usual(h + F::kSentAt, F::kAmountWidth) ||
      !usual(h + F::kRcvdAt, F::kAmountWidth))
    return false;
  out = {read_decimal32(h + F::kNodeAt, F::kNodeWidth), read_decimal32(h + F::kSentAt, F::kAmountWidth),
         read_decimal32(h + F::kRcvdAt, F::kAmountWidth)};
  return true;
}

}  // namespace

#if defined(__SSE2__)
// The three fields in the sixteen lanes of one vector: two blank lanes and
// the node's six characters (lanes 0 to 7), the amount received (8 to 11)
// and the amount sent (12 to 15). Two loads: the bytes from the node's
// place less two, and the amount received moved down from a second.
bool read_usual_header_numbers(const char* h, HeaderNumbers& out) {
  constexpr std::size_t kFirst = F::kNodeAt - 2;  // lanes 12-15: the amount sent
  constexpr std::size_t kSecond = F::kRcvdAt - 12;
  static_assert(F::kSentAt == kFirst + 12, "the amount sent fills lanes 12 to 15");
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kFirst));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kSecond));
  const __m128i node_and_sent = _mm_set_epi32(-1, 0, -1, static_cast<int>(0xFFFF0000u));
  const __m128i rcvd_lanes = _mm_set_epi32(0, -1, 0, 0);
  const __m128i pad = _mm_set_epi32(0, 0, 0, 0x2020);  // lanes 0 and 1: blanks
  const __m128i lanes = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(first, node_and_sent),
                   _mm_and_si128(_mm_srli_si128(second, 4), rcvd_lanes)),
      pad);
  // Digits and blanks, a bit a lane. Bytes from 0x80 up compare as
  // negative: not digits.
  const __m128i is_digit = _mm_and_si128(_mm_cmpgt_epi8(lanes, _mm_set1_epi8('0' - 1)),
                                         _mm_cmplt_epi8(lanes, _mm_set1_epi8('9' + 1)));
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_set1_epi8(' '))));
  // Each lane a digit or a blank, and no blank right after a digit of the
  // same field (lanes 0, 8 and 12 begin the fields).
  constexpr unsigned kFieldStarts = (1u << 0) | (1u << 8) | (1u << 12);
  if ((digits | blanks) != 0xFFFFu || ((digits << 1) & blanks & ~kFieldStarts) != 0) return false;
  // The digits' values, blanks as leading zeros; then pairs, then fours.
  const __m128i values = _mm_and_si128(_mm_sub_epi8(lanes, _mm_set1_epi8('0')), is_digit);
  const __m128i high = _mm_and_si128(values, _mm_set1_epi16(0x00FF));  // the first digit of a pair
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(high, _mm_set1_epi16(10)), _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // first pair x 100 + second
  const int node_high = _mm_cvtsi128_si32(fours);
  const int node_low = _mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 0x55));
  out.node = node_high * 10000 + node_low;
  out.rcvd = _mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 0xAA));
  out.sent = _mm_cvtsi128_si32(_mm_shuffle_epi32(fours, 0xFF));
  return true;
}
#else
bool read_usual_header_numbers(const char* h, HeaderNumbers& out) { return read_field_by_field(h, out); }
#endif

}  // namespace kestravo
