// SPDX-License-Identifier: MIT
#include "log/statistics_shapes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/entry_store.h"
#include "log/phrase_set.h"
#include "log/statistics_digits.h"
#include "log/statistics_phrases.h"
#include "log/statistics_rules.h"

namespace kestravo {

static_assert(kLineSearchPadding >= 16, "a cursor loads up to sixteen bytes at its place");

namespace {

template <class Word>
Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether the n characters at text are those of the literal. Two words
// that overlap cover any length from one word to two, so a literal of up
// to sixteen characters takes two comparisons.
template <std::size_t n>
bool same_characters(const char* text, const char* literal) {
  static_assert(n >= 1 && n <= 16, "a literal of 1 to 16 characters");
  if constexpr (n >= 8) {
    return load<std::uint64_t>(text) == load<std::uint64_t>(literal) &&
           load<std::uint64_t>(text + n - 8) == load<std::uint64_t>(literal + n - 8);
  } else if constexpr (n >= 4) {
    return load<std::uint32_t>(text) == load<std::uint32_t>(literal) &&
           load<std::uint32_t>(text + n - 4) == load<std::uint32_t>(literal + n - 4);
  } else {
    return std::memcmp(text, literal, n) == 0;
  }
}

// A line text read from its start: only what the text holds is ever
// accepted, though a word may be loaded anywhere in it, as the line search
// padding follows its end. Kept in registers: the steps are inline.
class ShapeCursor {
 public:
  ShapeCursor(const char* from, const char* end) : p_(from), end_(end) {}

  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  template <std::size_t N>
  bool take(const char (&literal)[N]) {
    constexpr std::size_t n = N - 1;
    if (static_cast<std::size_t>(end_ - p_) < n || !same_characters<n>(p_, literal)) return false;
    p_ += n;
    return true;
  }

  // One digit or more, and their number modulo 2^32 as a decimal read of
  // them gives it. A cursor that fails is not used again.
  bool number(std::uint32_t& value) { return read_digits(p_, end_, value); }

  // Whether nothing but carriage returns and newlines is left: the line end.
  bool at_line_end() const {
    for (const char* q = p_; q != end_; ++q)
      if (*q != '\r' && *q != '\n') return false;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// "<count> msgs, <size>k" and the line end.
inline bool count_and_size(ShapeCursor& c, std::uint32_t& count, std::uint32_t& size) {
  return c.number(count) && c.take(" msgs, ") && c.number(size) && c.take('k') && c.at_line_end();
}

// Whether a phrase of the rule could start anywhere in the `length`
// characters at text, zero bytes or not: no phrase can be in a text
// without the first character of one.
[[gnu::always_inline]] inline bool has_phrase_start(const char* text, std::size_t length) {
#if defined(__SSE2__)
  const auto starts_in = [](const char* at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i starts = _mm_setzero_si128();
    for (const char* phrase : kStatisticsPhraseTexts)
      starts = _mm_or_si128(starts, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(phrase[0])));
    return static_cast<unsigned>(_mm_movemask_epi8(starts));
  };
  if (length < 16) return (starts_in(text) & ((1u << length) - 1)) != 0;
  // Whole chunks, then the last sixteen characters, overlapping the chunk
  // before them.
  for (std::size_t at = 0; at + 16 < length; at += 16)
    if (starts_in(text + at) != 0) return true;
  return starts_in(text + length - 16) != 0;
#else
  for (std::size_t at = 0; at < length; ++at)
    for (const char* phrase : kStatisticsPhraseTexts)
      if (text[at] == phrase[0]) return true;
  return false;
#endif
}

std::int32_t as_figure(std::uint32_t n) { return static_cast<std::int32_t>(n); }

// A shape with figures spells out every character of the text up to its
// line end: no zero byte, and no first character of a phrase tested before
// its own, so the general rule takes the same test and splits out the very
// digits read here (the delimiters of its splits stand where the shape has
// them). A text opening with "Received file" holds the first phrase,
// whatever follows; one without any phrase's first character holds none.
// Inline in both callers: the rule tests every statistics line here first.
[[gnu::always_inline]] inline bool applied_as_shape(net_struct& r, const LineView& line) {
  // Every shape but the phrase-free one has a label of more than one
  // character: the blank and the label's first character are there to see.
  if (line.length < 2) return !has_phrase_start(line.text, line.length);
  const bool blank = line.text[0] == ' ';
  // The cursor takes the blank with the label, in one word.
  ShapeCursor c(line.text, line.text + line.length);
  std::uint32_t count = 0;
  std::uint32_t size = 0;
  switch (line.text[blank ? 1 : 0]) {
    case 'T':
      if (!(blank ? c.take(" Total: ") : c.take("Total: ")) || !count_and_size(c, count, size))
        return false;
      r.totalmsg = as_figure(count);
      r.totalk = as_figure(size);
      return true;
    case 'L':
      if (!(blank ? c.take(" Local: ") : c.take("Local: ")) || !count_and_size(c, count, size))
        return false;
      r.localmsg = as_figure(count);
      r.localk = as_figure(size);
      return true;
    case 'D':
      if (!(blank ? c.take(" Dead: ") : c.take("Dead: ")) || !count_and_size(c, count, size))
        return false;
      add_node_statistics(r, 0, as_figure(count), as_figure(size));
      return true;
    case '@': {
      // Without the blank the at-sign would open the text, and the general
      // rule would pass over it: the node number would be the next piece.
      std::uint32_t node = 0;
      if (!blank || !c.take(" @") || !c.number(node) || !c.take(": ") ||
          !count_and_size(c, count, size))
        return false;
      add_node_statistics(r, static_cast<std::uint16_t>(node), as_figure(count), as_figure(size));
      return true;
    }
    case 'C': {
      if (!(blank ? c.take(" Compression: ") : c.take("Compression: ")) || !c.number(count) ||
          !c.take('%') || !c.at_line_end())
        return false;
      r.compression = as_figure(count);
      return true;
    }
    case 'R':
      return blank ? c.take(" Received file") : c.take("Received file");
    default:
      return !has_phrase_start(line.text, line.length);
  }
}

}  // namespace

bool apply_statistics_shape(net_struct& r, const LineView& line) {
  return applied_as_shape(r, line);
}

void apply_statistics_line(net_struct& r, const LineView& line) {
  if (!applied_as_shape(r, line)) apply_statistics_line_general(r, line);
}

}  // namespace kestravo
