// SPDX-License-Identifier: MIT
#include "totals/totals_accumulator.h"

#include <algorithm>
#include <iterator>

#include "log/record_lists.h"
#include "totals/amount_fields.h"

namespace kestravo {

namespace {

// The dropped counters count items, one at a time: 32 bits hold them.
void add_dropped(std::int32_t& sum, std::uint32_t amount) {
  sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + amount);
}

// Appends the first of `count` texts of `from` behind the `have` texts of
// `to`, as many as fit; returns how many did not fit.
template <std::size_t N, std::size_t M, class Texts>
std::uint32_t append_texts(char (&to)[M][N], std::int16_t& have, const Texts& from,
                           std::int64_t count) {
  // Most entries bring no text of a kind.
  if (count <= 0) return 0;
  constexpr std::int64_t capacity = static_cast<std::int64_t>(M);
  std::int64_t room = capacity - have;
  std::int64_t taken = std::clamp<std::int64_t>(count, 0, room);
  for (std::int64_t i = 0; i < taken; ++i) copy_text(to[have + i], std::data(from[i]));
  have = static_cast<std::int16_t>(have + taken);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(count, 0) - taken);
}

template <std::size_t N, std::size_t M, int Capacity>
std::uint32_t append_texts(char (&to)[M][N], std::int16_t& have,
                           const FirstTexts<N, Capacity>& from) {
  // Only the texts kept can be taken; those brought past them are dropped.
  const auto kept = static_cast<std::int64_t>(from.kept().size());
  return append_texts(to, have, from.kept(), kept) +
         static_cast<std::uint32_t>(static_cast<std::int64_t>(from.brought()) - kept);
}

// Sets the bit of `number`; false when it was set already.
bool mark(std::uint64_t (&bits)[kNumberBits / 64], std::uint16_t number) {
  const std::uint64_t bit = std::uint64_t{1} << (number % 64);
  if (bits[number / 64] & bit) return false;
  bits[number / 64] |= bit;
  return true;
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
  std::fill(std::begin(t_.nodes_dropped_seen), std::end(t_.nodes_dropped_seen), 0);
  std::fill(std::begin(t_.dupes_dropped_seen), std::end(t_.dupes_dropped_seen), 0);
}

void TotalsAccumulator::add(const net_struct& entry) {
  add_wrapping(t_.sent, entry.sent);
  add_wrapping(t_.rcvd, entry.rcvd);
  add_wrapping(t_.totalmsg, entry.totalmsg);
  add_wrapping(t_.totalk, entry.totalk);
  add_wrapping(t_.localmsg, entry.localmsg);
  add_wrapping(t_.localk, entry.localk);
  static_assert(kAmounts == 6, "every amount is added");

  // An entry's counts are taken within its arrays' capacities, whatever
  // they say.
  add_dropped(t_.subreqs_dropped, append_texts(t_.subreqs, t_.subsgot, entry.subreqs,
                                               listed_count(entry.subreqs, entry.subsgot)));
  add_dropped(t_.errors_dropped, append_texts(t_.errormsg, t_.errorsgot, entry.errormsg,
                                              listed_count(entry.errormsg, entry.errorsgot)));
  add_dropped(t_.files_dropped, append_texts(t_.gotfile, t_.filesgot, entry.gotfile,
                                             listed_count(entry.gotfile, entry.filesgot)));

  for (int i = 0; i < listed_count(entry.dupeposts, entry.dupesgot); ++i)
    add_dupe(entry.dupeposts[i]);
  for (int i = 0; i < listed_count(entry.nodes, entry.numnodes); ++i) {
    add_node(entry.nodes[i], entry.nodemsg[i], entry.nodek[i]);
  }
}

// Each kind is independent of the others, so a part brings them one kind at
// a time. A part keeps the first texts up to the totals' capacity, the
// first subtypes up to it and every distinct node (or, once its nodes are
// settled, those of the table) in order of first appearance: appending
// those in that order fills the tables as the entries one by one would, and
// what repeats adds to the same node or is dropped again unseen. Once they
// are in, the table is full, so the others are only dropped.
void TotalsAccumulator::add_part(const TotalsPart& part) {
  for (std::size_t i = 0; i < kAmounts; ++i)
    add_wrapping(t_.*kAmountSums[i], part.sums()[i]);

  add_dropped(t_.subreqs_dropped, append_texts(t_.subreqs, t_.subsgot, part.subreqs()));
  add_dropped(t_.errors_dropped, append_texts(t_.errormsg, t_.errorsgot, part.errors()));
  add_dropped(t_.files_dropped, append_texts(t_.gotfile, t_.filesgot, part.files()));

  for (std::uint16_t subtype : part.dupes().in_order()) add_dupe(subtype);
  part.other_dupes().for_each([this](std::uint16_t subtype) { add_dupe(subtype); });
  const std::vector<std::uint16_t>& nodes = part.nodes().in_order();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    add_node(nodes[i], part.node_sums()[i].msgs, part.node_sums()[i].k);
  }
  part.other_nodes().for_each([this](std::uint16_t node) { add_node(node, 0, 0); });
}

void TotalsAccumulator::add_dupe(std::uint16_t subtype) {
  std::uint16_t* end = t_.dupeposts + t_.dupesgot;
  if (std::find(t_.dupeposts, end, subtype) != end) return;
  if (t_.dupesgot < kMaxTotalDupes) {
    t_.dupeposts[t_.dupesgot++] = subtype;
  } else if (mark(t_.dupes_dropped_seen, subtype)) {
    ++t_.dupes_dropped;
  }
}

void TotalsAccumulator::add_node(std::uint16_t node, std::int64_t msgs, std::int64_t k) {
  std::uint16_t* end = t_.nodes + t_.numnodes;
  std::uint16_t* at = std::find(t_.nodes, end, node);
  if (at != end) {
    auto i = at - t_.nodes;
    add_wrapping(t_.nodemsg[i], msgs);
    add_wrapping(t_.nodek[i], k);
  } else if (t_.numnodes < kMaxTotalNodes) {
    t_.nodes[t_.numnodes] = node;
    t_.nodemsg[t_.numnodes] = msgs;
    t_.nodek[t_.numnodes] = k;
    ++t_.numnodes;
  } else if (mark(t_.nodes_dropped_seen, node)) {
    ++t_.nodes_dropped;
  }
}

}  // namespace kestravo
