// SPDX-License-Identifier: MIT
// Numbers in log lines, settings and replies: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. The figures of a statistics line keep 32 bits; the header
// and settings fields keep their low 16 bits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestravo {

// Inline: every header and statistics line has some. Unsigned arithmetic
// wraps, so the result is the number modulo 2^32 (never undefined), read
// back as signed.
namespace decimal_detail {

// Bounded: the read also stops at `end`.
template <bool kBounded>
inline std::int32_t read(const char* p, const char* end) {
  const auto more = [&p, end] { return !kBounded || p != end; };
  while (more() && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (more() && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  std::uint32_t value = 0;
  for (; more() && *p >= '0' && *p <= '9'; ++p)
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace decimal_detail

inline std::int32_t read_decimal32(const char* text) {
  return decimal_detail::read<false>(text, nullptr);
}

// The number in the `width` characters at text, read as if they were
// copied out and terminated: a header field read where it stands.
inline std::int32_t read_decimal32(const char* text, std::size_t width) {
  return decimal_detail::read<true>(text, text + width);
}

// Eight characters read as one little-endian word, character i in byte i,
// for the reads that take eight at once.
namespace decimal_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = kOnes * 0x80;
inline constexpr std::uint64_t kLow7 = kOnes * 0x7F;

// The word of the eight characters at p, and the same less '0' in each
// byte (a digit's byte then holds its value).
inline std::uint64_t load(const char* p) {
  std::uint64_t x = 0;
  std::memcpy(&x, p, sizeof x);
  return x;
}
inline std::uint64_t less_zeros(std::uint64_t x) { return x ^ (kOnes * '0'); }

// The high bit of each byte of t (less_zeros of the characters) that is not
// a digit: 0 to 9 after the xor. The low seven bits are added apart, so no
// carry crosses a byte.
inline std::uint64_t not_digits(std::uint64_t t) {
  return (((t & kLow7) + kOnes * (0x80 - 10)) | t) & kHigh;
}

// The high bit of the first byte of t (less_zeros of the characters) that
// is not a digit, and maybe of later bytes: a carry only runs upwards, out
// of a byte that is no digit already, so no byte below the first such one
// is ever marked. Cheaper than not_digits where only the first counts.
inline std::uint64_t first_not_digit(std::uint64_t t) {
  return ((t + kOnes * (0x80 - 10)) | t) & kHigh;
}

// The number of eight digit values, the first in byte 0 (leading zeros
// for the bytes a shorter number is moved up past): pairs, then fours,
// then all eight, each step one multiply.
inline std::uint32_t value_of_eight(std::uint64_t v) {
  v = (v * (10 * 256 + 1)) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  v = ((v & 0x0000FFFF0000FFFFu) * ((std::uint64_t{10000} << 32) + 1)) >> 32;
  return static_cast<std::uint32_t>(v);
}

}  // namespace decimal_words

// The number in a header field of W characters, read as
// read_decimal32(text, W) reads it; eight bytes are read at text. The usual
// field, blanks and then digits up to its end, is read eight characters at
// once; any other goes the general way.
template <std::size_t W>
inline std::int32_t read_decimal32_field(const char* text) {
  static_assert(W >= 1 && W <= 8, "eight digits or fewer fit 32 bits unwrapped");
  if constexpr (std::endian::native != std::endian::little) {
    return read_decimal32(text, W);
  } else {
    using namespace decimal_words;
    constexpr std::uint64_t kField = W == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * W)) - 1;
    const std::uint64_t x = load(text);
    const std::uint64_t t = less_zeros(x);
    const std::uint64_t s = x ^ (kOnes * ' ');  // a blank's byte holds 0
    // High bit of each byte: not a digit, not a blank (0).
    const std::uint64_t not_digit = not_digits(t);
    const std::uint64_t not_blank = (((s & kLow7) + kLow7) | s) & kHigh;
    const std::uint64_t digits = (((~not_digit & kHigh) >> 7) * 0xFF) & kField;  // 0xFF a digit
    // Digits run to the end of the field when adding the lowest of them
    // carries out of it.
    const bool usual = (not_digit & not_blank & kField) == 0 &&
                       ((digits + (digits & (0 - digits))) & kField) == 0;
    if (!usual) return read_decimal32(text, W);
    // The field's digits at the top of eight, blanks as leading zeros.
    return static_cast<std::int32_t>(value_of_eight((t & digits) << (8 * (8 - W))));
  }
}

// The low 16 bits of the number modulo 2^32 are those of the number itself.
inline std::int16_t read_decimal16(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text)));
}
inline std::int16_t read_decimal16(const char* text, std::size_t width) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text, width)));
}
template <std::size_t W>
inline std::int16_t read_decimal16_field(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32_field<W>(text)));
}

}  // namespace kestravo
