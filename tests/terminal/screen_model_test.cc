// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "terminal/screen_model.h"
#include "support/test_console.h"

namespace {

using platform::ScreenModel;
using testing_support::row_text;

TEST(ScreenModel, WrapsAfterTheLastColumn) {
  ScreenModel s;
  s.move_to(79, 1);
  s.put_char('a');
  s.put_char('b');
  s.put_char('c');
  EXPECT_EQ(row_text(s, 1), std::string(78, ' ') + "ab");
  EXPECT_EQ(row_text(s, 2), "c");
  EXPECT_EQ(s.col(), 2);
}

TEST(ScreenModel, ScrollsAfterTheLastRow) {
  ScreenModel s;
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
  s.move_to(80, 25);
  s.put_char('x');
  EXPECT_EQ(row_text(s, 24), std::string(79, ' ') + "x");
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, ControlCodesAct) {
  ScreenModel s;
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
  s.set_attr(0x1E);
  s.move_to(3, 1);
  s.clear_to_eol();
  EXPECT_EQ(row_text(s, 1), "he");
  EXPECT_EQ(s.at(3, 1).attr, 0x1E);
  EXPECT_EQ(s.at(2, 1).attr, 0x07);
  EXPECT_EQ(s.col(), 3);
  s.clear();
  EXPECT_EQ(s.at(80, 25).attr, 0x1E);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

TEST(ScreenModel, MovesAreClampedToTheScreen) {
  ScreenModel s;
  s.move_to(0, 99);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.row(), 25);
  s.move_to(200, -3);
  EXPECT_EQ(s.col(), 80);
  EXPECT_EQ(s.row(), 1);
}

}  // namespace
