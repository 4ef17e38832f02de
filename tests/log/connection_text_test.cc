// SPDX-License-Identifier: MIT
// The short copy of a piece: exactly its characters, whatever their count,
// and no byte on either side of them touched.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "log/connection_text.h"

namespace {

TEST(CopyCharacters, MovesExactlyTheCountedCharacters) {
  std::string source;
  for (int i = 0; i < 100; ++i) source += static_cast<char>('!' + i % 90);
  for (std::size_t n = 0; n <= 90; ++n) {
    for (std::size_t from : {0u, 1u, 7u}) {
      std::string dst(100, '#');
      kestravo::connection_text::copy_characters(dst.data() + 3, source.data() + from, n);
      const std::string expected =
          std::string(3, '#') + source.substr(from, n) + std::string(100 - 3 - n, '#');
      ASSERT_EQ(dst, expected) << n << " characters from " << from;
    }
  }
}

}  // namespace
