// SPDX-License-Identifier: MIT
// Letter case as the host's texts and keys know it: ASCII only, every other
// byte unchanged whatever the locale.
#pragma once

namespace platform {

constexpr unsigned char ascii_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace platform
