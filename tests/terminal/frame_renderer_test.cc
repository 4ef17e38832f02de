// SPDX-License-Identifier: MIT
#include "terminal/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "terminal/terminal_fixtures.h"

namespace {

using platform::FrameRenderer;
using platform::GlyphSet;
using platform::ScreenModel;

void write_text(ScreenModel& screen, int col, int row, const std::string& text) {
  screen.move_to(col, row);
  for (char c : text) screen.put_char(static_cast<unsigned char>(c));
}

TEST(AttributeSequence, PcColoursOnSixteenAndEightColourTerminals) {
  const platform::TerminalCaps xterm256 = testing_support::terminfo_caps("xterm-256color");
  const platform::TerminalCaps xterm = testing_support::terminfo_caps("xterm");
  // Attributes off alone, or composed with bold and blink by the sgr.
  const std::string off = "\033(B\033[m";
  const std::string bold = "\033(B\033[0;1m";
  const std::string blink = "\033(B\033[0;5m";
  const std::string bold_blink = "\033(B\033[0;1;5m";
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
      {0x08, off + "\033[90m\033[40m", bold + "\033[30m\033[40m"},
      {0x0E, off + "\033[93m\033[40m", bold + "\033[33m\033[40m"},
      {0x0B, off + "\033[96m\033[40m", bold + "\033[36m\033[40m"},
      {0x0F, off + "\033[97m\033[40m", bold + "\033[37m\033[40m"},
      {0x1F, off + "\033[97m\033[44m", bold + "\033[37m\033[44m"},
      {0x63, off + "\033[36m\033[43m", off + "\033[36m\033[43m"},
      {0x8C, blink + "\033[91m\033[40m", bold_blink + "\033[31m\033[40m"},
      {0xF2, blink + "\033[32m\033[47m", blink + "\033[32m\033[47m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(platform::attribute_sequence(xterm256, c.attr), c.on_256);
    EXPECT_EQ(platform::attribute_sequence(xterm, c.attr), c.on_8);
  }
}

TEST(AttributeSequence, EveryAttributeLooksDifferentOnBothTerminals) {
  for (const char* term : {"xterm-256color", "xterm", "linux", "screen"}) {
    const platform::TerminalCaps caps = testing_support::terminfo_caps(term);
    std::set<std::string> seen;
    for (int a = 0; a < 256; ++a)
      seen.insert(platform::attribute_sequence(caps, static_cast<unsigned char>(a)));
    EXPECT_EQ(seen.size(), 256u) << term;
  }
}

// Without colours the PC colours become video attributes, composed by the
// terminal's own sgr: headings, labels, values and the prompt stay apart.
TEST(AttributeSequence, TerminalsWithoutColoursShowVideoAttributes) {
  const platform::TerminalCaps vt100 = testing_support::terminfo_caps("vt100");
  const platform::TerminalCaps mono = testing_support::terminfo_caps("xterm-mono");
  struct Case {
    unsigned char attr;
    std::string on_vt100;
    std::string on_mono;  // no sgr and no blink there
  };
  const Case cases[] = {
      {0x0F, "\033[0;1;4m\017", "\033[m\033[1m\033[4m"},  // white headings
      {0x0E, "\033[0;4m\017", "\033[m\033[4m"},            // yellow sub-headings, prompt
      {0x0C, "\033[0;1m\017", "\033[m\033[1m"},            // light red values
      {0x0B, "\033[m\017", "\033[m"},                       // light cyan labels
      {0x07, "\033[m\017", "\033[m"},
      {0x17, "\033[0;7m\017", "\033[m\033[7m"},            // a background shows reversed
      {0x8C, "\033[0;1;5m\017", "\033[m\033[1m\033[7m"},  // blinking, or reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(platform::attribute_sequence(vt100, c.attr), c.on_vt100);
    EXPECT_EQ(platform::attribute_sequence(mono, c.attr), c.on_mono);
  }
  std::set<std::string> kinds;
  for (unsigned char attr : {0x0F, 0x0E, 0x0C, 0x0B}) kinds.insert(platform::attribute_sequence(vt100, attr));
  EXPECT_EQ(kinds.size(), 4u);
}

TEST(ScreenInColour, RowsUpToTheLastThatHoldsACharacterInTheirColours) {
  const platform::TerminalCaps caps = testing_support::marker_caps();
  ScreenModel screen;
  EXPECT_EQ(platform::screen_in_colour(caps, screen, GlyphSet::kUtf8), "");
  screen.set_attr(0x0F);
  write_text(screen, 1, 1, "     Thank you for using ");
  screen.set_attr(0x0B);
  write_text(screen, 26, 1, "Kestravo 1.001");
  screen.set_attr(0x07);
  write_text(screen, 40, 1, ".");
  // The leading blanks take the colours of the first word.
  const std::string banner = "{0}{f15}{g0}     Thank you for using {f14}Kestravo 1.001{f7}.{0}\n";
  EXPECT_EQ(platform::screen_in_colour(caps, screen, GlyphSet::kUtf8), banner);
  write_text(screen, 2, 4, "\xB3");
  EXPECT_EQ(platform::screen_in_colour(caps, screen, GlyphSet::kAscii),
            banner + "\n\n{0}{f7}{g0} |{0}\n");
}

// The bytes of a full repaint of a blank screen on the marker terminal.
std::string blank_repaint() {
  // The clear leaves the cursor at 1,1.
  std::string out = "{0}{C}{0}{f7}{g0}";
  for (int row = 1; row <= platform::kRows; ++row) {
    if (row > 1) out += "<1," + std::to_string(row) + ">";
    out += std::string(platform::kColumns, ' ');
  }
  return out + "<1,1>";
}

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
  screen.move_to(1, 20);
  // The grey c goes first, in the attributes in force: written after the
  // blinking ab, it would need a reset, as blink goes only by a reset.
  EXPECT_EQ(renderer.update(screen), "<7,2>c<3,2>{k}{f9}ab<1,20>");
}

TEST_F(Renderer, BlanksBetweenChangesAreWrittenInTheAttributesInForce) {
  renderer.update(screen);
  screen.set_attr(0x8C);
  write_text(screen, 3, 2, "ab");
  write_text(screen, 7, 2, "c");
  screen.move_to(1, 20);
  // The blanks look the same in any foreground: written rather than
  // jumped over.
  EXPECT_EQ(renderer.update(screen), "<3,2>{k}{f9}ab  c<1,20>");
}

TEST_F(Renderer, ShortGapsAreWrittenAgainRatherThanJumpedOver) {
  write_text(screen, 1, 1, "abcdefghijklmnop");
  renderer.update(screen);
  write_text(screen, 2, 1, "B");
  write_text(screen, 5, 1, "E");       // two unchanged cells between: written again
  write_text(screen, 14, 1, "N");      // eight between: moved over
  screen.move_to(1, 3);
  EXPECT_EQ(renderer.update(screen), "<2,1>BcdE(+8)N<1,3>");
}

TEST(AttributeChange, SendsOnlyWhatDiffers) {
  platform::TerminalCaps sixteen = testing_support::marker_caps();
  platform::TerminalCaps eight = testing_support::marker_caps();
  eight.colours = 8;
  struct Case {
    const platform::TerminalCaps* caps;
    int from;
    unsigned char to;
    std::string bytes;
  };
  const Case cases[] = {
      {&sixteen, -1, 0x07, "{0}{f7}{g0}"},
      {&sixteen, 0x07, 0x07, ""},
      {&sixteen, 0x07, 0x0E, "{f11}"},
      {&sixteen, 0x07, 0x17, "{g4}"},
      {&sixteen, 0x07, 0x87, "{k}"},
      {&sixteen, 0x87, 0x07, "{0}{f7}{g0}"},
      {&sixteen, 0x8C, 0x8E, "{f11}"},
      {&eight, 0x07, 0x0F, "{b}"},
      {&eight, 0x0F, 0x07, "{0}{f7}{g0}"},
      {&eight, 0x0F, 0x0E, "{f3}"},
      {&eight, 0x0F, 0x8E, "{k}{f3}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caps->colours << " colours, " << c.from << " to "
                                    << static_cast<int>(c.to));
    EXPECT_EQ(platform::attribute_change(*c.caps, c.from, c.to), c.bytes);
  }
}

TEST_F(Renderer, ACellRewrittenWithTheSameLookSendsNothing) {
  write_text(screen, 1, 1, "same");
  renderer.update(screen);
  write_text(screen, 1, 1, "same");
  screen.set_attr(0x8E);  // blanks in another foreground, blinking
  write_text(screen, 1, 2, "  ");
  EXPECT_EQ(renderer.update(screen), "<3,2>");  // only the cursor moved
  screen.set_attr(0x17);  // another background shows
  write_text(screen, 1, 2, " ");
  EXPECT_EQ(renderer.update(screen), "<1,2>{g4} ");
}

TEST_F(Renderer, CursorMoveAloneSendsOnlyTheMove) {
  renderer.update(screen);
  screen.move_to(40, 12);
  EXPECT_EQ(renderer.update(screen), "<40,12>");
}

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
            "{0}{C}Kestravo needs a terminal of 80 x 21 characters; this one is 70 x 20.\r\n"
            "Make it larger to go on, or press Q to quit.");
  write_text(screen, 1, 2, "more");
  EXPECT_EQ(renderer.update(screen), "");
  renderer.set_terminal_size(79, 24);
  EXPECT_NE(renderer.update(screen).find("this one is 79 x 24"), std::string::npos);
  renderer.set_terminal_size(80, 20);
  EXPECT_NE(renderer.update(screen).find("this one is 80 x 20"), std::string::npos);
  renderer.set_terminal_size(100, 30);
  const std::string repaint = renderer.update(screen);
  EXPECT_EQ(repaint.substr(0, 6), "{0}{C}");
  EXPECT_NE(repaint.find("Hello"), std::string::npos);
  EXPECT_NE(repaint.find("more"), std::string::npos);
}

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
  // A terminal of fewer rows shows as many, and its own last cell is the one.
  const Case cases[] = {{80, 25, 1999}, {81, 25, 2000}, {80, 26, 2000},
                        {80, 24, 1919}, {80, 21, 1679}, {81, 24, 1920}};
  for (const Case& c : cases) {
    FrameRenderer renderer(caps, GlyphSet::kUtf8);
    renderer.set_terminal_size(c.cols, c.rows);
    const std::string out = renderer.update(screen);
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
  for (int b = 0; b < 256; ++b)
    if (b != 0x07 && b != 0x08 && b != 0x0A && b != 0x0D)
      screen.put_char(static_cast<unsigned char>(b));
  return renderer.update(screen);
}

TEST(RendererGlyphs, NoScreenByteReachesTheTerminalAsAControl) {
  const std::string ascii = all_bytes_update(GlyphSet::kAscii);
  EXPECT_EQ(ascii.size(), static_cast<std::size_t>(platform::kColumns * platform::kRows));
  for (char c : ascii) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);

  const std::string utf8 = all_bytes_update(GlyphSet::kUtf8);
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

namespace {

// Plays the marker terminal's bytes onto cells, as the terminal would show
// them: glyphs are the ASCII stand-ins, one byte a cell.
class MarkerTerminal {
 public:
  struct Look {
    char glyph = ' ';
    int fg = -1, bg = -1;
    unsigned modes = 0;  // VideoMode bits
    bool operator==(const Look&) const = default;
  };

  void play(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const char c = bytes[i];
      if (c == '<' || c == '(' || c == '{' || c == '[') {
        const char close = c == '<' ? '>' : c == '(' ? ')' : c == '[' ? ']' : '}';
        const std::size_t end = bytes.find(close, i);
        ASSERT_NE(end, std::string::npos);
        control(c, bytes.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        ASSERT_GE(col_, 1) << "a glyph where the cursor is unknown";
        ASSERT_LE(col_, platform::kColumns) << "a glyph past the last column";
        ASSERT_LE(row_, rows_) << "a glyph below the last row";
        cells_[row_ - 1][col_ - 1] = Look{c, pen_.fg, pen_.bg, pen_.modes};
        ++col_;
        ++i;
      }
    }
  }
  const Look& at(int col, int row) const { return cells_[row - 1][col - 1]; }
  int col() const { return col_; }
  int row() const { return row_; }

 private:
  void control(char kind, const std::string& body) {
    if (kind == '<') {
      std::sscanf(body.c_str(), "%d,%d", &col_, &row_);
      ASSERT_LE(row_, rows_) << "an address below the last row";
    } else if (body == "S") {
      // At the last row the rows move up, a blank one coming in.
      ASSERT_EQ(row_, rows_) << "a scroll away from the last row";
      std::move(cells_.begin() + 1, cells_.begin() + rows_, cells_.begin());
      cells_[static_cast<std::size_t>(rows_ - 1)].fill(blank());
      col_ = 1;
    } else if (kind == '(') {
      col_ += std::atoi(body.c_str() + 1);
    } else if (kind == '[') {
      erase(std::atoi(body.c_str()));
    } else if (body == "E") {
      erase(platform::kColumns + 1 - col_);
    } else if (body == "0") {
      pen_ = Look{};
    } else if (body == "b" || body == "u" || body == "r" || body == "k") {
      pen_.modes |= body == "b"   ? platform::kBold
                    : body == "u" ? platform::kUnderline
                    : body == "r" ? platform::kReverse
                                  : platform::kBlink;
    } else if (body == "C") {
      // Clearing fills with the background in force where the terminal
      // does so, and homes the cursor.
      for (auto& r : cells_) r.fill(blank());
      col_ = row_ = 1;
    } else if (body[0] == 'f') {
      pen_.fg = std::atoi(body.c_str() + 1);
    } else if (body[0] == 'g') {
      pen_.bg = std::atoi(body.c_str() + 1);
    }
  }

  Look blank() const { return Look{' ', -1, fills_ ? pen_.bg : -1, 0}; }
  void erase(int n) {
    ASSERT_GE(col_, 1) << "an erase where the cursor is unknown";
    for (int c = col_; c < col_ + n && c <= platform::kColumns; ++c) cells_[row_ - 1][c - 1] = blank();
  }

 public:
  bool fills_ = false;
  int rows_ = platform::kRows;  // the terminal's rows, at most 25

 private:
  std::array<std::array<Look, platform::kColumns>, platform::kRows> cells_{};
  int col_ = 0;
  int row_ = 0;
  Look pen_;
};

// The marker terminal without colours, where yellow is underlined: the
// attributes then cost more than the cursor's moves around them.
platform::TerminalCaps mono_marker_caps() {
  platform::TerminalCaps caps = testing_support::marker_caps();
  caps.colours = 0;
  for (auto& colour : caps.foreground) colour.clear();
  for (auto& colour : caps.background) colour.clear();
  return caps;
}

// What a PC attribute shows on the marker terminal: colours where it has
// them, else the video attributes that stand for them (white bold and
// underlined, yellow underlined, the other bright colours bold, another
// background reversed; blanks show only the background).
MarkerTerminal::Look expected_look(const platform::TerminalCaps& caps, const platform::Cell& cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 7;
  MarkerTerminal::Look look{platform::cp437_ascii(cell.ch), -1, -1, 0};
  if ((cell.attr & 0x80) != 0) look.modes |= platform::kBlink;
  if (caps.colours > 0) {
    look.fg = platform::terminal_colour(fg) + (fg >= 8 ? 8 : 0);
    look.bg = platform::terminal_colour(bg);
    return look;
  }
  if (bg != 0) look.modes |= platform::kReverse;
  if (look.glyph == ' ') return look;  // blanks are never underlined
  if (fg == 15) look.modes |= platform::kBold | platform::kUnderline;
  if (fg == 14) look.modes |= platform::kUnderline;
  if (fg == 9 || fg == 10 || fg == 12 || fg == 13) look.modes |= platform::kBold;
  return look;
}

// A blank shows only its background, underline and reverse video.
bool looks_alike(const MarkerTerminal::Look& shown, const MarkerTerminal::Look& wanted) {
  constexpr unsigned kShownOnBlanks = platform::kUnderline | platform::kReverse;
  if (wanted.glyph == ' ')
    return shown.glyph == ' ' && shown.bg == wanted.bg &&
           (shown.modes & kShownOnBlanks) == (wanted.modes & kShownOnBlanks);
  return shown == wanted;
}

struct TerminalKind {
  const char* name;
  platform::TerminalCaps (*caps)();
  bool fills;  // clearing fills with the background in force
};

class RendererAgainstATerminal : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(RendererAgainstATerminal, ManyRandomFramesEndExactlyAsTheModel) {
  const platform::TerminalCaps caps = GetParam().caps();
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  ScreenModel screen;
  MarkerTerminal terminal;
  terminal.fills_ = GetParam().fills;
  std::mt19937 random(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int frame = 0; frame < 300; ++frame) {
    const int edits = pick(0, 12);
    for (int e = 0; e < edits; ++e) {
      switch (pick(0, 9)) {
        case 0:
          if (pick(0, 5) == 0) screen.clear();
          break;
        case 1:
          screen.clear_to_eol();
          break;
        default: {
          screen.move_to(pick(1, platform::kColumns), pick(1, platform::kRows));
          screen.set_attr(static_cast<unsigned char>(pick(0, 255)));
          const int length = pick(1, 30);
          for (int k = 0; k < length; ++k) {
            // Mostly letters, sometimes any byte but the four that act and
            // those that look like the markers.
            int b = pick(0, 3) == 0 ? pick(0, 255) : pick('a', 'z');
            if (b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D ||
                std::strchr("<({[", platform::cp437_ascii(static_cast<unsigned char>(b))))
              b = '#';
            screen.put_char(static_cast<unsigned char>(b));
          }
        }
      }
    }
    terminal.play(renderer.update(screen));
    for (int row = 1; row <= platform::kRows; ++row)
      for (int col = 1; col <= platform::kColumns; ++col)
        ASSERT_TRUE(looks_alike(terminal.at(col, row), expected_look(caps, screen.at(col, row))))
            << "frame " << frame << ", cell " << col << "," << row;
    ASSERT_EQ(terminal.col(), screen.col()) << "frame " << frame;
    ASSERT_EQ(terminal.row(), screen.row()) << "frame " << frame;
  }
}

// Underlined numbers shrink and leave blanks behind them, beside bold
// values: each attribute is set once for all its cells, rather than
// switched on and off by resets around every number.
TEST(RendererWithoutColours, WritesTheCellsOfEachAttributeTogether) {
  const platform::TerminalCaps caps = mono_marker_caps();
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  ScreenModel screen;
  auto node = [&](int col, const char* number, const char* value) {
    screen.set_attr(0x0E);  // yellow: underlined
    write_text(screen, col, 3, number);
    screen.set_attr(0x0C);  // light red: bold
    write_text(screen, col, 4, value);
  };
  screen.set_attr(0x07);
  for (int row = 5; row <= 12; ++row) write_text(screen, 1, row, "the rest of the screen, unchanged");
  node(7, "2050", "11");
  node(25, "4410", "8");
  screen.move_to(1, 20);
  MarkerTerminal terminal;
  terminal.play(renderer.update(screen));
  node(7, "1   ", "22");
  node(25, "17  ", "9");
  screen.move_to(1, 20);
  const std::string update = renderer.update(screen);
  // The blanks and values in the bold in force, then the numbers.
  EXPECT_EQ(update, "<8,3>   (+16)  <7,4>22(+16)9<7,3>{0}{u}1(+17)17<1,20>");
  terminal.play(update);
  for (int col = 7; col <= 28; ++col)
    for (int row = 3; row <= 4; ++row)
      EXPECT_TRUE(looks_alike(terminal.at(col, row), expected_look(caps, screen.at(col, row))))
          << col << "," << row;
}

INSTANTIATE_TEST_SUITE_P(
    ClearingAndErasing, RendererAgainstATerminal,
    ::testing::Values(TerminalKind{"WritesEveryBlank", testing_support::marker_caps, false},
                      TerminalKind{"FillsWithTheBackground", testing_support::erasing_marker_caps,
                                   true},
                      TerminalKind{"WithoutColours", mono_marker_caps, false}),
    [](const ::testing::TestParamInfo<TerminalKind>& info) { return info.param.name; });

}  // namespace

namespace {

// Where clearing fills with the background in force and the terminal can
// blank the rest of a row and n cells.
class ErasingRenderer : public ::testing::Test {
 protected:
  platform::TerminalCaps caps = testing_support::erasing_marker_caps();
  FrameRenderer renderer{caps, GlyphSet::kAscii};
  ScreenModel screen;
};

TEST_F(ErasingRenderer, AClearedScreenNeedsNoBlanksWritten) {
  // The screen's black first, then the clear, which homes the cursor.
  EXPECT_EQ(renderer.update(screen), "{0}{f7}{g0}{C}");
  write_text(screen, 5, 2, "Hi");
  EXPECT_EQ(renderer.update(screen), "<5,2>Hi");
}

TEST_F(ErasingRenderer, BlanksGoByEraseWhereThatIsShorter) {
  write_text(screen, 1, 3, std::string(40, 'a') + std::string(19, ' ') + "bb");
  write_text(screen, 1, 5, "HelloXworld");
  renderer.update(screen);
  screen.move_to(6, 5);
  screen.clear_to_eol();
  EXPECT_EQ(renderer.update(screen), "<6,5>{E}");
  // The blanks that follow are erased with them, in one control.
  write_text(screen, 1, 3, std::string(40, ' '));
  screen.move_to(6, 5);
  EXPECT_EQ(renderer.update(screen), "<1,3>[59]<6,5>");
  // A single blank is written, not erased.
  write_text(screen, 60, 3, " ");
  screen.move_to(6, 5);
  EXPECT_EQ(renderer.update(screen), "<60,3> <6,5>");
}

TEST_F(ErasingRenderer, AChangeDearerThanAClearAndRedrawIsAClearAndRedraw) {
  for (int row = 1; row <= platform::kRows; ++row) write_text(screen, 1, row, std::string(60, 'x'));
  renderer.update(screen);
  screen.clear();
  write_text(screen, 6, 1, "Thank you");
  screen.move_to(1, 2);
  EXPECT_EQ(renderer.update(screen), "{0}{f7}{g0}{C}(+5)Thank you<1,2>");
}

TEST(RendererLeavingBelow, TheCursorGoesToTheLineBelowWhatIsShown) {
  const platform::TerminalCaps caps = testing_support::erasing_marker_caps();
  struct Case {
    const char* name;
    int last_row;        // the last row that shows anything
    int cursor_row;      // where the model's cursor is, column 1
    std::string bytes;
  };
  const Case cases[] = {
      {"the cursor is there already", 1, 2, "{0}"},
      {"below the last row", 3, 20, "{0}<1,4>"},
      {"the screen is full: a new line", 25, 10, "{0}<1,25>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRenderer renderer(caps, GlyphSet::kAscii);
    ScreenModel screen;
    write_text(screen, 6, 1, "Thank you");
    write_text(screen, 1, c.last_row, "last");
    screen.move_to(1, c.cursor_row);
    renderer.update(screen);
    EXPECT_EQ(renderer.leave_below(), c.bytes);
  }
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  ScreenModel screen;
  renderer.set_terminal_size(70, 20);
  renderer.update(screen);
  EXPECT_EQ(renderer.leave_below(), "{0}\r\n");  // after the notice's line
}

}  // namespace

namespace {

// Terminals of 21 to 24 rows: the marker terminals that scroll with "{S}",
// filling the row that comes in with the terminal's own background or
// with the one in force.
platform::TerminalCaps scrolling_marker_caps() {
  platform::TerminalCaps caps = testing_support::marker_caps();
  caps.scroll_one = "{S}";
  return caps;
}
platform::TerminalCaps scrolling_erasing_marker_caps() {
  platform::TerminalCaps caps = testing_support::erasing_marker_caps();
  caps.scroll_one = "{S}";
  return caps;
}

// The screen's row at the top of a terminal of `rows` rows.
int window_top(const ScreenModel& screen, int rows) {
  return rows >= platform::kRows ? 1 : std::max(1, screen.lowest_row() - rows + 1);
}

struct ShortTerminal {
  const char* name;
  int rows;
  platform::TerminalCaps (*caps)();
  bool fills = false;  // clearing and scrolling fill with the background in force
};

class RendererOnAShortTerminal : public ::testing::TestWithParam<ShortTerminal> {};

// Lines written down the screen and past its end (which scrolls it), moves
// up and down, clears: the terminal always shows the window that ends at
// the screen's lowest row since the last clear, with the cursor in place.
TEST_P(RendererOnAShortTerminal, ShowsTheWindowOfTheScreenInEveryFrame) {
  const platform::TerminalCaps caps = GetParam().caps();
  const int rows = GetParam().rows;
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  renderer.set_terminal_size(platform::kColumns, rows);
  ScreenModel screen;
  MarkerTerminal terminal;
  terminal.rows_ = rows;
  terminal.fills_ = GetParam().fills;
  std::mt19937 random(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int frame = 0; frame < 300; ++frame) {
    const int edits = pick(1, 6);
    for (int e = 0; e < edits; ++e) {
      switch (pick(0, 9)) {
        case 0:
          if (pick(0, 3) == 0) screen.clear();
          break;
        case 1:
          screen.move_to(pick(1, platform::kColumns), pick(1, platform::kRows));
          break;
        default: {
          // A line of a list, in its colours, and the line end after it.
          screen.set_attr(static_cast<unsigned char>(pick(0, 255)));
          const int length = pick(0, 40);
          for (int k = 0; k < length; ++k) screen.put_char(static_cast<unsigned char>(pick('a', 'z')));
          if (pick(0, 2) != 0) screen.new_line();
        }
      }
    }
    terminal.play(renderer.update(screen));
    const int top = window_top(screen, rows);
    ASSERT_EQ(renderer.window_top(), top) << "frame " << frame;
    for (int row = 1; row <= rows; ++row)
      for (int col = 1; col <= platform::kColumns; ++col)
        ASSERT_TRUE(looks_alike(terminal.at(col, row), expected_look(caps, screen.at(col, top + row - 1))))
            << "frame " << frame << ", cell " << col << "," << row << " of the terminal";
    if (screen.row() >= top) {
      ASSERT_EQ(terminal.col(), screen.col()) << "frame " << frame;
      ASSERT_EQ(terminal.row(), screen.row() - top + 1) << "frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, RendererOnAShortTerminal,
    ::testing::Values(ShortTerminal{"Scrolling24", 24, scrolling_marker_caps},
                      ShortTerminal{"Scrolling23", 23, scrolling_marker_caps},
                      ShortTerminal{"Scrolling21", 21, scrolling_marker_caps},
                      ShortTerminal{"Scrolling25", 25, scrolling_marker_caps},
                      ShortTerminal{"ScrollingAndFilling24", 24, scrolling_erasing_marker_caps, true},
                      ShortTerminal{"ScrollingAndFilling21", 21, scrolling_erasing_marker_caps, true},
                      ShortTerminal{"WithoutScroll24", 24, testing_support::marker_caps}),
    [](const ::testing::TestParamInfo<ShortTerminal>& info) { return info.param.name; });

// A list of lines of `width` characters, one more each frame: what a line
// costs once the list has filled the terminal.
std::size_t bytes_of_a_line(const platform::TerminalCaps& caps, int rows, int width) {
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  renderer.set_terminal_size(platform::kColumns, rows);
  ScreenModel screen;
  std::size_t last = 0;
  for (int line = 0; line < 40; ++line) {
    write_text(screen, 1, screen.row(), std::string(static_cast<std::size_t>(width), 'a' + line % 26));
    screen.new_line();
    last = renderer.update(screen).size();
  }
  return last;
}

TEST(RendererScrolling, ALineOfAScrollingListCostsAboutALine) {
  for (int rows : {21, 24, 25}) {
    SCOPED_TRACE(rows);
    // The line, the scroll and the cursor's moves.
    EXPECT_LT(bytes_of_a_line(scrolling_erasing_marker_caps(), rows, 40), 40u + 20u);
    // Where the row that comes in is not the screen's black, its blanks too.
    EXPECT_LT(bytes_of_a_line(scrolling_marker_caps(), rows, 40), 80u + 80u);
    // Without the terminal's scroll every row is written again.
    EXPECT_GT(bytes_of_a_line(testing_support::marker_caps(), rows, 40), 40u * 20u);
  }
}

TEST(RendererScrolling, TheWindowMovesDownByTheTerminalsScrollAndBackAfterAClear) {
  const platform::TerminalCaps caps = scrolling_erasing_marker_caps();
  FrameRenderer renderer(caps, GlyphSet::kAscii);
  renderer.set_terminal_size(platform::kColumns, 24);
  ScreenModel screen;
  for (int row = 1; row <= 24; ++row) write_text(screen, 1, row, "row " + std::to_string(row));
  renderer.update(screen);
  EXPECT_EQ(renderer.window_top(), 1);
  write_text(screen, 1, 25, "last");
  EXPECT_EQ(renderer.update(screen), "<1,24>{S}last");
  EXPECT_EQ(renderer.window_top(), 2);
  // Moving up keeps the window; a clear brings it back to row 1.
  screen.move_to(1, 1);
  EXPECT_EQ(renderer.update(screen), "<1,1>");
  screen.clear();
  write_text(screen, 1, 1, "top");
  const std::string after_clear = renderer.update(screen);
  EXPECT_EQ(renderer.window_top(), 1);
  EXPECT_EQ(after_clear.find("{S}"), std::string::npos);
}

}  // namespace
