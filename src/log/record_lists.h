// SPDX-License-Identifier: MIT
// The meaningful part of a list of a record (an entry's or the totals'):
// its first count items, the count kept within 0 and the capacity of the
// array itself, so a count read from anywhere never reaches past it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace kestravo {

template <class Item, std::size_t N>
constexpr int listed_count(const Item (&)[N], int count) {
  return std::clamp(count, 0, static_cast<int>(N));
}

template <class Item, std::size_t N>
constexpr std::span<const Item> listed(const Item (&items)[N], int count) {
  return {items, static_cast<std::size_t>(listed_count(items, count))};
}

}  // namespace kestravo
