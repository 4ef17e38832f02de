// SPDX-License-Identifier: MIT
#include "totals/totals_part.h"

#include "log/record_lists.h"

namespace kestravo {

void TotalsPart::add(const net_struct& entry) {
  const Amounts amounts = amounts_of(entry);
  for (std::size_t i = 0; i < kAmounts; ++i) add_wrapping(sums_[i], amounts[i]);

  subreqs_.add(entry.subreqs, entry.subsgot);
  errors_.add(entry.errormsg, entry.errorsgot);
  files_.add(entry.gotfile, entry.filesgot);

  for (int i = 0; i < listed_count(entry.dupeposts, entry.dupesgot); ++i)
    dupes_.find_or_add(entry.dupeposts[i]);
  for (int i = 0; i < listed_count(entry.nodes, entry.numnodes); ++i) {
    FirstSeenNumbers::Found found = nodes_.find_or_add(entry.nodes[i]);
    if (found.fresh) node_sums_.emplace_back();
    NodeSums& sums = node_sums_[found.position];
    add_wrapping(sums.msgs, entry.nodemsg[i]);
    add_wrapping(sums.k, entry.nodek[i]);
  }
}

}  // namespace kestravo
