// SPDX-License-Identifier: MIT
#include "system/safe_text.h"

#include <gtest/gtest.h>

namespace {

// Checks that printable_line swaps each control byte for one question mark, keeping the length:
// ESC, tab, newline, DEL and samples from 0x80 to 0x9F change, 0xA0 and above pass.
TEST(PrintableLine, ControlsAndC1BytesBecomeQuestionMarks) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Only the ESC of the clear-screen sequence is replaced; without it the remaining [2J is plain
  // text to a terminal.
  const Case cases[] = {
      {"ERROR (2): Cannot open LOGS/NETDAT0.LOG", "ERROR (2): Cannot open LOGS/NETDAT0.LOG"},
      {"a\033[2Jb", "a?[2Jb"},
      {"tab\there\nnew", "tab?here?new"},
      {std::string("x\x7F\x80\x9B\x9Fy"), "x????y"},
      {std::string("\xA0\xC9\xFF"), std::string("\xA0\xC9\xFF")},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::printable_line(c.in), c.out) << c.in;
}

}  // namespace
