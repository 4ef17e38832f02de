#include "export/export_text.h"

#include <algorithm>

namespace kestravo {

std::string glyph_text(std::string_view bytes, platform::GlyphSet glyphs) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII is its own glyph in either set.
    if (byte >= 0x20 && byte < 0x7F)
      text.push_back(c);
    else if (c != '\n')
      platform::append_glyph(text, byte, glyphs);
  }
  return text;
}

std::size_t glyph_count(std::string_view bytes) {
  return bytes.size() - static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

}  // namespace kestravo
