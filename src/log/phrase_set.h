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
      : phrases_(phrases), lengths_{}, starting_{} {
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t n = 0;
      while (phrases_[i][n] != '\0') ++n;
      lengths_[i] = n;
      starting_[static_cast<unsigned char>(phrases_[i][0])] |= static_cast<std::uint8_t>(1u << i);
    }
  }

  // The first occurrences in the `length` characters at text.
  Ends first_ends(const char* text, std::size_t length) const {
    Ends ends;
    ends.fill(kAbsent);
    unsigned open = (1u << N) - 1;  // the phrases not found yet
    for (std::size_t at = 0; at < length && open != 0; ++at)
      open = look_at(text, at, length - at, open, ends);
    return ends;
  }

  // The same for a terminated text, whose length it also gives.
  Ends first_ends_terminated(const char* text, std::size_t& length) const {
    Ends ends;
    ends.fill(kAbsent);
    unsigned open = (1u << N) - 1;
    std::size_t at = 0;
    for (; text[at] != '\0' && open != 0; ++at) open = look_at(text, at, kAbsent, open, ends);
    length = open != 0 ? at : at + std::strlen(text + at);
    return ends;
  }

 private:
  // Tests the phrases that may start at text[at] (at most `room` characters
  // from there, or up to the terminator): returns those still not found.
  unsigned look_at(const char* text, std::size_t at, std::size_t room, unsigned open,
                   Ends& ends) const {
    unsigned candidates = starting_[static_cast<unsigned char>(text[at])] & open;
    for (; candidates != 0; candidates &= candidates - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(candidates));
      if (room >= lengths_[i] && matches(text + at, phrases_[i], room)) {
        ends[i] = at + lengths_[i];
        open &= ~(1u << i);
      }
    }
    return open;
  }

  // Whether the phrase is at `text`, which has `room` characters or ends at
  // its terminator (which matches no character of a phrase).
  static bool matches(const char* text, const char* phrase, std::size_t room) {
    for (std::size_t k = 1; phrase[k] != '\0'; ++k)
      if (k >= room || text[k] != phrase[k]) return false;
    return true;
  }

  std::array<const char*, N> phrases_;
  std::array<std::size_t, N> lengths_;
  std::array<std::uint8_t, 256> starting_;  // bit i: phrase i starts with this byte
};

// The phrases found in a text that rules may cut while they test it.
template <std::size_t N>
class PhrasesIn {
 public:
  PhrasesIn(const PhraseSet<N>& set, const char* text)
      : text_(text), ends_(set.first_ends_terminated(text, length_)) {}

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
