// SPDX-License-Identifier: MIT
// Figures of the statistics lines past 16 bits, from the log to the entry
// screens and, summed in 64 bits, to the totals screens: shown as the log
// has them, a wider number widening its field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "log/parser.h"
#include "screens/screen_state.h"
#include "screens/screens.h"
#include "support/edge_numbers.h"
#include "support/test_console.h"
#include "totals/log_fixture.h"

namespace {

using testing_support::EdgeNumber;
using testing_support::row_text;
using testing_support::TestConsole;

// A value text as it stands in a field of `width` bytes: its escapes
// (`escape_bytes` of them) count in the width but do not show.
std::string in_field(const std::string& shown, std::size_t escape_bytes, std::size_t width) {
  std::size_t bytes = shown.size() + escape_bytes;
  return shown + std::string(bytes < width ? width - bytes : 0, ' ');
}

// An entry whose every statistics figure is the number, dead-net and node 7.
std::string entry_of(const std::string& n) {
  return testing_support::header('T', 1234, 12, 45) + "! Compression: " + n + "%\n! Total: " + n +
         " msgs, " + n + "k\n! Local: " + n + " msgs, " + n + "k\n! Dead: " + n + " msgs, " + n +
         "k\n! @7: " + n + " msgs, " + n + "k\n";
}

class WideNumbers : public testing_support::TotalsOfLog,
                    public ::testing::WithParamInterface<EdgeNumber> {
 protected:
  void SetUp() override {
    open_and_index(entry_of(GetParam().text) + entry_of(GetParam().text));
    on_screen.num_recs = log.num_recs;
  }
  testing_support::ScreenState on_screen;
};

// The row below the block's heading; 25 (the last) when there is none.
int first_amount_row(const TestConsole& console) {
  int row = 1;
  while (row < 20 && row_text(console.screen, row).find("TOTAL:") == std::string::npos) ++row;
  return row < 20 ? row + 1 : 25;
}

// The summary's block and the node pane's rows for these figures.
void expect_amount_rows(const TestConsole& console, const std::string& sent,
                        const std::string& received, const std::string* compression,
                        const std::string& v) {
  int row = first_amount_row(console);
  EXPECT_EQ(row_text(console.screen, row++), "            Sent       : " + in_field(sent + "k", 2, 10) +
                                                 "               Messages: " + v);
  EXPECT_EQ(row_text(console.screen, row++), "            Received   : " +
                                                 in_field(received + "k", 2, 10) +
                                                 "               Size    : " + v + "k");
  if (compression != nullptr) {
    EXPECT_EQ(row_text(console.screen, row++), "            Compression: " + *compression + "%");
  }
  EXPECT_EQ(row_text(console.screen, row++), "            Messages   : " + v);
  EXPECT_EQ(row_text(console.screen, row++), "            Size       : " + v + "k");
}

void expect_node_rows(const TestConsole& console, int top_row, const std::string& v) {
  EXPECT_EQ(row_text(console.screen, top_row + 2),
            "   Messages: " + in_field(v, 0, 6) + "  Messages: " + v);
  EXPECT_EQ(row_text(console.screen, top_row + 3),
            "   Size    : " + in_field(v + "k", 2, 6) + "    Size    : " + v + "k");
}

TEST_P(WideNumbers, EntryScreensShowThemAsTheLogHasThem) {
  kestravo::read_log_entry(log, 0, on_screen.net_log);
  const std::string v = std::to_string(GetParam().value);
  TestConsole console;
  kestravo::display_entry(on_screen.view());
  expect_amount_rows(console, "12", "45", &v, v);
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  expect_node_rows(console, 15, v);
}

TEST_P(WideNumbers, TotalsScreensShowTheirSumsIn64Bits) {
  sum();
  on_screen.totals = totals;
  on_screen.total = 1;
  const std::string v2 = std::to_string(2 * std::int64_t{GetParam().value});
  TestConsole console;
  kestravo::display_entry(on_screen.view());
  expect_amount_rows(console, "24", "90", nullptr, v2);
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  expect_node_rows(console, 11, v2);
}

INSTANTIATE_TEST_SUITE_P(Edges, WideNumbers, ::testing::ValuesIn(testing_support::kEdgeNumbers));

}  // namespace
