// SPDX-License-Identifier: MIT
// Classes of characters a line rule looks for, each tested for one
// character and for sixteen at once (a chunk of a line text).
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestravo {

// A class of characters: any of Cs.
template <char... Cs>
struct CharClass {
  static constexpr bool has(char c) { return ((c == Cs) || ...); }
#if defined(__SSE2__)
  static __m128i hits(__m128i chunk) {
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Cs)))), ...);
    return hit;
  }
#endif
};

// A class of characters: those from First to Last, tested at once.
template <char First, char Last>
struct CharRange {
  static_assert(First > 0 && First <= Last, "a range of plain characters");
  static constexpr bool has(char c) { return c >= First && c <= Last; }
#if defined(__SSE2__)
  static __m128i hits(__m128i chunk) {
    // c - First, as an unsigned byte, below the count of the range; the
    // compare is signed, so both sides are moved by 0x80.
    constexpr int kCount = Last - First + 1;
    const __m128i moved = _mm_add_epi8(chunk, _mm_set1_epi8(static_cast<char>(0x80 - First)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(kCount - 0x80)));
  }
#endif
};

// The characters of any of the classes.
template <class... Classes>
struct AnyOf {
  static constexpr bool has(char c) { return (Classes::has(c) || ...); }
#if defined(__SSE2__)
  static __m128i hits(__m128i chunk) {
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, Classes::hits(chunk))), ...);
    return hit;
  }
#endif
};

#if defined(__SSE2__)
template <class Class>
std::uint64_t chunk_marks(__m128i chunk) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(Class::hits(chunk))));
}
#endif

}  // namespace kestravo
