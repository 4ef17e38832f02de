// SPDX-License-Identifier: MIT
#include "export/export_text.h"

#include <algorithm>

namespace kestravo {

namespace {

// Printable ASCII is its own glyph in either set.
bool own_glyph(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

void append_glyph_text(std::string& out, std::string_view bytes, platform::GlyphSet glyphs) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at != end) {
    // A run of bytes that are their own glyphs goes in at once.
    const char* const run = at;
    at = std::find_if_not(at, end, own_glyph);
    out.append(run, static_cast<std::size_t>(at - run));
    if (at == end) break;
    if (*at != '\n') platform::append_glyph(out, static_cast<unsigned char>(*at), glyphs);
    ++at;
  }
}

std::string glyph_text(std::string_view bytes, platform::GlyphSet glyphs) {
  std::string text;
  text.reserve(bytes.size());
  append_glyph_text(text, bytes, glyphs);
  return text;
}

std::size_t glyph_count(std::string_view bytes) {
  return bytes.size() - static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

}  // namespace kestravo
