#include <gtest/gtest.h>

#include "console/console.h"
#include "support/test_console.h"

namespace {
using testing_support::TestConsole;

TEST(ColourText, BlinkCodeGivesBlinkingLightRed) {
  TestConsole c;
  kestravo::prf("\006Gc*");
  EXPECT_EQ(testing_support::row_text(c.screen, 1), "*");
  EXPECT_EQ(c.screen.at(1, 1).attr, 0x8C);
}
}  // namespace
