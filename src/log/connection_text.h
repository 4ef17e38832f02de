// SPDX-License-Identifier: MIT
// What the connection-line rules store, shared by the rule that handles any
// line and the one for the usual shapes: pieces copied with the line's
// newline, the transfer error code and its reason.
#pragma once

#include <cstddef>
#include <string_view>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/net_struct.h"
#include "log/splitter.h"

namespace kestravo::connection_text {

// A piece less its last `drop` characters, copied as a text. The character
// at `newline` (if any) stands for the line's newline and is copied as one.
inline void copy_piece_less(char* dst, std::size_t capacity, Piece piece, std::size_t drop,
                            const char* newline) {
  std::size_t n = 0;
  if (piece.begin != nullptr) {
    const auto length = static_cast<std::size_t>(piece.end - piece.begin);
    n = length > drop ? length - drop : 0;
  }
  copy_text_prefix(dst, capacity, piece.begin != nullptr ? piece.begin : "", n);
  if (newline != nullptr && newline >= piece.begin && newline < piece.begin + n &&
      static_cast<std::size_t>(newline - piece.begin) < capacity - 1)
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

// The reason appended to a transfer error text for an error code.
constexpr std::string_view reason_for(int code) {
  switch (code) {
    case 0: return "No Network\n";
    case 3: return "Line Noise\n";
    case 4: return "Bad Password\n";
    default: return "Unknown Error\n";
  }
}

constexpr std::string_view kFailureText = "Connection Failure\n";
constexpr std::string_view kSendingLabel = "Sending Data Error: ";
constexpr std::string_view kReceivingLabel = "Receiving Data Error: ";

}  // namespace kestravo::connection_text
