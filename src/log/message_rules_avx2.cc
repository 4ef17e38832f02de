// SPDX-License-Identifier: MIT
// The message-line rules (message_short_rules.h) with the masks of a short
// text built from 32 bytes at a time: one or two loads and one compare a
// character instead of two or four, and the steps on the masks taking the
// bit instructions of BMI1 and BMI2, which nearly every processor with AVX2
// has too. Only this file's own code is built for them, from the pragma on:
// every header the rules include is included before it, built as for every
// processor, and the rules' code belongs to AvxReader alone (a type of this
// file), so none of it stands for code the other processors run.
#include "log/message_rules_avx2.h"

#include <cstddef>
#include <cstdint>

#include "log/decimal.h"
#include "log/entry_reader.h"
#include "log/entry_store.h"
#include "log/message_pieces.h"
#include "log/message_rule_table.h"
#include "log/message_rules.h"
#include "log/net_struct.h"
#include "log/subrequest_phrases.h"
#include "log/subrequest_rule.h"

// The pragma is GCC's: clang (the fuzzing builds) builds the rules of
// 16-byte masks alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")

namespace kestravo {

namespace {

// 32 bytes of each byte value, a row each, read by the compares that take
// them: from memory a splat costs a compare no instruction of its own, where
// the compiler would build it in a register, by three. All rows are reached
// from one address, which is kept out of the compiler's sight so that it
// neither builds them nor loads each row's address.
struct SplatRows {
  alignas(32) char of[256][32];
};
constexpr SplatRows kSplatRows = [] {
  SplatRows rows{};
  for (int value = 0; value < 256; ++value)
    for (char& b : rows.of[value]) b = static_cast<char>(value);
  return rows;
}();

inline const char* splat_rows() {
  const char* rows = &kSplatRows.of[0][0];
  __asm__("" : "+r"(rows));
  return rows;
}

template <char C>
__m256i splat(const char* rows) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(rows + 32 * static_cast<unsigned char>(C)));
}

// The first 64 bytes of a short text, its terminator among them, in two
// halves; the high one is looked at only when the text runs past the low one
// (kLong), as few do.
template <bool kLong>
class WideText {
 public:
  WideText(__m256i low, __m256i high, std::size_t end) : low_(low), high_(high), end_(end) {}

  std::size_t end() const { return end_; }

  template <char... Cs>
  CharMask where() const {
    if constexpr (kLong) return bits<Cs...>(low_) | bits<Cs...>(high_) << 32;
    return bits<Cs...>(low_);
  }

 private:
  template <char... Cs>
  static CharMask bits(__m256i half) {
    const char* rows = splat_rows();
    __m256i hit = _mm256_setzero_si256();
    ((hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(half, splat<Cs>(rows)))), ...);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
  }
  __m256i low_;
  __m256i high_;
  std::size_t end_;
};

inline __m256i half_at(const char* text) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
}
inline std::uint32_t zeros_in(__m256i half) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(half, _mm256_setzero_si256())));
}

struct AvxReader {
  template <class OnShort, class OnOther>
  [[gnu::always_inline]] static void read(const char* line, OnShort on_short, OnOther on_other) {
    const __m256i low = half_at(line);
    if (const std::uint32_t zeros = zeros_in(low); zeros != 0)
      return on_short(WideText<false>(low, low, static_cast<std::size_t>(__builtin_ctz(zeros))));
    const __m256i high = half_at(line + 32);
    if (const std::uint32_t zeros = zeros_in(high); zeros != 0)
      return on_short(WideText<true>(low, high, 32 + static_cast<std::size_t>(__builtin_ctz(zeros))));
    on_other();
  }
  static std::size_t length_within(const char* text, std::size_t most) {
    return static_cast<std::size_t>(__builtin_ctz(zeros_in(half_at(text)) | (std::uint32_t{1} << most)));
  }
};

}  // namespace

}  // namespace kestravo

// Its own includes are in already: only the rules are built here.
#include "log/message_short_rules.h"

namespace kestravo {

namespace {
constexpr MessageRuleTable kWideRules = ShortMessageRules<AvxReader>::table();
}  // namespace

#pragma GCC pop_options

const MessageRuleTable* wide_message_rules() {
  __builtin_cpu_init();
  const bool has_all = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                       __builtin_cpu_supports("bmi2");
  return has_all ? &kWideRules : nullptr;
}

}  // namespace kestravo

#else

namespace kestravo {

const MessageRuleTable* wide_message_rules() { return nullptr; }

}  // namespace kestravo

#endif
