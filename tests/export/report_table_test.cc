// SPDX-License-Identifier: MIT
// The lines of the report's table: the cells cut and padded to their
// widths, the connection cut at a word within the room the other cells
// leave, texts ending at their terminator, and bytes other than printable
// ASCII as their glyphs (or as bytes, for the heading).
#include "export/report_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

// A record's fields for the table, drawn from bytes that matter to a cell:
// printable ones, blanks and '/' (where a connection is cut), terminators,
// line ends and other bytes past printable ASCII.
struct DrawnFields {
  char date[9], time[9], direction[8], node[32], network[21], connstr[51];
  std::string figures[4];

  explicit DrawnFields(std::uint32_t& x) {
    const auto next = [&x] {
      x = x * 1103515245u + 12345u;
      return x >> 16;
    };
    const std::string alphabet = std::string("aZ09 /.'@-", 10) + std::string("\0\n\x01\x7f\xb0", 5);
    const auto fill = [&](char* field, std::size_t size) {
      // Mostly printable, sometimes one of the other bytes; a terminator
      // somewhere, or none.
      for (std::size_t i = 0; i < size; ++i)
        field[i] = next() % 16 != 0 ? alphabet[next() % 10] : alphabet[10 + next() % 5];
      if (next() % 4 != 0) field[next() % size] = '\0';
    };
    fill(date, sizeof date);
    fill(time, sizeof time);
    fill(direction, sizeof direction);
    fill(node, sizeof node);
    fill(network, sizeof network);
    fill(connstr, sizeof connstr);
    for (std::string& f : figures) {
      f.assign(kestravo::kMostRightCell + kestravo::kRightPadding, ' ');
      const std::size_t size = 1 + next() % (next() % 4 == 0 ? kestravo::kMostRightCell : 7);
      for (std::size_t i = 0; i < size; ++i) f[i] = "0123456789k-/nt"[next() % 15];
      figure_sizes.push_back(size);
    }
  }
  std::vector<std::size_t> figure_sizes;

  std::string_view figure(std::size_t i) const { return {figures[i].data(), figure_sizes[i]}; }
};

// Whether the bytes of a field before its terminator, within `width`, are
// all printable ASCII.
bool plain_within(const char* field, std::size_t size, std::size_t width) {
  for (std::size_t i = 0; i < std::min(size, width) && field[i] != '\0'; ++i)
    if (static_cast<unsigned char>(field[i]) < 0x20 || static_cast<unsigned char>(field[i]) >= 0x7F)
      return false;
  return true;
}

}  // namespace

// The cells of a record's fields read at fixed sizes are those of the same
// row put as texts, wherever all of its texts are printable within their
// cells, and it declines every other row, the line left as it was.
TEST(ReportTable, FieldCellsAreTheRowsCells) {
  std::uint32_t x = 1996;
  for (int round = 0; round < 20000; ++round) {
    const DrawnFields f(x);
    const std::size_t number_columns = 3 + round % 9;
    const TableRow row{"", std::string_view(f.date, sizeof f.date),
                       std::string_view(f.time, sizeof f.time),
                       std::string_view(f.direction, sizeof f.direction),
                       std::string_view(f.node, sizeof f.node),
                       std::string_view(f.network, sizeof f.network),
                       std::string_view(f.connstr, sizeof f.connstr), f.figure(0), f.figure(1),
                       f.figure(2), f.figure(3), true};
    std::size_t right_columns = 0;
    const std::size_t widths[] = {kestravo::kAmountWidth, kestravo::kAmountWidth,
                                  kestravo::kMessagesWidth, kestravo::kErrorsWidth};
    for (std::size_t i = 0; i < 4; ++i) right_columns += 1 + std::max(f.figure(i).size(), widths[i]);
    const std::size_t used = number_columns + 41 + right_columns;
    const std::size_t room = used < 80 ? 80 - used : 0;
    const bool plain = plain_within(f.date, 9, 8) && plain_within(f.time, 9, 8) &&
                       plain_within(f.direction, 8, 4) && plain_within(f.node, 32, 6) &&
                       plain_within(f.network, 21, 9) && plain_within(f.connstr, 51, room + 1);
    SCOPED_TRACE("round " + std::to_string(round));

    TableLine fields;
    fields.put("###");
    const bool put = kestravo::put_field_cells({f.date, f.time, f.direction, f.node, f.network,
                                                f.connstr, f.figure(0), f.figure(1), f.figure(2),
                                                f.figure(3)},
                                               number_columns, fields);
    ASSERT_EQ(put, plain);
    if (!put) {
      ASSERT_EQ(fields.text(), "###");
      continue;
    }
    TableLine texts;
    texts.put("###");
    kestravo::put_table_cells(row, number_columns, texts, nullptr);
    ASSERT_EQ(fields.text(), texts.text());
  }
}
