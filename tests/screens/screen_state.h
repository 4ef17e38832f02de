// SPDX-License-Identifier: MIT
// What the screen tests hand the screens: a record, the totals and the
// view flags, as the command loop would.
#pragma once

#include "log/net_struct.h"
#include "screens/screens.h"
#include "totals/total_struct.h"

namespace testing_support {

struct ScreenState {
  kestravo::net_struct net_log{};
  kestravo::total_struct totals{};
  int lognum = 0;
  int entrynum = 0;
  int num_recs = -1;
  int total = 0;

  kestravo::ScreenView view() const {
    return {net_log, totals, lognum, entrynum, num_recs >= 0, total != 0};
  }
};

}  // namespace testing_support
