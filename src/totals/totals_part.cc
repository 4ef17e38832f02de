// SPDX-License-Identifier: MIT
#include "totals/totals_part.h"

#include <algorithm>
#include <utility>

#include "log/record_lists.h"
#include "totals/node_position.h"

namespace kestravo {

namespace {

// Searches all kMaxTotalNodes places, so the answer means something only for a full table; both
// callers check kNodes first.
bool in_table(const TotalsPart::NodeTable& table, std::uint16_t node) {
  return node_position(table.data(), kMaxTotalNodes, node) >= 0;
}

}  // namespace

void TotalsPart::add(const net_struct& entry) {
  add_amounts(sums_, entry);
  // Most entries bring no text of a kind and no subtype.
  if (entry.subsgot > 0) subreqs_.add(entry.subreqs, entry.subsgot);
  if (entry.errorsgot > 0) errors_.add(entry.errormsg, entry.errorsgot);
  if (entry.filesgot > 0) files_.add(entry.gotfile, entry.filesgot);
  if (entry.dupesgot > 0) add_dupes(entry);
  if (entry.numnodes > 0) add_nodes(entry);
}

void TotalsPart::add_nodes(const net_struct& entry) {
  const int count = listed_count(entry.nodes, entry.numnodes);
  for (int i = 0; i < count; ++i) {
    if ((settled_ & kNodes) != 0 && !in_table(table_, entry.nodes[i])) {
      other_nodes_.add(entry.nodes[i]);
      continue;
    }
    FirstSeenNumbers::Found found = nodes_.find_or_add(entry.nodes[i]);
    // A fresh node gets zero sums at the same index as its number, which keeps node_sums_ parallel
    // to nodes_. They are added before the reference below is taken, as growing the vector may
    // move its elements.
    if (found.fresh) node_sums_.emplace_back();
    NodeSums& sums = node_sums_[found.position];
    add_wrapping(sums.msgs, entry.nodemsg[i]);
    add_wrapping(sums.k, entry.nodek[i]);
  }
}

void TotalsPart::add_dupes(const net_struct& entry) {
  for (const std::uint16_t subtype : listed(entry.dupeposts, entry.dupesgot)) {
    // Once kMaxTotalDupes distinct subtypes are kept, a later one is not looked up among them, so
    // other_dupes_ may also hold subtypes that dupes_ has.
    if (dupes_.in_order().size() < static_cast<std::size_t>(kMaxTotalDupes))
      dupes_.find_or_add(subtype);
    else
      other_dupes_.add(subtype);
  }
}

unsigned TotalsPart::fills(NodeTable& nodes) const {
  unsigned tables = (files_.full() ? kFiles : 0) | (errors_.full() ? kErrors : 0) |
                    (subreqs_.full() ? kSubreqs : 0);
  const std::vector<std::uint16_t>& seen = nodes_.in_order();
  // The first nodes seen are those that fresh totals would take. Settling filters nodes_, so
  // kNodes is not reported after it.
  if (seen.size() >= nodes.size() && (settled_ & kNodes) == 0) {
    std::copy_n(seen.begin(), nodes.size(), nodes.begin());
    tables |= kNodes;
  }
  return tables;
}

void TotalsPart::settle(unsigned tables, const NodeTable& nodes) {
  // A table settled before is left alone: with settled_ 1 and `tables` 3, `fresh` is 2, so only
  // the files change and table_ stays.
  const unsigned fresh = tables & ~settled_;
  if ((fresh & kFiles) != 0) files_.count_only();
  if ((fresh & kErrors) != 0) errors_.count_only();
  if ((fresh & kSubreqs) != 0) subreqs_.count_only();
  if ((fresh & kNodes) != 0) {
    // Nodes and sums are rebuilt together in the old order, so their indexes still match. `order`
    // refers into nodes_, which is therefore replaced only after the loop.
    FirstSeenNumbers kept;
    std::vector<NodeSums> kept_sums;
    const std::vector<std::uint16_t>& order = nodes_.in_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (in_table(nodes, order[i])) {
        kept.find_or_add(order[i]);
        kept_sums.push_back(node_sums_[i]);
      } else {
        other_nodes_.add(order[i]);
      }
    }
    nodes_ = std::move(kept);
    node_sums_ = std::move(kept_sums);
    table_ = nodes;
  }
  settled_ |= fresh;
}

void TotalsPart::shrink() {
  files_.shrink();
  errors_.shrink();
  subreqs_.shrink();
}

}  // namespace kestravo
