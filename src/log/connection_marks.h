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

// Bit i: character i of the text belongs to the class.
class LineMarks {
 public:
  static constexpr std::size_t kMaxLength = 64;
  static constexpr std::size_t kNone = kMaxLength;

  bool any() const { return bits_ != 0; }

  // The first marked character at or after `from` (below kMaxLength), or kNone.
  std::size_t first_from(std::size_t from) const {
    const std::uint64_t bits = bits_ & (~std::uint64_t{0} << from);
    return bits != 0 ? static_cast<std::size_t>(std::countr_zero(bits)) : kNone;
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
  void keep(std::uint64_t bits) { bits_ &= bits; }

 private:
  std::uint64_t bits_ = 0;
};

// Marks, into each of `marks`, where the characters of the matching class
// stand in the `length` characters at text (at most LineMarks::kMaxLength),
// which are followed by kLineSearchPadding readable bytes. Characters past
// the length are never marked.
template <class... Classes, class... Marks>
void mark_classes(const char* text, std::size_t length, Marks&... marks) {
  static_assert(sizeof...(Classes) == sizeof...(Marks), "one class for each marks");
#if defined(__SSE2__)
  static_assert(kLineSearchPadding >= 16, "a chunk may reach sixteen bytes past the text");
  for (std::size_t at = 0; at < length; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    (marks.add(chunk_marks<Classes>(bytes) << at), ...);
  }
  // The last chunk's bytes past the text were read but are not marked.
  if (length < LineMarks::kMaxLength) (marks.keep((std::uint64_t{1} << length) - 1), ...);
#else
  for (std::size_t at = 0; at < length; ++at)
    (marks.add(std::uint64_t{Classes::has(text[at])} << at), ...);
#endif
}

}  // namespace kestravo
