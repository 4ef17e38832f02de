// SPDX-License-Identifier: MIT
// Where a node stands in a table of the totals' capacity of nodes: looked
// for in every entry that brings a node line, so the whole table is
// compared at once rather than one node after another.
#pragma once

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "totals/total_struct.h"

namespace kestravo {

// The position of `node` among the first `count` (0 to kMaxTotalNodes) of
// `nodes`, or -1 when it is not among them. The nodes past `count` are
// read too (they must hold some value), but are never found.
inline int node_position(const std::uint16_t* nodes, int count, std::uint16_t node) {
  static_assert(kMaxTotalNodes == 20, "the table is compared as 8 + 8 + 4 nodes");
#if defined(__SSE2__)
  const std::uint32_t listed = (std::uint32_t{1} << count) - 1;
  const __m128i key = _mm_set1_epi16(static_cast<short>(node));
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes + 8));
  const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(nodes + 16));
  // Each node compared becomes one byte of a mask, 0xff where it matches.
  const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_packs_epi16(_mm_cmpeq_epi16(first, key), _mm_cmpeq_epi16(second, key))));
  const auto high = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(last, key), _mm_setzero_si128())));
  const std::uint32_t found = (low | (high << 16)) & listed;
  return found != 0 ? std::countr_zero(found) : -1;
#else
  for (int i = 0; i < count; ++i)
    if (nodes[i] == node) return i;
  return -1;
#endif
}

}  // namespace kestravo
