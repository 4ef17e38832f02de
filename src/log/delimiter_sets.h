// SPDX-License-Identifier: MIT
// The delimiter sets the line rules split with, built at compile time.
#pragma once

#include "log/splitter.h"

namespace kestravo::delims {

inline constexpr Delimiters kApostrophe("'");
inline constexpr Delimiters kComma(",");
inline constexpr Delimiters kBlank(" ");
inline constexpr Delimiters kParentheses("()");
inline constexpr Delimiters kColon(":");
inline constexpr Delimiters kCount(":m,k");     // "<label>: <count> msgs, <size>k"
inline constexpr Delimiters kNodeCount("@:m,k");
inline constexpr Delimiters kAt("@");
inline constexpr Delimiters kAtBlank("@ ");
inline constexpr Delimiters kLetterE("e");
inline constexpr Delimiters kOpening("(");
inline constexpr Delimiters kBlankClosing(" )");
inline constexpr Delimiters kCommaBlank(", ");
inline constexpr Delimiters kNodeText(",@-");

}  // namespace kestravo::delims
