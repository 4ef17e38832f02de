// SPDX-License-Identifier: MIT
// The direction of a call, from the header's direction character: 'T' or
// 't' is a call to the node, 'F' or 'f' a call from it, anything else (0
// after clearing) says nothing of a direction.
#pragma once

namespace kestravo {

enum class CallDirection { none, to, from };

constexpr CallDirection call_direction(unsigned char tofrom) {
  if (tofrom == 'T' || tofrom == 't') return CallDirection::to;
  if (tofrom == 'F' || tofrom == 'f') return CallDirection::from;
  return CallDirection::none;
}

}  // namespace kestravo
