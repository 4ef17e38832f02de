// SPDX-License-Identifier: MIT
// The texts of a log as the outputs for scripts and mail write them: the
// bytes of the log are PC characters (code page 437), mapped one by one with
// the glyph table of the screen, control bytes included, so that no byte of
// a log reaches a document or a terminal as a control. A line end is where
// the log line ended, not a character: it is left out.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "system/cp437.h"

namespace kestravo {

// The text of a record's field of N bytes, up to its terminator (or the
// whole field, should it have none).
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

// The bytes as glyphs (UTF-8 or ASCII stand-ins), line ends left out.
std::string glyph_text(std::string_view bytes, platform::GlyphSet glyphs);
// The same glyphs appended to `out`.
void append_glyph_text(std::string& out, std::string_view bytes, platform::GlyphSet glyphs);
inline std::string utf8_text(std::string_view bytes) {
  return glyph_text(bytes, platform::GlyphSet::kUtf8);
}

// The number of glyphs glyph_text makes of the bytes.
std::size_t glyph_count(std::string_view bytes);

}  // namespace kestravo
