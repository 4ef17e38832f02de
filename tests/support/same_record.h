// SPDX-License-Identifier: MIT
// Two parsed records compared field by field, as the differential tests of
// the line rules need: every field a screen, the totals or an export reads,
// the marks beside the amounts and the connected flag included, and only
// the meaningful items of each array. The first difference is named.
#pragma once

#include <gtest/gtest.h>

#include "log/net_struct.h"

namespace testing_support {

::testing::AssertionResult same_record(const kestravo::net_struct& a, const kestravo::net_struct& b);

}  // namespace testing_support
