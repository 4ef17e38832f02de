// SPDX-License-Identifier: MIT
// The phrases a statistics line is tested for, in the order of the tests:
// the first found decides what the line is.
#pragma once

#include <array>
#include <cstddef>

namespace kestravo {

enum StatisticsPhrase : std::size_t { kReceivedFile, kCompression, kTotal, kLocal, kDead, kNode };

inline constexpr std::array<const char*, 6> kStatisticsPhraseTexts{
    "Received file", "Compression", "Total", "Local", "Dead", "@"};

}  // namespace kestravo
