// SPDX-License-Identifier: MIT
// The lines of the report's table: the cells cut and padded to their
// widths, the connection cut at a word within the room the other cells
// leave, texts ending at their terminator, and bytes other than printable
// ASCII as their glyphs (or as bytes, for the heading).
#include "export/report_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using kestravo::TableLine;
using kestravo::TableRow;

// A call's row, as the table shows most of them.
TableRow usual() {
  return {"", "11/05/96", "02:10:05", "To", "@1", "HarborNet", "CONNECT 14400", "45k", "212k",
          "96", "2"};
}

std::string cells(const TableRow& row, const platform::GlyphSet* glyphs,
                  std::size_t number_columns = 3) {
  TableLine line;
  line.put("###");
  kestravo::put_table_cells(row, number_columns, line, glyphs);
  return std::string(line.text());
}

// The row with the texts after the connection copied into buffers of
// blanks, as the report's figures are, and said to be so.
struct PaddedRow {
  explicit PaddedRow(TableRow r) : row(r) {
    std::string_view* right[] = {&row.sent, &row.received, &row.messages, &row.errors};
    for (std::size_t i = 0; i < 4; ++i) {
      buffers[i].assign(kestravo::kMostRightCell + kestravo::kRightPadding, ' ');
      buffers[i].replace(0, right[i]->size(), *right[i]);
      *right[i] = std::string_view(buffers[i].data(), right[i]->size());
    }
    row.right_padded = true;
  }
  std::string buffers[4];
  TableRow row;
};

TEST(ReportTable, CellsOfARow) {
  static constexpr char kNoTerminator[] = {'T', 'i', 'd', 'e', 'N', 'e', 't', 'X', 'Y', 'Z'};
  struct Case {
    const char* what;
    TableRow row;
    std::size_t number_columns;
    std::string expected;
  };
  const auto with = [](auto change) {
    TableRow row = usual();
    change(row);
    return row;
  };
  const TableRow widest = with([](TableRow& r) {
    r.sent = "-32768k";
    r.received = "-32768k";
    r.messages = "-2147483648";
    r.errors = "-32768";
  });
  const Case cases[] = {
      {"usual", usual(), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT 14400     45k  212k   96   2"},
      {"a wider number's cell leaves less room", usual(), 7,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT       45k  212k   96   2"},
      {"empty cells", TableRow{"", "", "", "", "", "", "", "", "", "", ""}, 3,
       "###                                                                          "
       "   "},
      {"long texts cut at their widths",
       with([](TableRow& r) {
         r.date = "11/05/1996";
         r.network = "HarborNetWorks";
         r.node = "@123456";
       }),
       3, "### 11/05/19 02:10:05 To   @12345 HarborNet CONNECT 14400     45k  212k   96   2"},
      {"the connection cut before a blank",
       with([](TableRow& r) { r.connection = "CONNECT 14400 LAPM V42BIS"; }), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT 14400     45k  212k   96   2"},
      {"the connection cut before a '/'",
       with([](TableRow& r) { r.connection = "CONNECT 9600/ARQ/V42"; }), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT 9600      45k  212k   96   2"},
      {"a connection of exactly its room",
       with([](TableRow& r) { r.connection = "CONNECT 14400/A"; }), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT 14400/A   45k  212k   96   2"},
      {"one longer, a blank right after the room",
       with([](TableRow& r) { r.connection = "CONNECT 14400/A Q"; }), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT 14400/A   45k  212k   96   2"},
      {"a first word wider than the room",
       with([](TableRow& r) { r.connection = "CONNECTIONSPEEDUNKNOWN"; }), 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet CONNECTIONSPEED   45k  212k   96   2"},
      {"wide figures take the connection's room",
       with([](TableRow& r) {
         r.sent = "-32768k";
         r.received = "32767k";
         r.messages = "-2147483648";
       }),
       3, "### 11/05/96 02:10:05 To   @1     HarborNet CONNE -32768k 32767k -2147483648   2"},
      {"room for one glyph", widest, 3,
       "### 11/05/96 02:10:05 To   @1     HarborNet C -32768k -32768k -2147483648 -32768"},
      {"no room at all", widest, 4,
       "### 11/05/96 02:10:05 To   @1     HarborNet  -32768k -32768k -2147483648 -32768"},
      {"texts end at their terminator",
       with([](TableRow& r) {
         r.network = std::string_view("Harbor\0Net", 10);
         r.connection = std::string_view("CONNECT\0 14400", 14);
       }),
       3, "### 11/05/96 02:10:05 To   @1     Harbor    CONNECT           45k  212k   96   2"},
      {"a whole field of 21 bytes, its terminator within the cell",
       with([](TableRow& r) { r.network = std::string_view("TideNet\0garbage-bytes", 21); }), 3,
       "### 11/05/96 02:10:05 To   @1     TideNet   CONNECT 14400     45k  212k   96   2"},
      {"a field without a terminator",
       with([](TableRow& r) { r.network = std::string_view(kNoTerminator, sizeof kNoTerminator); }),
       3, "### 11/05/96 02:10:05 To   @1     TideNetXY CONNECT 14400     45k  212k   96   2"},
      {"line ends left out",
       with([](TableRow& r) {
         r.network = "Harbor\nNet";
         r.connection = "CONNECT\n14400";
       }),
       3, "### 11/05/96 02:10:05 To   @1     HarborNet CONNECT14400      45k  212k   96   2"},
  };
  for (const platform::GlyphSet glyphs : {platform::GlyphSet::kUtf8, platform::GlyphSet::kAscii})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(cells(c.row, &glyphs, c.number_columns), c.expected);
      EXPECT_EQ(cells(c.row, nullptr, c.number_columns), c.expected);
      // Figures followed by blanks are put eight bytes at once, alike.
      const PaddedRow padded(c.row);
      EXPECT_EQ(cells(padded.row, &glyphs, c.number_columns), c.expected);
    }
}

// A byte other than printable ASCII is one glyph, of one column; it is
// counted as one where the cells are cut, wherever it stands.
TEST(ReportTable, BytesOtherThanPrintableAsciiAsGlyphs) {
  TableRow row = usual();
  row.network = "Harbor\x01\xe9tNet";
  row.connection = "CONNECT \xb0\x1b 1440 MORE";
  const platform::GlyphSet utf8 = platform::GlyphSet::kUtf8;
  const platform::GlyphSet ascii = platform::GlyphSet::kAscii;
  EXPECT_EQ(cells(row, &utf8),
            "### 11/05/96 02:10:05 To   @1     Harbor\u263a\u0398t CONNECT \u2591\u2190 1440   "
            "45k  212k   96   2");
  const std::string in_ascii = cells(row, &ascii);
  EXPECT_EQ(in_ascii.size(), 80u);
  for (unsigned char c : in_ascii) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  EXPECT_EQ(cells(row, nullptr),
            "### 11/05/96 02:10:05 To   @1     Harbor\x01\xe9t CONNECT \xb0\x1b 1440   "
            "45k  212k   96   2");
}

// Where only a long connection holds such a byte, within its first sixteen
// bytes or after them, the cells come out the same way.
TEST(ReportTable, ABytePastPrintableAsciiInALongConnection) {
  const platform::GlyphSet utf8 = platform::GlyphSet::kUtf8;
  const std::string line = "### 11/05/96 02:10:05 To   @1     HarborNet ";
  const std::string right = "     45k  212k   96   2";
  TableRow row = usual();
  row.connection = "CONNECT 14\xb0" "00 LAPM";
  EXPECT_EQ(cells(row, &utf8), line + "CONNECT 14\u2591" "00" + right);
  EXPECT_EQ(cells(row, nullptr), line + "CONNECT 14\xb0" "00" + right);
  // Past the room: not looked at.
  row.connection = "CONNECT 14400 V.32/\xb0";
  EXPECT_EQ(cells(row, &utf8), line + "CONNECT 14400" + right);
}

TEST(ReportTable, TheHeading) {
  std::string line;
  kestravo::table_line({"#", "Date", "Time", "Call", "", "Network", "Connection", "Sent", "Rcvd",
                        "Msgs", "Err"},
                       7, line);
  EXPECT_EQ(line, "      # Date     Time     Call        Network   Connection   Sent  Rcvd Msgs Err");
}

}  // namespace
