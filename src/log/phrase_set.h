// SPDX-License-Identifier: MIT
// A few phrases looked for in a line text at once: one pass over the text
// finds where each first occurs. A rule that cuts the text (see splitter.h)
// still asks afterwards whether a phrase is in what is left: it is when its
// first occurrence ends within the text's length now, since a cut only
// shortens the text and changes nothing before the cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestravo {

template <std::size_t N>
class PhraseSet {
  static_assert(N >= 1 && N <= 8, "a phrase set holds 1 to 8 phrases");

 public:
  // Where each phrase's first occurrence ends, kAbsent for one not found.
  using Ends = std::array<std::size_t, N>;
  static constexpr std::size_t kAbsent = ~std::size_t{0};

  // The phrases are literals: non-empty, and kept by pointer.
  constexpr explicit PhraseSet(const std::array<const char*, N>& phrases)
      : phrases_(phrases), lengths_{}, starting_{}, firsts_{} {
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t n = 0;
      while (phrases_[i][n] != '\0') ++n;
      lengths_[i] = n;
      const auto first = static_cast<unsigned char>(phrases_[i][0]);
      if (starting_[first] == 0) firsts_[first_count_++] = phrases_[i][0];
      starting_[first] |= static_cast<std::uint8_t>(1u << i);
    }
  }

  // The first occurrences in the `length` characters at text.
  Ends first_ends(const char* text, std::size_t length) const { return search<false>(text, length); }

  // The first occurrences in a read line text of `length` characters, as a
  // string: a zero byte within it ends it, so nothing after one is found.
  Ends first_ends_in_line(const char* text, std::size_t length) const {
    return search<true>(text, length);
  }

 private:
  template <bool kZeroEnds>
  Ends search(const char* text, std::size_t length) const {
    Ends ends;
    ends.fill(kAbsent);
    unsigned open = (1u << N) - 1;  // the phrases not found yet
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time: where one may start a phrase.
    for (; at + 16 <= length && open != 0; at += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      __m128i starts = _mm_setzero_si128();
      for (std::size_t k = 0; k < first_count_; ++k)
        starts = _mm_or_si128(starts, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(firsts_[k])));
      auto bits = static_cast<unsigned>(_mm_movemask_epi8(starts));
      if constexpr (kZeroEnds) {
        const auto zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_setzero_si128())));
        if (zeros != 0) {
          // The text ends at its first zero byte: only starts before it count.
          length = at + static_cast<std::size_t>(__builtin_ctz(zeros));
          bits &= (1u << __builtin_ctz(zeros)) - 1;
        }
      }
      for (; bits != 0 && open != 0; bits &= bits - 1) {
        const std::size_t here = at + static_cast<std::size_t>(__builtin_ctz(bits));
        open = look_at(text, here, length - here, open, ends);
      }
    }
#endif
    for (; at < length && open != 0; ++at) {
      if (kZeroEnds && text[at] == '\0') break;
      open = look_at(text, at, length - at, open, ends);
    }
    return ends;
  }

  // Tests the phrases that may start at text[at], `room` characters before
  // the end of the text: returns those still not found.
  unsigned look_at(const char* text, std::size_t at, std::size_t room, unsigned open,
                   Ends& ends) const {
    unsigned candidates = starting_[static_cast<unsigned char>(text[at])] & open;
    for (; candidates != 0; candidates &= candidates - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(candidates));
      // The first character matches; the second rules out most candidates
      // without a call.
      if (room >= lengths_[i] && (lengths_[i] == 1 || text[at + 1] == phrases_[i][1]) &&
          std::memcmp(text + at, phrases_[i], lengths_[i]) == 0) {
        ends[i] = at + lengths_[i];
        open &= ~(1u << i);
      }
    }
    return open;
  }

  std::array<const char*, N> phrases_;
  std::array<std::size_t, N> lengths_;
  std::array<std::uint8_t, 256> starting_;  // bit i: phrase i starts with this byte
  std::array<char, N> firsts_;  // the distinct first characters
  std::size_t first_count_ = 0;
};

// The phrases found in a text that rules may cut while they test it.
template <std::size_t N>
class PhrasesIn {
 public:
  PhrasesIn(const PhraseSet<N>& set, const char* text)
      : PhrasesIn(set, text, std::strlen(text)) {}
  // A line text whose read length is known; a zero byte within it ends it.
  PhrasesIn(const PhraseSet<N>& set, const char* text, std::size_t length)
      : text_(text), length_(length), ends_(set.first_ends_in_line(text, length)) {}

  // Whether phrase i is in the text as it is now.
  bool has(std::size_t i) const { return ends_[i] <= length_; }
  // Called after the text was cut.
  void text_cut() { length_ = std::strlen(text_); }

 private:
  const char* text_;
  std::size_t length_ = 0;
  typename PhraseSet<N>::Ends ends_;
};

}  // namespace kestravo
