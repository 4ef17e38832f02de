// SPDX-License-Identifier: MIT
// How a screen byte looks on a Linux terminal: the PC character set (code
// page 437), as UTF-8 or, where the locale can't show it, as a 7-bit
// stand-in. Every result is printable: no byte of the screen can reach the
// terminal as a control.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class GlyphSet { kUtf8, kAscii };

// The UTF-8 text of the glyph of `byte`; byte 0 is a blank.
std::string_view cp437_utf8(unsigned char byte);
// A printable ASCII character (0x20-0x7E) that stands in for the glyph.
char cp437_ascii(unsigned char byte);

void append_glyph(std::string& out, unsigned char byte, GlyphSet glyphs);

// The glyph set the current locale can show (after setlocale(LC_CTYPE, "")).
GlyphSet locale_glyph_set();

}  // namespace platform
