// SPDX-License-Identifier: MIT
#include "totals/totals_part.h"

namespace kestravo {

namespace {

// Adds an entry's amount modulo 2^32: a -1 lowers the sum by one.
void add_amount(std::uint32_t& sum, std::int16_t amount) {
  // The cast sign-extends: -1 becomes 4294967295, and adding that to 5 wraps to 4.
  sum += static_cast<std::uint32_t>(amount);
}

}  // namespace

void TotalsPart::add(const net_struct& entry) {
  for (std::size_t i = 0; i < kAmounts; ++i) add_amount(sums_[i], entry.*kAmountFields[i].entry);

  subreqs_.add(entry.subreqs, entry.subsgot);
  errors_.add(entry.errormsg, entry.errorsgot);
  files_.add(entry.gotfile, entry.filesgot);

  for (int i = 0; i < entry.dupesgot; ++i) dupes_.find_or_add(entry.dupeposts[i]);
  for (int i = 0; i < entry.numnodes; ++i) {
    FirstSeenNumbers::Found found = nodes_.find_or_add(entry.nodes[i]);
    // A fresh number's position equals the size node_sums_ has here, so appending one element
    // keeps it parallel to nodes_. Without it the index below would lie past the end.
    if (found.fresh) node_sums_.emplace_back();
    NodeSums& sums = node_sums_[found.position];
    add_amount(sums.msgs, entry.nodemsg[i]);
    add_amount(sums.k, entry.nodek[i]);
  }
}

}  // namespace kestravo
