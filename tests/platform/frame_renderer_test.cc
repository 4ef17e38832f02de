/*
 * Checks the bytes a renderer returns to bring a terminal in step with a ScreenModel. The usual
 * pattern is a first update that paints the whole screen, a change to the model, and a second
 * update compared exactly, since it should hold just the difference. Markers such as <10,5> or
 * {f7} stand in for controls there, so an expected string reads as a list of moves and colours.
 * The attribute tests use terminfo entries instead, because the real escape sequences matter to
 * them.
 */
#include "platform/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/terminal_fixtures.h"

namespace {

using platform::FrameRenderer;
using platform::GlyphSet;
using platform::ScreenModel;

// Draws in the screen's current attribute and leaves the model's cursor behind the text, which
// decides whether an update must end with a move.
void write_text(ScreenModel& screen, int col, int row, const std::string& text) {
  screen.move_to(col, row);
  for (char c : text) screen.put_char(static_cast<unsigned char>(c));
}

// Bits 0-3 of the attribute pick the foreground, bits 4-6 the background, and bit 7 blink. PC and
// ANSI colour numbers swap red and blue: 0x8C is blink with foreground 12, which becomes 91, or
// bold plus 31 where there are eight colours.
TEST(AttributeSequence, PcColoursOnSixteenAndEightColourTerminals) {
  const platform::TerminalCaps xterm256 = testing_support::terminfo_caps("xterm-256color");
  const platform::TerminalCaps xterm = testing_support::terminfo_caps("xterm");
  // The expected sequences all start with this reset, since bold or blink from an earlier cell
  // would otherwise stay on.
  const std::string off = "\033(B\033[m";
  struct Case {
    unsigned char attr;
    std::string on_256;
    std::string on_8;
  };
  const Case cases[] = {
      {0x07, off + "\033[37m\033[40m", off + "\033[37m\033[40m"},
      {0x00, off + "\033[30m\033[40m", off + "\033[30m\033[40m"},
      {0x01, off + "\033[34m\033[40m", off + "\033[34m\033[40m"},
      {0x04, off + "\033[31m\033[40m", off + "\033[31m\033[40m"},
      {0x06, off + "\033[33m\033[40m", off + "\033[33m\033[40m"},
      {0x08, off + "\033[90m\033[40m", off + "\033[1m\033[30m\033[40m"},
      {0x0E, off + "\033[93m\033[40m", off + "\033[1m\033[33m\033[40m"},
      {0x0B, off + "\033[96m\033[40m", off + "\033[1m\033[36m\033[40m"},
      {0x0F, off + "\033[97m\033[40m", off + "\033[1m\033[37m\033[40m"},
      {0x1F, off + "\033[97m\033[44m", off + "\033[1m\033[37m\033[44m"},
      {0x63, off + "\033[36m\033[43m", off + "\033[36m\033[43m"},
      {0x8C, off + "\033[5m\033[91m\033[40m", off + "\033[1m\033[5m\033[31m\033[40m"},
      {0xF2, off + "\033[5m\033[32m\033[47m", off + "\033[5m\033[32m\033[47m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(platform::attribute_sequence(xterm256, c.attr), c.on_256);
    EXPECT_EQ(platform::attribute_sequence(xterm, c.attr), c.on_8);
  }
}

// 16 foregrounds, 8 backgrounds and 2 blink states make 256 looks. The set merges equal strings,
// so a smaller size means that two attributes cannot be told apart.
TEST(AttributeSequence, EveryAttributeLooksDifferentOnBothTerminals) {
  for (const char* term : {"xterm-256color", "xterm", "linux", "screen"}) {
    const platform::TerminalCaps caps = testing_support::terminfo_caps(term);
    std::set<std::string> seen;
    for (int a = 0; a < 256; ++a)
      seen.insert(platform::attribute_sequence(caps, static_cast<unsigned char>(a)));
    EXPECT_EQ(seen.size(), 256u) << term;
  }
}

// The bytes of a full repaint of a blank screen on the marker terminal.
std::string blank_repaint() {
  std::string out = "{0}{C}";
  // Each row needs its own move, because the row before ended in the last column, after which the
  // cursor's place is not relied on.
  for (int row = 1; row <= platform::kRows; ++row) {
    out += "<1," + std::to_string(row) + ">";
    // The colours go out once, before the first cell; attribute 0x07 then holds for the rest of
    // the screen.
    if (row == 1) out += "{0}{f7}{g0}";
    out += std::string(platform::kColumns, ' ');
  }
  return out + "<1,1>";
}

// GoogleTest builds a new fixture per test, so each starts with a renderer that has sent nothing.
// The caps must stay declared before the renderer, which is initialised from them.
class Renderer : public ::testing::Test {
 protected:
  platform::TerminalCaps caps = testing_support::marker_caps();
  FrameRenderer renderer{caps, GlyphSet::kUtf8};
  ScreenModel screen;
};

TEST_F(Renderer, FirstUpdatePaintsAllAndAnIdenticalFrameSendsNothing) {
  EXPECT_EQ(renderer.update(screen), blank_repaint());
  EXPECT_EQ(renderer.update(screen), "");
}

// No colours are sent, because the X has the attribute 0x07 that the repaint left active.
TEST_F(Renderer, OneChangedCellSendsAShortUpdate) {
  renderer.update(screen);
  write_text(screen, 10, 5, "X");
  // The terminal's cursor ends behind the X, where the model's is.
  EXPECT_EQ(renderer.update(screen), "<10,5>X");
  EXPECT_EQ(renderer.update(screen), "");
}

TEST_F(Renderer, ChangedCellsSendTheirColoursAndOnlyTheirPositions) {
  renderer.update(screen);
  screen.set_attr(0x8C);
  write_text(screen, 3, 2, "ab");
  screen.set_attr(0x07);
  write_text(screen, 7, 2, "c");
  // Parks the cursor away from the text, so the update has to end with a move.
  screen.move_to(1, 20);
  EXPECT_EQ(renderer.update(screen), "<3,2>{0}{k}{f9}{g0}ab<7,2>{0}{f7}{g0}c<1,20>");
}

TEST_F(Renderer, ACellRewrittenWithTheSameContentSendsNothing) {
  write_text(screen, 1, 1, "same");
  renderer.update(screen);
  // The second write also leaves the cursor where the first did, so not even a move is due.
  write_text(screen, 1, 1, "same");
  EXPECT_EQ(renderer.update(screen), "");
}

TEST_F(Renderer, CursorMoveAloneSendsOnlyTheMove) {
  renderer.update(screen);
  screen.move_to(40, 12);
  EXPECT_EQ(renderer.update(screen), "<40,12>");
}

// The B would be next in the model, yet it gets an explicit move, because terminals differ in
// where the cursor stands after column 80.
TEST_F(Renderer, WritingTheLastColumnLeavesTheCursorUnknown) {
  renderer.update(screen);
  write_text(screen, 80, 3, "A");  // the model's cursor wraps to 1,4
  write_text(screen, 1, 4, "B");
  EXPECT_EQ(renderer.update(screen), "<80,3>A<1,4>B");
}

TEST_F(Renderer, ForgetRepaintsEverything) {
  renderer.update(screen);
  renderer.forget();
  EXPECT_EQ(renderer.update(screen), blank_repaint());
}

// Two bells before one update merge into a single ring, and that update uses the request up. A
// bell draws nothing and moves nothing.
TEST_F(Renderer, TheBellRingsOncePerUpdateThatFollowsBells) {
  renderer.update(screen);
  screen.put_char(0x07);
  screen.put_char(0x07);
  EXPECT_EQ(renderer.update(screen), "{!}");
  EXPECT_EQ(renderer.update(screen), "");
}

TEST_F(Renderer, ATooSmallTerminalShowsTheNoticeUntilThereIsRoom) {
  write_text(screen, 1, 1, "Hello");
  renderer.update(screen);
  renderer.set_terminal_size(70, 20);
  const std::string notice = renderer.update(screen);
  EXPECT_EQ(notice,
            "{0}{C}Kestravo needs a terminal of 80 x 25 characters; this one is 70 x 20.");
  // Text written while the notice is up sends nothing now, but must appear in the later repaint.
  write_text(screen, 1, 2, "more");
  EXPECT_EQ(renderer.update(screen), "");
  // Still one row short, so the notice is sent again with the new size.
  renderer.set_terminal_size(80, 24);
  EXPECT_NE(renderer.update(screen).find("this one is 80 x 24"), std::string::npos);
  renderer.set_terminal_size(100, 30);
  const std::string repaint = renderer.update(screen);
  EXPECT_EQ(repaint.substr(0, 6), "{0}{C}");
  EXPECT_NE(repaint.find("Hello"), std::string::npos);
  EXPECT_NE(repaint.find("more"), std::string::npos);
}

// The screen has 80 x 25 = 2000 cells. Its last cell is the terminal's bottom right corner only at
// exactly 80 x 25, so 1999 blanks are expected there and 2000 with a spare column or row.
TEST(RendererLastCell, SkippedOnlyWhereWritingItWouldScroll) {
  platform::TerminalCaps caps = testing_support::marker_caps();
  caps.last_cell_scrolls = true;
  ScreenModel screen;
  screen.set_attr(0x17);
  screen.clear();  // every cell changes, the last one too
  struct Case {
    int cols, rows;
    std::size_t blanks;
  };
  const Case cases[] = {{80, 25, 1999}, {81, 25, 2000}, {80, 26, 2000}};
  for (const Case& c : cases) {
    FrameRenderer renderer(caps, GlyphSet::kUtf8);
    renderer.set_terminal_size(c.cols, c.rows);
    const std::string out = renderer.update(screen);
    // The markers contain no blanks, so each blank counted is a drawn cell.
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), ' ')), c.blanks)
        << c.cols << " x " << c.rows;
  }
}

// Every byte a screen can hold, drawn with no controls: what reaches the
// terminal is glyphs only, never a control byte.
std::string all_bytes_update(GlyphSet glyphs) {
  const platform::TerminalCaps caps = testing_support::glyphs_only_caps();
  FrameRenderer renderer(caps, glyphs);
  ScreenModel screen;
  // The skipped codes are bell, backspace, line feed and carriage return. The other 252 bytes fill
  // three rows and 12 cells of the fourth, so nothing scrolls away.
  for (int b = 0; b < 256; ++b)
    if (b != 0x07 && b != 0x08 && b != 0x0A && b != 0x0D)
      screen.put_char(static_cast<unsigned char>(b));
  return renderer.update(screen);
}

TEST(RendererGlyphs, NoScreenByteReachesTheTerminalAsAControl) {
  const std::string ascii = all_bytes_update(GlyphSet::kAscii);
  // One byte per cell: a longer glyph or a stray control would change the total.
  EXPECT_EQ(ascii.size(), static_cast<std::size_t>(platform::kColumns * platform::kRows));
  for (char c : ascii) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);

  const std::string utf8 = all_bytes_update(GlyphSet::kUtf8);
  // Bytes of a multi-byte UTF-8 character are 0x80 or higher, so a byte below 0x20 can only be a
  // real control.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control byte at " << i;
    // A C1 control in UTF-8 is 0xC2 followed by 0x80-0x9F.
    if (b == 0xC2 && i + 1 < utf8.size()) {
      EXPECT_GE(static_cast<unsigned char>(utf8[i + 1]), 0xA0) << "C1 control at " << i;
    }
  }
  EXPECT_NE(utf8.find("\u2190"), std::string::npos);  // byte 0x1B as its arrow
}

}  // namespace
