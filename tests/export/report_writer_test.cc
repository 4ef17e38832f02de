// SPDX-License-Identifier: MIT
#include "export/report_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/log_export.h"

namespace {

using testing_support::sample_entry;
using testing_support::written;

// Checks the text that ReportWriter prints for call logs, as a full report and as a summary. Most
// tests start from sample_entry(), change a few fields and pass the entries to report() or
// summary(), which run the writer on a captured FILE* and return what it wrote. lines_of() then
// splits that text so that a test can look at a row by its index. One test drives the writer
// itself, in the order begin, begin_log, write_entry for each call, then end.
std::string report(const std::vector<kestravo::net_struct>& entries,
                   platform::GlyphSet glyphs = platform::GlyphSet::kUtf8,
                   const kestravo::Selection& selection = {},
                   kestravo::ReportForm form = kestravo::ReportForm::full) {
  // The last value is the call count that the report's first line shows. It is 0 here although
  // reports show the number of entries, so write_one_log has to supply the real count.
  const kestravo::LogInfo log{2, "NETDAT2.LOG", "logs/NETDAT2.LOG", 0};
  auto totals = std::make_unique<kestravo::total_struct>();
  return written([&](std::FILE* out) {
    kestravo::ReportWriter writer(out, glyphs, form, false);
    testing_support::write_one_log(writer, log, entries, selection, *totals);
  });
}

std::string summary(const std::vector<kestravo::net_struct>& entries,
                    const kestravo::Selection& selection = {}) {
  return report(entries, platform::GlyphSet::kUtf8, selection, kestravo::ReportForm::summary);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and yields nothing after the last one, so blank lines stay as empty
  // strings and the size equals the number of lines written.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns a line of UTF-8 takes: one for each character.
std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped. The arrow U+2190 is E2 86 90
  // and counts once, on its E2.
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(Report, SectionsOneAfterAnother) {
  // The second call differs from the first in what its row and the lists must show: another
  // direction and node, an amount not tallied, and no error texts or sub requests of its own.
  kestravo::net_struct second = sample_entry();
  second.tofrom = 'f';
  second.node = 6502;
  second.rcvd = -1;
  second.rcvd_not_tallied = true;
  second.errorsgot = 0;
  second.subsgot = 0;
  // The sums cover both calls: 45k and 45k sent make 90k, and 96 messages each make 192. Received
  // is 212k plus the logged -1, so 211k, although the row shows n/t. The file got in both calls is
  // listed twice. The second call still has its duplicate post under Errors, because that line
  // does not depend on errorsgot.
  const std::string expected =
      "Call log NETDAT2.LOG (logs/NETDAT2.LOG): 2 calls\n"
      "\n"
      "  # Date     Time     Call        Network   Connection       Sent  Rcvd Msgs Err\n"
      "  1 11/05/96 02:10:05 To   @1     HarborNet CONNECT 14400     45k  212k   96   2\n"
      "  2 11/05/96 02:10:05 From @6502  HarborNet CONNECT 14400     45k   n/t   96   0\n"
      "(n/t: an amount the host did not tally)\n"
      "\n"
      "Totals of NETDAT2.LOG\n"
      "  Sent      : 90k         Local messages: 24\n"
      "  Received  : 211k        Local size    : 28k\n"
      "  Messages  : 192\n"
      "  Size      : 340k\n"
      "\n"
      "Nodes (2)\n"
      "  Node      Messages      Size\n"
      "  @40000          44       82k\n"
      "  DEAD.NET         4        8k\n"
      "\n"
      "Files received (2)\n"
      "  Got NEWS1105.ZIP\n"
      "  Got NEWS1105.ZIP\n"
      "\n"
      "Errors (4)\n"
      "  #1   02:10:05 @1     Unknown Subtype 77 from @1034\n"
      "  #1   02:10:05 @1     Connection Failure\n"
      "  #1   02:10:05 @1     Duplicate Post(s) on subtype 2100\n"
      "  #2   02:10:05 @6502  Duplicate Post(s) on subtype 2100\n"
      "\n"
      "Sub requests (2)\n"
      "  Requests for your sub(s):\n"
      "    #1   02:10:05 @1     Sub Type 3000 - @220tried to add/drop, but you don't\n"
      "      host this sub!\n"
      "  Responses to your request(s):\n"
      "    #1   02:10:05 @1     Sub Type 4800 - Successfully subscribed to sub.\n";
  EXPECT_EQ(report({sample_entry(), second}), expected);
}

// With no calls, the headings stay and carry a count of 0, so a reader can tell an empty section
// from one left out.
TEST(Report, ALogWithoutCallsStillHasEverySection) {
  const std::vector<std::string> lines = lines_of(report({}));
  EXPECT_EQ(lines[0], "Call log NETDAT2.LOG (logs/NETDAT2.LOG): 0 calls");
  for (const char* heading : {"Totals of NETDAT2.LOG", "Nodes (0)", "Files received (0)",
                              "Errors (0)", "Sub requests (0)"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << heading;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Sent      : 0k          Local messages: 0"),
            lines.end());
}

TEST(Report, LongTextsWrapWithinEightyColumnsAndHostileBytesShowAsGlyphs) {
  kestravo::net_struct e = sample_entry();
  std::string hostile(80, 'x');
  // The replacement is six bytes for six, so the text stays 80 long with ten x before the control
  // bytes. The widths checked below rely on that.
  hostile.replace(10, 6, "\x1b[2J\x9b\x01");
  kestravo::copy_text(e.errormsg[1], hostile.c_str());
  kestravo::copy_text(e.network, "\x1b]0;\x07\xe9\xb0");
  for (platform::GlyphSet glyphs : {platform::GlyphSet::kUtf8, platform::GlyphSet::kAscii}) {
    const std::string text = report({e}, glyphs);
    // The newline is the one control byte allowed. In particular no ESC may reach the terminal,
    // where it could start a sequence.
    for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 || c == '\n') << int(c);
    const std::vector<std::string> lines = lines_of(text);
    for (const std::string& line : lines) EXPECT_LE(columns(line), 80u) << line;
    // rfind with position 0 tests for a prefix. The 23 columns before the text plus 57 glyphs of
    // it make the 80 checked below, in either glyph set.
    const auto error = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("  #1   02:10:05 @1     xxxxxxxxxx", 0) == 0;
    });
    ASSERT_NE(error, lines.end());
    ASSERT_NE(error + 1, lines.end());
    // A text without blanks is cut at the width: 57 glyphs after its call,
    // the other 23 on a line further in.
    EXPECT_EQ(columns(*error), 80u);
    EXPECT_EQ(*(error + 1), "      " + std::string(23, 'x'));
    if (glyphs == platform::GlyphSet::kUtf8) {
      // The bytes show as their code page 437 glyphs: 0x1b as a left arrow, 0x9b as a cent sign,
      // 0x01 as a face. Printable bytes between them stay as they are.
      EXPECT_NE(error->find("\u2190[2J\u00a2\u263a"), std::string::npos) << *error;
      EXPECT_NE(text.find(" \u2190]0;\u2022\u0398\u2591 "), std::string::npos);
    } else {
      for (unsigned char c : text) ASSERT_LT(c, 0x80);
    }
  }
}

// Amounts of six and seven characters and four-digit entry numbers take
// the room they need from the connection; the columns after it stay
// aligned at the end of the line.
TEST(Report, WideValuesKeepTheTableWithinEightyColumns) {
  // A thousand entries make the number cell four wide. Title, blank line and heading come first,
  // so entry n is at lines[n + 2] and the last one at lines[1002].
  std::vector<kestravo::net_struct> entries(1000, sample_entry());
  // The ends of the 16-bit ranges give the widest values: -32768k takes seven characters and
  // @65535 six.
  entries[999].sent = -32768;
  entries[999].rcvd = 32767;
  entries[999].totalmsg = -32768;
  entries[999].node = 65535;
  const std::vector<std::string> lines = lines_of(report(entries));
  const std::string& heading = lines[2];
  const std::string& first = lines[3];
  const std::string& last = lines[1002];
  EXPECT_EQ(heading.substr(0, 6), "   # D");
  EXPECT_EQ(first.substr(0, 5), "   1 ");
  EXPECT_EQ(last.substr(0, 5), "1000 ");
  // Exactly 80 and not merely at most 80: the room that wide amounts take must come out of the
  // connection and nowhere else.
  for (const std::string* line : {&heading, &first, &last}) EXPECT_EQ(line->size(), 80u) << *line;
  const auto ends_with = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  // The connection gives way, but only at a blank or a '/'.
  EXPECT_TRUE(ends_with(last, " CONNECT   -32768k 32767k -32768   2")) << last;
  // Both endings are 36 characters long, and the message count ends four before the end in each.
  // The ordinary row keeps its whole connection, while the wide one drops 14400 entirely instead
  // of showing a part of it.
  EXPECT_TRUE(ends_with(first, " CONNECT 14400    45k  212k   96   2")) << first;
  EXPECT_NE(last.find(" @65535 "), std::string::npos);
}

// A log that grew after its entries were counted: the numbers wider than
// the heading's count made the cell are written whole, and every row after
// its number is the same.
TEST(Report, NumbersPastTheCountedEntriesAreWrittenWhole) {
  auto totals = std::make_unique<kestravo::total_struct>();
  const std::string text = written([&](std::FILE* out) {
    kestravo::ReportWriter writer(out, platform::GlyphSet::kUtf8, kestravo::ReportForm::full,
                                  false);
    // The count of 900 makes the number cell three wide, but 1200 rows follow.
    const kestravo::LogInfo log{2, "NETDAT2.LOG", "logs/NETDAT2.LOG", 900};
    writer.begin({});
    writer.begin_log(log);
    for (int number = 1; number <= 1200; ++number)
      EXPECT_TRUE(writer.write_entry(log, {}, number, sample_entry()));
    writer.end({&log, 1}, *totals);
  });
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(lines[0], "Call log NETDAT2.LOG (logs/NETDAT2.LOG): 900 calls");
  // What follows the three-wide number of row 1. All entries are the same, so every later row must
  // end in exactly this text.
  const std::string row = lines[3].substr(3);
  for (int number : {1, 10, 999, 1000, 1200}) {
    const std::string digits = std::to_string(number);
    // Row 1 gets two blanks and row 999 none. The size test comes before the subtraction because 3
    // - 4 would wrap around in an unsigned type. Row 1000 is one character longer than the rows
    // before it.
    EXPECT_EQ(lines[static_cast<std::size_t>(number) + 2],
              std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits + row);
  }
}

// Every row's number in its cell, across the places where a number gains a
// digit, for rows that follow one another and for rows a selection leaves
// gaps between.
TEST(Report, EveryRowHasItsNumber) {
  std::vector<kestravo::net_struct> entries(1005, sample_entry());
  // Entries 1, 8, 15 and so on up to 1002 get the node, so the selected rows also pass from one
  // digit to four.
  for (std::size_t i = 0; i < entries.size(); i += 7) entries[i].node = 4321;
  kestravo::Selection node;
  node.node = 4321;
  for (const kestravo::Selection& selection : {kestravo::Selection{}, node}) {
    const std::vector<std::string> lines =
        lines_of(report(entries, platform::GlyphSet::kUtf8, selection));
    // A selection adds a "Selected:" line under the title, which moves the first row from index 3
    // to 4.
    const std::size_t first_row = selection.node ? 4 : 3;
    const std::size_t step = selection.node ? 7 : 1;
    // The row index goes up by one while the entry index goes up by the step. With the node
    // selected, the second row, at index 5, must show number 8.
    for (std::size_t i = 0, row = first_row; i < entries.size(); i += step, ++row) {
      ASSERT_LT(row, lines.size());
      const std::string digits = std::to_string(i + 1);
      // The cell is four wide for both selections, since its width follows the 1005 entries of the
      // log and not the 144 selected. ASSERT stops at the first wrong row instead of reporting a
      // thousand.
      ASSERT_EQ(lines[row].substr(0, 5), std::string(4 - digits.size(), ' ') + digits + " ") << row;
    }
  }
}

TEST(Report, OneEntryOnlyInTheTable) {
  kestravo::Selection second;
  second.entry = 2;
  const std::vector<std::string> lines = lines_of(report({sample_entry(), sample_entry()},
                                                         platform::GlyphSet::kUtf8, second));
  EXPECT_EQ(lines[1], "Selected: entry 2");
  // The row keeps its number in the log and is not counted again from 1. The blank line after it
  // shows that entry 1 was left out.
  EXPECT_EQ(lines[4].substr(0, 3), "  2");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Totals of the calls selected of NETDAT2.LOG");
}

TEST(Report, TheFootnoteOnlyWhenItsMarkIsShown) {
  kestravo::net_struct e = sample_entry();
  const std::string note = "(n/t: an amount the host did not tally)";
  EXPECT_EQ(report({e}).find(note), std::string::npos);
  e.sent = -1;  // a logged -1 is no mark
  EXPECT_EQ(report({e}).find(note), std::string::npos);
  // The flag alone turns the amount into n/t and so brings the note. The value is still the -1
  // that brought none above.
  e.sent_not_tallied = true;
  EXPECT_NE(report({e}).find(note), std::string::npos);
}

// The summary ranks every node the calls name by its messages, counts the
// errors by kind and lists the failed calls, with nothing per call.
TEST(Report, TheSummary) {
  std::vector<kestravo::net_struct> entries;
  for (int i = 0; i < 25; ++i) {
    kestravo::net_struct e = sample_entry();
    e.numnodes = 1;
    e.nodes[0] = static_cast<std::uint16_t>(100 + i);
    // Every fifth call gets 1000 + i messages and the others i, so the ranking differs from the
    // order of the calls: 120, 115, 110, 105, 100, then 124 with 24.
    e.nodemsg[0] = static_cast<std::int16_t>(i % 5 == 0 ? 1000 + i : i);
    e.nodek[0] = 1;
    // Indexes 3 and 7 fail, which are calls #4 and #8 in the report.
    e.connected = i != 3 && i != 7;
    entries.push_back(e);
  }
  // Node 104 again: its sums over both calls rank it.
  entries[24].numnodes = 2;
  entries[24].nodes[1] = 104;
  // Call 4 gave node 104 only 4 messages and 1k. With these it has 2004 and 6k, which puts it
  // first.
  entries[24].nodemsg[1] = 2000;
  entries[24].nodek[1] = 5;
  const std::vector<std::string> lines = lines_of(summary(entries));
  const auto at = [&lines](const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(found, lines.end()) << line;
    return found - lines.begin();
  };
  EXPECT_EQ(lines[0], "Call log NETDAT2.LOG (logs/NETDAT2.LOG): 25 calls");
  EXPECT_EQ(lines[3], "  Calls     : 25          Failed calls  : 2");
  // Heading and column line come first, so the twenty nodes are at nodes + 2 to nodes + 21 and the
  // remainder line is at nodes + 22.
  const auto nodes = at("Nodes (25), the 20 with most messages");
  EXPECT_EQ(lines[nodes + 2], "  @104          2004        6k");
  EXPECT_EQ(lines[nodes + 3], "  @120          1020        1k");
  EXPECT_EQ(lines[nodes + 7], "  @100          1000        1k");
  EXPECT_EQ(lines[nodes + 8], "  @124            24        1k");
  EXPECT_EQ(lines[nodes + 22], "  5 more not shown");
  // Each of the 25 calls has three error lines, hence 75. The connection kind counts those lines
  // and not the failed calls, of which there are two.
  const auto errors = at("Errors by kind (75)");
  EXPECT_EQ(lines[errors + 1], "  connection                      25");
  EXPECT_EQ(lines[errors + 2], "  unknown subtype                 25");
  EXPECT_EQ(lines[errors + 3], "  duplicate posts                 25");
  const auto failed = at("Failed calls (2)");
  EXPECT_EQ(lines[failed + 1], "  #4 11/05/96 02:10:05 To @1 HarborNet");
  EXPECT_EQ(lines[failed + 2], "  #8 11/05/96 02:10:05 To @1 HarborNet");
  // The list of failed calls is the last section, and nothing may follow it.
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(failed + 3));
  // The connection text is in every entry, so its absence shows that no table of calls was
  // written.
  for (const std::string& line : lines) EXPECT_EQ(line.find("CONNECT"), std::string::npos);

  kestravo::Selection failed_only;
  failed_only.failed = true;
  const std::vector<std::string> selected = lines_of(summary(entries, failed_only));
  EXPECT_EQ(selected[1], "Selected: failed calls");
  EXPECT_EQ(selected[3], "Totals of the calls selected of NETDAT2.LOG");
  // Both counts are taken after the selection: two calls are left, and both failed.
  EXPECT_EQ(selected[4], "  Calls     : 2           Failed calls  : 2");
}

}  // namespace
