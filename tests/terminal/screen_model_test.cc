// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "terminal/screen_model.h"
#include "support/test_console.h"

namespace {

using platform::ScreenModel;
using testing_support::row_text;

TEST(ScreenModel, WrapsAfterTheLastColumn) {
  ScreenModel s;
  // The a lands in column 79 and the b in column 80, so the c is the first character of row 2 and
  // leaves the cursor in column 2.
  s.move_to(79, 1);
  s.put_char('a');
  s.put_char('b');
  s.put_char('c');
  // Trailing blanks are not part of row_text(), so expected rows end at their last visible
  // character.
  EXPECT_EQ(row_text(s, 1), std::string(78, ' ') + "ab");
  EXPECT_EQ(row_text(s, 2), "c");
  EXPECT_EQ(s.col(), 2);
}

TEST(ScreenModel, ScrollsAfterTheLastRow) {
  ScreenModel s;
  // Marks row 1, so that its loss shows that the rows really moved up.
  s.put_char('1');
  s.move_to(1, 25);
  s.put_char('z');
  s.new_line();
  EXPECT_EQ(row_text(s, 1), "");
  EXPECT_EQ(row_text(s, 24), "z");
  EXPECT_EQ(s.row(), 25);
}

TEST(ScreenModel, WritingTheBottomRightCellScrolls) {
  ScreenModel s;
  s.put_char('t');
  // The wrap is not put off until the next character: filling column 80 of row 25 scrolls at once,
  // so the x is already on row 24 and the cursor in column 1 of a fresh row.
  s.move_to(80, 25);
  s.put_char('x');
  EXPECT_EQ(row_text(s, 24), std::string(79, ' ') + "x");
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, ControlCodesAct) {
  ScreenModel s;
  // After abc the cursor is in column 4. The backspace steps to 3 without erasing, X replaces c,
  // the return goes to column 1 and Y replaces a. The bell is counted and leaves no cell behind.
  for (unsigned char c : std::string("abc\bX\rY\a")) s.put_char(c);
  EXPECT_EQ(row_text(s, 1), "YbX");
  EXPECT_EQ(s.bells(), 1u);
  s.move_to(1, 3);
  s.put_char('\b');  // never before column 1
  EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, OtherControlBytesAreStoredAsGlyphs) {
  ScreenModel s;
  s.put_char(0x1B);
  s.put_char(0x01);
  EXPECT_EQ(s.at(1, 1).ch, 0x1B);
  EXPECT_EQ(s.at(2, 1).ch, 0x01);
}

TEST(ScreenModel, ClearAndClearToEndUseTheCurrentAttribute) {
  ScreenModel s;
  for (char c : std::string("hello")) s.put_char(static_cast<unsigned char>(c));
  // Only cells written or cleared from now on take 0x1E. Column 2 keeps the 0x07 it was written
  // with.
  s.set_attr(0x1E);
  s.move_to(3, 1);
  s.clear_to_eol();
  EXPECT_EQ(row_text(s, 1), "he");
  EXPECT_EQ(s.at(3, 1).attr, 0x1E);
  EXPECT_EQ(s.at(2, 1).attr, 0x07);
  EXPECT_EQ(s.col(), 3);
  // Unlike clear_to_eol(), which left the cursor in column 3, this also sends it to the top left.
  s.clear();
  EXPECT_EQ(s.at(80, 25).attr, 0x1E);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, MovesAreClampedToTheScreen) {
  ScreenModel s;
  // Each coordinate is clamped on its own: column 0 becomes 1 and row 99 becomes 25.
  s.move_to(0, 99);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.row(), 25);
  s.move_to(200, -3);
  EXPECT_EQ(s.col(), 80);
  EXPECT_EQ(s.row(), 1);
}

TEST(ScreenModel, TheLowestRowIsTheLowestWrittenOrHoldingTheCursorSinceTheLastClear) {
  ScreenModel screen;
  EXPECT_EQ(screen.lowest_row(), 1);
  screen.move_to(5, 12);
  EXPECT_EQ(screen.lowest_row(), 12);
  screen.move_to(1, 3);
  // Writing on a higher row does not lower the mark set by the earlier move to row 12.
  screen.put_char('x');
  EXPECT_EQ(screen.lowest_row(), 12);
  // From row 3, 22 new lines reach row 25 and the remaining 8 scroll, hence the count checked
  // below.
  for (int i = 0; i < 30; ++i) screen.new_line();  // down to the last row and scrolling
  EXPECT_EQ(screen.lowest_row(), 25);
  EXPECT_EQ(screen.scrolls(), 8u);
  const unsigned clears = screen.clears();
  screen.clear();
  EXPECT_EQ(screen.lowest_row(), 1);
  EXPECT_EQ(screen.clears(), clears + 1);
}

TEST(ScreenModel, FromARowMovesTheRowsAndTheCursorUp) {
  ScreenModel screen;
  screen.move_to(1, 4);
  screen.put_char('a');
  screen.move_to(1, 25);
  screen.put_char('z');
  // Row r becomes row r - 3, so 25 turns into 22, and the rows left free at the bottom are blank.
  // The cursor moves with its row and keeps its column.
  const ScreenModel part = screen.from_row(4);
  EXPECT_EQ(part.at(1, 1).ch, 'a');
  EXPECT_EQ(part.at(1, 22).ch, 'z');
  EXPECT_EQ(part.at(1, 25).ch, ' ');
  EXPECT_EQ(part.row(), 22);
  EXPECT_EQ(part.col(), 2);
  // A cursor above the part stands on its first row.
  screen.move_to(7, 2);
  EXPECT_EQ(screen.from_row(4).row(), 1);
  EXPECT_EQ(screen.from_row(4).col(), 7);
}

TEST(ScreenModel, PutGlyphStoresControlBytesToo) {
  ScreenModel screen;
  // With put_char() the first of these would ring and others would move the cursor. Here each
  // fills one cell, so five of them end in column 6.
  for (unsigned char c : {0x07, 0x08, 0x0A, 0x0D, 0x09}) screen.put_glyph(c);
  EXPECT_EQ(screen.row_bytes(1).substr(0, 5), "\x07\x08\x0A\x0D\x09");
  EXPECT_EQ(screen.col(), 6);
  EXPECT_EQ(screen.bells(), 0u);
}

}  // namespace
