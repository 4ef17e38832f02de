// SPDX-License-Identifier: MIT
#include "system/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::cp437_ascii;
using platform::cp437_utf8;

// Decodes one UTF-8 character that must fill the whole text; -1 if it doesn't.
long decode_single(std::string_view s) {
  if (s.empty()) return -1;
  const unsigned char b0 = static_cast<unsigned char>(s[0]);
  // The lead byte's high bits give the length. A stray continuation byte or a four-byte lead gives
  // 0 and is refused; the glyphs of this code page need three bytes at most.
  std::size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
  if (len == 0 || s.size() != len) return -1;
  // Drops the length bits of the lead byte and keeps its share of the code point.
  long cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits: E2 95 94 goes from 0x2 to 0x95 to 0x2554.
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp;
}

TEST(Cp437Glyphs, KnownBytesShowTheirPcGlyph) {
  struct Case {
    unsigned char byte;
    const char* utf8;
    char ascii;
  };
  const Case cases[] = {
      {0x00, " ", ' '},
      {0x01, "\u263A", 'o'},
      {0x03, "\u2665", '*'},
      {0x07, "\u2022", '*'},
      {0x0A, "\u25D9", '#'},
      {0x1B, "\u2190", '<'},
      {0x1F, "\u25BC", 'v'},
      {' ', " ", ' '},
      {'A', "A", 'A'},
      {'~', "~", '~'},
      {0x7F, "\u2302", '^'},
      {0x80, "\u00C7", 'C'},
      {0x9B, "\u00A2", 'c'},
      {0xB0, "\u2591", '#'},
      {0xB3, "\u2502", '|'},
      {0xC4, "\u2500", '-'},
      {0xC9, "\u2554", '+'},
      {0xCD, "\u2550", '='},
      {0xDB, "\u2588", '#'},
      {0xE1, "\u00DF", 'B'},
      {0xE3, "\u03C0", 'p'},
      {0xFE, "\u25A0", '#'},
      {0xFF, "\u00A0", ' '},
  };
  for (const Case& c : cases) {
    // As an int, so that a failure names the byte by its number and not as a raw character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437_utf8(c.byte), c.utf8);
    EXPECT_EQ(cp437_ascii(c.byte), c.ascii);
  }
}

TEST(Cp437Glyphs, EveryUtf8GlyphIsOnePrintableCharacter) {
  std::set<long> seen;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const long cp = decode_single(cp437_utf8(static_cast<unsigned char>(b)));
    // The decoder's -1 also falls below 0x20, so one test catches both; it ends the test before a
    // bad value gets into the set.
    ASSERT_GE(cp, 0x20) << "not one valid character, or a C0 control";
    // U+00A0, the glyph of byte 0xFF, lies just past this range and passes.
    EXPECT_FALSE(cp >= 0x7F && cp <= 0x9F) << "DEL or a C1 control";
    // The set drops repeats, so its final size shows how many different glyphs the 256 bytes have.
    seen.insert(cp);
  }
  // Byte 0 and the blank share a glyph; every other byte has its own.
  EXPECT_EQ(seen.size(), 255u);
}

// The 95 bytes from 0x20 to 0x7E must stand for themselves; the others may share any printable
// character.
TEST(Cp437Glyphs, EveryAsciiStandInIsPrintableSevenBit) {
  for (int b = 0; b < 256; ++b) {
    const char c = cp437_ascii(static_cast<unsigned char>(b));
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << b;
    if (b >= 0x20 && b <= 0x7E) {
      EXPECT_EQ(c, b);
    }
  }
}

TEST(Cp437Glyphs, AppendGlyphFollowsTheGlyphSet) {
  std::string utf8;
  std::string ascii;
  // Written as int{'x'} because the braced list needs a single element type.
  for (int b : {0xC9, 0xCD, int{'x'}, 0x00}) {
    platform::append_glyph(utf8, static_cast<unsigned char>(b), platform::GlyphSet::kUtf8);
    platform::append_glyph(ascii, static_cast<unsigned char>(b), platform::GlyphSet::kAscii);
  }
  // Four bytes give four characters in either set, which also shows that append_glyph adds to the
  // text it is given.
  EXPECT_EQ(utf8, "\u2554\u2550x ");
  EXPECT_EQ(ascii, "+=x ");
}

}  // namespace
