// SPDX-License-Identifier: MIT
#include "totals/totals_accumulator.h"

#include <algorithm>

namespace kestravo {

namespace {

// Appends `count` texts of `from` behind the `have` texts of `to`, as many
// as fit in `capacity`; returns how many did not fit.
template <std::size_t N, std::size_t M, std::size_t L>
int append_texts(char (&to)[M][N], std::int16_t& have, const char (&from)[L][N], int count) {
  constexpr int capacity = static_cast<int>(M);
  int room = capacity - have;
  int taken = std::clamp(count, 0, room);
  for (int i = 0; i < taken; ++i) copy_text(to[have + i], from[i]);
  have = static_cast<std::int16_t>(have + taken);
  return std::max(count, 0) - taken;
}

}  // namespace

TotalsAccumulator::TotalsAccumulator(total_struct& t) : t_(t) {
  t_.sent = t_.rcvd = 0;
  t_.totalmsg = t_.totalk = 0;
  t_.localmsg = t_.localk = 0;
  t_.numnodes = t_.filesgot = t_.errorsgot = t_.subsgot = t_.dupesgot = 0;
  std::fill(std::begin(t_.nodes), std::end(t_.nodes), 0);
  std::fill(std::begin(t_.nodemsg), std::end(t_.nodemsg), 0);
  std::fill(std::begin(t_.nodek), std::end(t_.nodek), 0);
  t_.nodes_dropped = t_.files_dropped = t_.errors_dropped = 0;
  t_.subreqs_dropped = t_.dupes_dropped = 0;
}

void TotalsAccumulator::add(const net_struct& entry) {
  t_.sent += entry.sent;
  t_.rcvd += entry.rcvd;
  t_.totalmsg += entry.totalmsg;
  t_.totalk += entry.totalk;
  t_.localmsg += entry.localmsg;
  t_.localk += entry.localk;

  t_.subreqs_dropped += append_texts(t_.subreqs, t_.subsgot, entry.subreqs, entry.subsgot);
  t_.errors_dropped += append_texts(t_.errormsg, t_.errorsgot, entry.errormsg, entry.errorsgot);
  t_.files_dropped += append_texts(t_.gotfile, t_.filesgot, entry.gotfile, entry.filesgot);

  for (int i = 0; i < entry.dupesgot; ++i) add_dupe(entry.dupeposts[i]);
  for (int i = 0; i < entry.numnodes; ++i) {
    add_node(entry.nodes[i], entry.nodemsg[i], entry.nodek[i]);
  }
}

void TotalsAccumulator::add_dupe(std::uint16_t subtype) {
  std::uint16_t* end = t_.dupeposts + t_.dupesgot;
  if (std::find(t_.dupeposts, end, subtype) != end) return;
  if (t_.dupesgot < kMaxTotalDupes) {
    t_.dupeposts[t_.dupesgot++] = subtype;
  } else if (!dropped_dupes_.test(subtype)) {
    dropped_dupes_.set(subtype);
    ++t_.dupes_dropped;
  }
}

void TotalsAccumulator::add_node(std::uint16_t node, std::int16_t msgs, std::int16_t k) {
  std::uint16_t* end = t_.nodes + t_.numnodes;
  std::uint16_t* at = std::find(t_.nodes, end, node);
  if (at != end) {
    auto i = at - t_.nodes;
    t_.nodemsg[i] += msgs;
    t_.nodek[i] += k;
  } else if (t_.numnodes < kMaxTotalNodes) {
    t_.nodes[t_.numnodes] = node;
    t_.nodemsg[t_.numnodes] = msgs;
    t_.nodek[t_.numnodes] = k;
    ++t_.numnodes;
  } else if (!dropped_nodes_.test(node)) {
    dropped_nodes_.set(node);
    ++t_.nodes_dropped;
  }
}

}  // namespace kestravo
