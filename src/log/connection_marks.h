// SPDX-License-Identifier: MIT
// Where the characters of a few classes stand in a line text, found sixteen
// at a time: one bit a character, for texts of up to 64 characters. A rule
// that knows its line's shape asks these marks where its delimiters are
// instead of stepping through the text one character at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/char_classes.h"
#include "log/phrase_set.h"

namespace kestravo {

// Bit i: character i of the text belongs to the class. A text's end may be
// marked too, as the place where a search for a delimiter ends.
class LineMarks {
 public:
  static constexpr std::size_t kMaxLength = 63;
  static constexpr std::size_t kNone = 64;

  bool any() const { return bits_ != 0; }

  // The first marked character at or after `from` (at most kMaxLength), or kNone.
  std::size_t first_from(std::size_t from) const {
    return static_cast<std::size_t>(std::countr_zero(bits_ & (~std::uint64_t{0} << from)));
  }
  // The first character at or after `from` (at most kMaxLength) that is not
  // marked, or kNone.
  std::size_t first_unmarked_from(std::size_t from) const {
    return static_cast<std::size_t>(std::countr_zero(~bits_ & (~std::uint64_t{0} << from)));
  }

  // Whether a character from `from` (below kMaxLength) up to `to` is marked.
  bool any_in(std::size_t from, std::size_t to) const { return first_from(from) < to; }

  // Passes each marked character's place to f, in order, while f returns true;
  // returns false when f stopped it.
  template <class F>
  bool each(F&& f) const {
    for (std::uint64_t bits = bits_; bits != 0; bits &= bits - 1)
      if (!f(static_cast<std::size_t>(std::countr_zero(bits)))) return false;
    return true;
  }

  void add(std::uint64_t bits) { bits_ |= bits; }
  // Marks the end of a text of `length` characters (at most kMaxLength).
  void mark_end(std::size_t length) { bits_ |= std::uint64_t{1} << length; }

 private:
  std::uint64_t bits_ = 0;
};

namespace marks_detail {

#if defined(__SSE2__)
// Sixteen bytes of 0x00, then sixteen of 0xFF: the sixteen from 16 - n on
// keep n bytes of a chunk and turn the rest into 0xFF, which no class holds.
alignas(32) inline constexpr unsigned char kKeepFirst[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

template <class... Classes, class... Marks>
[[gnu::always_inline]] inline void mark_chunk(__m128i bytes, std::size_t at, __m128i& least,
                                              Marks&... marks) {
  least = _mm_min_epu8(least, bytes);
  (marks.add(chunk_marks<Classes>(bytes) << at), ...);
}
#endif

}  // namespace marks_detail

// Marks, into each of `marks`, where the characters of the matching class
// stand in the `length` characters at text (at most LineMarks::kMaxLength),
// which are followed by kLineSearchPadding readable bytes; returns whether
// one of them is a zero byte. No class may hold the byte 0xFF. Characters
// past the length are never marked.
template <class... Classes, class... Marks>
[[gnu::always_inline]] inline bool mark_classes(const char* text, std::size_t length,
                                                Marks&... marks) {
  static_assert(sizeof...(Classes) == sizeof...(Marks), "one class for each marks");
  static_assert(!(Classes::has('\xFF') || ...), "0xFF stands for the bytes past the text");
#if defined(__SSE2__)
  static_assert(kLineSearchPadding >= 16, "a chunk may reach sixteen bytes past the text");
  using marks_detail::mark_chunk;
  const auto chunk = [text](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
  };
  __m128i least = _mm_set1_epi8(-1);
  if (length >= 16) {
    // Whole chunks, then the last sixteen characters, which overlap the
    // chunk before them: each is marked again, in its own place.
    std::size_t at = 0;
    for (; at + 16 < length; at += 16) mark_chunk<Classes...>(chunk(at), at, least, marks...);
    mark_chunk<Classes...>(chunk(length - 16), length - 16, least, marks...);
  } else {
    // The bytes past the text were read, and are made 0xFF.
    const __m128i past = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(marks_detail::kKeepFirst + 16 - length));
    mark_chunk<Classes...>(_mm_or_si128(chunk(0), past), 0, least, marks...);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
#else
  bool zero = false;
  for (std::size_t at = 0; at < length; ++at) {
    zero = zero || text[at] == '\0';
    (marks.add(std::uint64_t{Classes::has(text[at])} << at), ...);
  }
  return zero;
#endif
}

}  // namespace kestravo
