// SPDX-License-Identifier: MIT
// Distinct 16-bit numbers in order of first appearance, each found again
// without a scan of those before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravo {

// Holds nothing on the heap until the first number, and grows with the
// distinct numbers seen: a few bytes each, up to all 65536 of them.
class FirstSeenNumbers {
 public:
  struct Found {
    std::size_t position;  // in order of first appearance
    bool fresh;            // not seen before this call
  };

  // The position of `number`; a number not seen before is put last.
  Found find_or_add(std::uint16_t number);

  const std::vector<std::uint16_t>& in_order() const { return in_order_; }

 private:
  std::size_t probe(std::uint16_t number) const;
  void grow();

  std::vector<std::uint16_t> in_order_;
  // Open addressing with linear probing, at most half full: each slot holds
  // a position + 1, or 0 when it is free.
  std::vector<std::uint32_t> slots_;
  unsigned shift_ = 0;  // 32 less the bits of a slot index
};

}  // namespace kestravo
