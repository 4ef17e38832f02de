// SPDX-License-Identifier: MIT
// The PC scan codes a cursor or function key arrives as, after its 0.
#pragma once

namespace platform {

constexpr int kScanF1 = 59;
constexpr int kScanF2 = 60;
constexpr int kScanF3 = 61;
constexpr int kScanF4 = 62;
constexpr int kScanF5 = 63;
constexpr int kScanF6 = 64;
constexpr int kScanF7 = 65;
constexpr int kScanF8 = 66;
constexpr int kScanF9 = 67;
constexpr int kScanF10 = 68;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPgUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPgDn = 81;
constexpr int kScanIns = 82;
constexpr int kScanDel = 83;
constexpr int kScanF11 = 133;
constexpr int kScanF12 = 134;

}  // namespace platform
