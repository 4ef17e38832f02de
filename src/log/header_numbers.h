// SPDX-License-Identifier: MIT
// The three numbers of a header line (the node, and the amounts sent and
// received) read at once from their fixed places, as the field-by-field
// read of each (read_decimal32_field) reads them.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Which node fields read_header_numbers takes: the usual one alone
// (blanks, then digits up to its end), or also digits followed by blanks,
// a node written from the start of its field.
enum class NodeFields { kToTheEnd, kFromEitherEnd };

// The numbers of the header at h (kBytesRead bytes readable), when each
// amount is the usual field (blanks, then digits up to its end, or blanks
// only) and the node one of the fields `kNode` names. False for any other
// field, and `out` is then not set. Inline where it is a few vector steps:
// every header has them.
template <NodeFields kNode>
bool read_header_numbers(const char* h, HeaderNumbers& out);

#if defined(__SSE2__)
namespace header_numbers_detail {

// A node whose digits end k places before its field's end reads as if k
// zeros followed them: times ceil(2^40 / 10^k), then less 40 bits, gives
// it back exactly (below 10^6, the error stays under 2^40).
constexpr std::uint64_t scale_down(int k) {
  std::uint64_t ten_to_k = 1;
  for (int i = 0; i < k; ++i) ten_to_k *= 10;
  return ((std::uint64_t{1} << 40) + ten_to_k - 1) / ten_to_k;
}
// By the lane of the node's last digit (2 to 7).
inline constexpr std::uint64_t kScaleByLastLane[8] = {0, 0, scale_down(5), scale_down(4),
                                                      scale_down(3), scale_down(2), scale_down(1),
                                                      scale_down(0)};

}  // namespace header_numbers_detail

template <NodeFields kNode>
inline bool read_header_numbers(const char* h, HeaderNumbers& out) {
  using F = HeaderNumberFields;
  static_assert(F::kNodeWidth == 6 && F::kAmountWidth == 4 && F::kRcvdAt - F::kSentAt == 9,
                "the lanes below are laid out for these places");
  // The three fields in the sixteen lanes of one vector: two lanes not
  // looked at and the node's six characters (lanes 0 to 7), the amount
  // received (8 to 11) and the amount sent (12 to 15). Two loads, from the
  // node's place less two and from the amount received's less twelve; the
  // high half made of the last four lanes of each.
  constexpr std::size_t kFirst = F::kNodeAt - 2;
  constexpr std::size_t kSecond = F::kRcvdAt - 12;
  static_assert(F::kSentAt == kFirst + 12, "the amount sent fills lanes 12 to 15");
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kFirst));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kSecond));
  const __m128i lanes = _mm_castpd_si128(
      _mm_move_sd(_mm_castsi128_pd(_mm_unpackhi_epi32(second, first)), _mm_castsi128_pd(first)));
  // A digit's lane less '0' holds 0 to 9; any other byte's holds more,
  // compared without sign.
  const __m128i less_zeros = _mm_sub_epi8(lanes, _mm_set1_epi8('0'));
  const __m128i is_digit =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(less_zeros, _mm_set1_epi8(9)), less_zeros),
                    _mm_set_epi32(-1, -1, -1, static_cast<int>(0xFFFF0000u)));  // not lanes 0 and 1
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_set1_epi8(' '))));
  // Each lane a digit or a blank (lanes 0 and 1 count as leading blanks),
  // and no blank right after a digit of the same field (lanes 8 and 12
  // begin the amounts), but in a node written from its start.
  constexpr unsigned kLeadingLanes = 0x3u;
  constexpr unsigned kAmountStarts = (1u << 8) | (1u << 12);
  constexpr unsigned kNodeLanes = 0xFFu;
  if ((digits | blanks | kLeadingLanes) != 0xFFFFu) return false;
  const unsigned blank_after_digit = (digits << 1) & blanks & ~kAmountStarts;
  if constexpr (kNode == NodeFields::kToTheEnd) {
    if (blank_after_digit != 0) return false;
  }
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
  std::int32_t node = _mm_cvtsi128_si32(fours) * 10000 + _mm_extract_epi16(fours, 2);
  if constexpr (kNode == NodeFields::kFromEitherEnd) {
    if (blank_after_digit != 0) {
      // The node's digits one run (adding its lowest digit's bit carries
      // out of the run), and the amounts usual; the node's trailing
      // blanks read as zeros are taken off again.
      const unsigned node_digits = digits & kNodeLanes;
      if ((blank_after_digit & ~kNodeLanes) != 0 ||
          ((node_digits + (node_digits & (0u - node_digits))) & node_digits) != 0)
        return false;
      const std::uint64_t scale = header_numbers_detail::kScaleByLastLane[31 - __builtin_clz(node_digits)];
      node = static_cast<std::int32_t>((static_cast<std::uint64_t>(node) * scale) >> 40);
    }
  }
  out.node = node;
  out.rcvd = _mm_extract_epi16(fours, 4);
  out.sent = _mm_extract_epi16(fours, 6);
  return true;
}
#endif

}  // namespace kestravo
