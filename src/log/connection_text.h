// SPDX-License-Identifier: MIT
// What the connection-line rules store, shared by the rule that handles any
// line and the one for the usual shapes: pieces copied with the line's
// newline, the transfer error code and its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/net_struct.h"
#include "log/splitter.h"

namespace kestravo::connection_text {

// n characters moved from src to dst (which do not overlap) by moves of
// fixed sizes that overlap one another, none reaching past either end: a
// short way for the few characters of a piece.
inline void copy_characters(char* dst, const char* src, std::size_t n) {
  const auto move = [dst, src](std::size_t at, auto word) {
    std::memcpy(&word, src + at, sizeof word);
    std::memcpy(dst + at, &word, sizeof word);
  };
  struct Sixteen {
    char bytes[16];
  };
  if (n >= 16) {
    if (n > 64) {
      std::memcpy(dst, src, n);
    } else if (n > 32) {
      move(0, Sixteen{});
      move(16, Sixteen{});
      move(n - 32, Sixteen{});
      move(n - 16, Sixteen{});
    } else {
      move(0, Sixteen{});
      move(n - 16, Sixteen{});
    }
  } else if (n >= 8) {
    move(0, std::uint64_t{});
    move(n - 8, std::uint64_t{});
  } else if (n >= 4) {
    move(0, std::uint32_t{});
    move(n - 4, std::uint32_t{});
  } else if (n > 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

// A piece less its last `drop` characters, copied as a text. The character
// at `newline` (if any) stands for the line's newline and is copied as one.
inline void copy_piece_less(char* dst, std::size_t capacity, Piece piece, std::size_t drop,
                            const char* newline) {
  std::size_t n = 0;
  if (piece.begin != nullptr) {
    const auto length = static_cast<std::size_t>(piece.end - piece.begin);
    n = length > drop ? length - drop : 0;
  }
  if (n > capacity - 1) n = capacity - 1;
  copy_characters(dst, piece.begin, n);
  dst[n] = '\0';
  if (newline != nullptr && newline >= piece.begin && newline < piece.begin + n)
    dst[newline - piece.begin] = '\n';
}

// The code of a transfer error: the first piece of the text between
// parentheses read as a number. "(4) ..." gives 4, a text that begins with
// a word gives 0.
inline int transfer_error_code(const char* text, std::size_t length) {
  const Piece code = PieceReader(text, length).next(delims::kParentheses);
  return code.begin == nullptr
             ? 0
             : read_decimal16(code.begin, static_cast<std::size_t>(code.end - code.begin));
}

// The reason appended to a transfer error text for an error code: 0 "No
// Network", 3 "Line Noise", 4 "Bad Password", any other "Unknown Error".
inline constexpr std::string_view kUnknownReason = "Unknown Error\n";
inline constexpr std::string_view kReasonsByCode[] = {
    "No Network\n", kUnknownReason, kUnknownReason, "Line Noise\n", "Bad Password\n"};
constexpr std::string_view reason_for(int code) {
  return static_cast<unsigned>(code) < std::size(kReasonsByCode) ? kReasonsByCode[code]
                                                                  : kUnknownReason;
}

constexpr std::string_view kFailureText = "Connection Failure\n";
constexpr std::string_view kSendingLabel = "Sending Data Error: ";
constexpr std::string_view kReceivingLabel = "Receiving Data Error: ";

}  // namespace kestravo::connection_text
