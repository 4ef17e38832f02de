// SPDX-License-Identifier: MIT
#include "log/subrequest_phrases.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestravo {

namespace {

// Each phrase in 32 bytes, zero bytes behind it, and its length.
struct Pattern {
  alignas(16) char text[32] = {};
  std::size_t length = 0;
};

struct Patterns {
  Pattern of[kSubrequestPhrases.size()];
  unsigned char starting[256] = {};  // bit i: phrase i starts with this byte
  constexpr Patterns() {
    for (std::size_t i = 0; i < kSubrequestPhrases.size(); ++i) {
      const char* phrase = kSubrequestPhrases[i];
      while (phrase[of[i].length] != '\0') ++of[i].length;
      for (std::size_t k = 0; k < of[i].length; ++k) of[i].text[k] = phrase[k];
      starting[static_cast<unsigned char>(phrase[0])] |= static_cast<unsigned char>(1u << i);
    }
  }
};
constexpr Patterns kPatterns;

static_assert([] {
  for (const Pattern& p : kPatterns.of)
    if (p.length == 0 || p.length > sizeof p.text) return false;
  return true;
}(), "every phrase fits its pattern");

// Whether phrase i stands at text[at] and ends by text[length].
bool phrase_at(const char* text, std::size_t at, std::size_t length, std::size_t i) {
  const Pattern& p = kPatterns.of[i];
  if (length - at < p.length) return false;
#if !defined(__SSE2__)
  return std::memcmp(text + at, p.text, p.length) == 0;
#else
  for (std::size_t k = 0; k < p.length; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + k));
    const __m128i want = _mm_load_si128(reinterpret_cast<const __m128i*>(p.text + k));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, want)));
    const std::size_t n = p.length - k < 16 ? p.length - k : 16;
    const unsigned wanted = (1u << n) - 1;
    if ((same & wanted) != wanted) return false;
  }
  return true;
#endif
}

}  // namespace

std::size_t first_subrequest_phrase(const char* text, std::size_t length, CharMask places) {
  unsigned found = 0;  // bit i: phrase i
  for (CharMask at = places & ((CharMask{1} << length) - 1); at != 0 && (found & 1u) == 0;
       at &= at - 1) {
    // Once the first phrase is found none can come before it.
    const auto i = static_cast<std::size_t>(__builtin_ctzll(at));
    for (unsigned c = kPatterns.starting[static_cast<unsigned char>(text[i])]; c != 0; c &= c - 1) {
      const auto phrase = static_cast<std::size_t>(__builtin_ctz(c));
      if (phrase_at(text, i, length, phrase)) found |= 1u << phrase;
    }
  }
  return found != 0 ? static_cast<std::size_t>(__builtin_ctz(found)) : kNoSubrequestPhrase;
}

}  // namespace kestravo
