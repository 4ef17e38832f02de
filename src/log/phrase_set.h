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

// A line text is searched sixteen bytes at a time: the buffer it lies in
// holds this many bytes past its end, whose values do not matter.
constexpr std::size_t kLineSearchPadding = 16;

template <std::size_t N>
class PhraseSet {
  static_assert(N >= 1 && N <= 8, "a phrase set holds 1 to 8 phrases");

 public:
  // Where each phrase's first occurrence ends, kAbsent for one not found.
  using Ends = std::array<std::size_t, N>;
  static constexpr std::size_t kAbsent = ~std::size_t{0};

  // The phrases are literals: non-empty, and kept by pointer.
  constexpr explicit PhraseSet(const std::array<const char*, N>& phrases)
      : phrases_(phrases), lengths_{}, starting_{}, patterns_{} {
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t n = 0;
      while (phrases_[i][n] != '\0') ++n;
      lengths_[i] = n;
      for (std::size_t k = 0; k < n && k < kPatternSize; ++k) patterns_[i][k] = phrases_[i][k];
      starting_[static_cast<unsigned char>(phrases_[i][0])] |= static_cast<std::uint8_t>(1u << i);
    }
  }

  // The first occurrences in the `length` characters at text.
  Ends first_ends(const char* text, std::size_t length) const { return search<false>(text, length); }

  // The first occurrences in a read line text of `length` characters, as a
  // string: a zero byte within it ends it, so nothing after one is found.
  // The text is followed by kLineSearchPadding bytes of its buffer.
  Ends first_ends_in_line(const char* text, std::size_t length) const {
    return search<true>(text, length);
  }
  // The same, and the text's length up to its first zero byte in `ended`.
  Ends first_ends_in_line(const char* text, std::size_t length, std::size_t& ended) const {
    return search<true>(text, length, &ended);
  }

 private:
  // A line (kLine): a zero byte ends the text, and the bytes past its end
  // may be read. Otherwise the last few characters are searched in a copy.
  template <bool kLine>
  Ends search(const char* text, std::size_t length, std::size_t* ended = nullptr) const {
    Ends ends;
    ends.fill(kAbsent);
    unsigned open = (1u << N) - 1;  // the phrases not found yet
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time: where a phrase's first two characters
    // stand, so that few places are looked at one by one.
    for (; at < length && open != 0; at += 16) {
      std::size_t room = length - at;  // the characters from here to the end
      const char* here = text + at;
      char tail[16];
      if (!kLine && room < 16) {
        // The last few characters, searched in a copy that zero bytes fill up.
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, here, room);
        here = tail;
      }
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
      // Each character's successor; past the end, a zero byte, which no
      // phrase holds.
      const int after = room > 16 ? static_cast<unsigned char>(here[16]) : 0;
      const __m128i next = _mm_or_si128(_mm_srli_si128(chunk, 1),
                                        _mm_slli_si128(_mm_cvtsi32_si128(after), 15));
      const unsigned in_text = room < 16 ? (1u << room) - 1 : 0xFFFFu;
      auto bits = static_cast<unsigned>(_mm_movemask_epi8(pair_starts(chunk, next))) & in_text;
      if constexpr (kLine) {
        const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(
                                   _mm_cmpeq_epi8(chunk, _mm_setzero_si128()))) &
                               in_text;
        if (zeros != 0) {
          // The text ends at its first zero byte.
          room = static_cast<std::size_t>(__builtin_ctz(zeros));
          length = at + room;
          bits &= (1u << room) - 1;
        }
      }
      for (; bits != 0 && open != 0; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctz(bits));
        open = look_at<kLine>(here, i, room - i, open, ends, at);
      }
    }
#else
    for (; at < length && open != 0; ++at) {
      if (kLine && text[at] == '\0') {
        length = at;
        break;
      }
      open = look_at<false>(text, at, length - at, open, ends, 0);
    }
#endif
    if (kLine && ended != nullptr) {
      // Once every phrase is found the search stops: the rest is looked
      // at for a zero byte only.
      if (at < length) length = at + strnlen(text + at, length - at);
      *ended = length;
    }
    return ends;
  }

#if defined(__SSE2__)
  // The places in a chunk where a phrase's first character stands with its
  // second right behind it (a one-character phrase: its character).
  __m128i pair_starts(__m128i chunk, __m128i next) const {
    __m128i starts = _mm_setzero_si128();
    for (std::size_t i = 0; i < N; ++i) {
      __m128i at = _mm_cmpeq_epi8(chunk, _mm_set1_epi8(phrases_[i][0]));
      if (lengths_[i] > 1) at = _mm_and_si128(at, _mm_cmpeq_epi8(next, _mm_set1_epi8(phrases_[i][1])));
      starts = _mm_or_si128(starts, at);
    }
    return starts;
  }
#endif

  // Tests the phrases that may start at text[at], `room` characters before
  // the end of the text: returns those still not found. The ends noted lie
  // `offset` further on.
  template <bool kLine>
  unsigned look_at(const char* text, std::size_t at, std::size_t room, unsigned open, Ends& ends,
                   std::size_t offset) const {
    unsigned candidates = starting_[static_cast<unsigned char>(text[at])] & open;
    for (; candidates != 0; candidates &= candidates - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(candidates));
      // The first character matches; the second rules out most candidates
      // without a call.
      if (room >= lengths_[i] && (lengths_[i] == 1 || text[at + 1] == phrases_[i][1]) &&
          same_as_phrase<kLine>(text + at, i)) {
        ends[i] = offset + at + lengths_[i];
        open &= ~(1u << i);
      }
    }
    return open;
  }

  // Whether the lengths_[i] characters at text are phrase i. A line text
  // is followed by kLineSearchPadding bytes, so sixteen may be loaded from
  // any place in it: a phrase is compared sixteen characters at a time.
  template <bool kLine>
  bool same_as_phrase(const char* text, std::size_t i) const {
#if defined(__SSE2__)
    if (kLine && lengths_[i] <= kPatternSize) {
      for (std::size_t k = 0; k < lengths_[i]; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
        const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(patterns_[i].data() + k));
        const std::size_t n = lengths_[i] - k < 16 ? lengths_[i] - k : 16;
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, want)));
        if ((differ & ((1u << n) - 1)) != 0) return false;
      }
      return true;
    }
#endif
    return std::memcmp(text, phrases_[i], lengths_[i]) == 0;
  }

  // Each phrase in a buffer of whole sixteens, zero bytes behind it.
  static constexpr std::size_t kPatternSize = 32;

  std::array<const char*, N> phrases_;
  std::array<std::size_t, N> lengths_;
  std::array<std::uint8_t, 256> starting_;  // bit i: phrase i starts with this byte
  std::array<std::array<char, kPatternSize>, N> patterns_;
};

// The phrases found in a text that rules may cut while they test it.
template <std::size_t N>
class PhrasesIn {
 public:
  // A string with nothing readable past its terminator: searched without
  // the line's padding.
  PhrasesIn(const PhraseSet<N>& set, const char* text)
      : text_(text), length_(std::strlen(text)), ends_(set.first_ends(text, length_)) {}
  // A line text whose read length is known (see first_ends_in_line).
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
