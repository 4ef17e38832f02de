// SPDX-License-Identifier: MIT
// Sums parsed entries into a totals record, one entry after another or a
// range summed apart at a time.
#pragma once

#include <cstdint>

#include "log/net_struct.h"
#include "totals/total_struct.h"
#include "totals/totals_part.h"

namespace kestravo {

class TotalsAccumulator {
 public:
  // Starts a fresh accumulation: zeroes every sum, count and dropped
  // counter of `t`, and its node tables. Texts behind the counts stay.
  explicit TotalsAccumulator(total_struct& t);
  // Goes on with the accumulation `t` holds (of some entries, or a copy of
  // one): adding to it then gives what adding to the first would have.
  struct Resume {};
  TotalsAccumulator(total_struct& t, Resume) : t_(t) {}

  // Adds one entry: its amounts as they stand (a -1 lowers a sum by one),
  // its sub-request, error and files-received texts behind those already
  // there, its duplicate-post subtypes kept distinct and its node statistics
  // merged by node number, in order of first appearance. What finds its
  // array full is dropped and counted in the matching *_dropped field; a
  // node or subtype dropped once counts once however often it comes again.
  void add(const net_struct& entry);

  // Adds a range of entries summed apart: the same totals as adding each
  // entry the part saw, in order. Single entries and ranges mix in any order.
  void add_part(const TotalsPart& part);

 private:
  // Amounts are added modulo 2^64, as the 64-bit sums wrap.
  void add_node(std::uint16_t node, std::int64_t msgs, std::int64_t k);
  void add_dupe(std::uint16_t subtype);

  total_struct& t_;
};

}  // namespace kestravo
