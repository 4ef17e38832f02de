// SPDX-License-Identifier: MIT
#include "export/json_text.h"

#include <algorithm>

#include "export/export_text.h"

namespace kestravo {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view bytes) {
  while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
  while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
  return bytes;
}

}  // namespace

void JsonText::log_text(std::string_view bytes) {
  // The glyphs are appended, so those of the text before must go first.
  glyphs_.clear();
  append_glyph_text(glyphs_, bytes, platform::GlyphSet::kUtf8);
  text(glyphs_);
}

void JsonText::typed_text(std::string_view bytes) {
  bytes = trimmed(bytes);
  // This is asked before all_of, which is true of an empty text too, and size() - 1 would wrap.
  if (bytes.empty()) {
    null();
  } else if (std::all_of(bytes.begin(), bytes.end(), digit)) {
    // Digits of any length make a JSON number; leading zeros it has none.
    const std::size_t zeros = std::min(bytes.find_first_not_of('0'), bytes.size() - 1);
    // "007" loses two zeros and leaves "7"; in "000" no other digit is found, so size() - 1 = 2 go
    // and one "0" stays.
    bytes.remove_prefix(zeros);
    raw(bytes, rapidjson::kNumberType, 0);
  } else {
    log_text(bytes);
  }
}

}  // namespace kestravo
