// SPDX-License-Identifier: MIT
// The phrases that code a sub-request line, in the order they are tested,
// and their prefixes; and the first of them in a short text, found from
// where the phrases' first letters and first blanks stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/message_pieces.h"

namespace kestravo {

// Tested in this order; the first phrase found decides.
inline constexpr std::array<const char*, 7> kSubrequestPhrases = {
    "Tried to subscribe", "Added as subscriber", "Was deleted", "Was already subscribed",
    "don't host it",      "Successfully subscribed", "Was unsubscribed"};

// The prefix of each phrase, and last the one for a line with none of them.
inline constexpr std::array<const char*, kSubrequestPhrases.size() + 1> kSubrequestPrefixes = {
    "0/", "1/", "2/", "3/", "4/", "-0/", "-1/", "-2/"};
inline constexpr std::size_t kNoSubrequestPhrase = kSubrequestPhrases.size();

// Where a phrase's first blank stands, counted from its start.
constexpr std::size_t first_blank_in(const char* phrase) {
  std::size_t i = 0;
  while (phrase[i] != ' ' && phrase[i] != '\0') ++i;
  return i;
}

// The prefixes, each to be written with one move.
inline constexpr auto kSubrequestPrefixWords = [] {
  std::array<TextPrefix, kSubrequestPrefixes.size()> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = TextPrefix(kSubrequestPrefixes[i]);
  return words;
}();

namespace subrequest_phrases_detail {

// A phrase as two windows of 16 bytes, its first 16 and its last 16 (a
// shorter phrase is both), each with the bits of the bytes that count.
struct Pattern {
  alignas(16) char head[16] = {};
  alignas(16) char tail[16] = {};
  std::size_t length = 0;
  std::size_t tail_at = 0;  // where the tail window starts in the phrase
  unsigned head_bits = 0;
  unsigned tail_bits = 0;
};

struct Patterns {
  Pattern of[kSubrequestPhrases.size()];
  unsigned char starting[256] = {};  // bit i: phrase i starts with this byte
  constexpr Patterns() {
    for (std::size_t i = 0; i < kSubrequestPhrases.size(); ++i) {
      const char* phrase = kSubrequestPhrases[i];
      Pattern& p = of[i];
      while (phrase[p.length] != '\0') ++p.length;
      const std::size_t window = p.length < 16 ? p.length : 16;
      p.tail_at = p.length - window;
      for (std::size_t k = 0; k < window; ++k) {
        p.head[k] = phrase[k];
        p.tail[k] = phrase[p.tail_at + k];
      }
      p.head_bits = p.tail_bits = (1u << window) - 1;
      starting[static_cast<unsigned char>(phrase[0])] |= static_cast<unsigned char>(1u << i);
    }
  }
};
inline constexpr Patterns kPatterns;

static_assert([] {
  for (const Pattern& p : kPatterns.of)
    if (p.length == 0 || p.length > 32) return false;
  return true;
}(), "every phrase lies in its two windows");

// Whether phrase i stands at text + at and ends by text + length (16 bytes
// readable from every place up to the end of the phrase).
inline bool phrase_at(const char* text, std::size_t at, std::size_t length, std::size_t i) {
  const Pattern& p = kPatterns.of[i];
  if (length - at < p.length) return false;
#if defined(__SSE2__)
  const auto same = [](const char* here, const char* want) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here)),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(want)))));
  };
  return (same(text + at, p.head) & p.head_bits) == p.head_bits &&
         (same(text + at + p.tail_at, p.tail) & p.tail_bits) == p.tail_bits;
#else
  return std::memcmp(text + at, kSubrequestPhrases[i], p.length) == 0;
#endif
}

}  // namespace subrequest_phrases_detail

// The index of the first phrase, in table order, that lies wholly in the
// `length` characters at text (fewer than 64, no zero byte among them, 32
// bytes readable from each), or kNoSubrequestPhrase. `places` marks at
// least every place where a phrase starts.
inline std::size_t first_subrequest_phrase(const char* text, std::size_t length, CharMask places) {
  using subrequest_phrases_detail::kPatterns;
  unsigned found = 0;  // bit i: phrase i
  for (CharMask at = places & ((CharMask{1} << length) - 1); at != 0 && (found & 1u) == 0;
       at &= at - 1) {
    // Once the first phrase is found none can come before it.
    const auto i = static_cast<std::size_t>(__builtin_ctzll(at));
    for (unsigned c = kPatterns.starting[static_cast<unsigned char>(text[i])]; c != 0; c &= c - 1) {
      const auto phrase = static_cast<std::size_t>(__builtin_ctz(c));
      if (subrequest_phrases_detail::phrase_at(text, i, length, phrase)) found |= 1u << phrase;
    }
  }
  return found != 0 ? static_cast<std::size_t>(__builtin_ctz(found)) : kNoSubrequestPhrase;
}

}  // namespace kestravo
