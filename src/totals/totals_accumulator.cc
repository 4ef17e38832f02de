// SPDX-License-Identifier: MIT
#include "totals/totals_accumulator.h"

#include <algorithm>
#include <iterator>

#include "log/record_lists.h"
#include "totals/amount_fields.h"

namespace kestravo {

namespace {

// Whether the bit of `number` is set.
bool seen(const std::uint64_t (&bits)[kNumberBits / 64], std::uint16_t number) {
  return (bits[number / 64] >> (number % 64) & 1) != 0;
}

// Sets the bit of `number`; false when it was set already.
bool mark(std::uint64_t (&bits)[kNumberBits / 64], std::uint16_t number) {
  if (seen(bits, number)) return false;
  bits[number / 64] |= std::uint64_t{1} << (number % 64);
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

std::uint32_t TotalsAccumulator::append_texts(char* to, std::size_t size, std::size_t capacity,
                                              std::int16_t& have, const char* from,
                                              std::int64_t count) {
  const std::int64_t room = static_cast<std::int64_t>(capacity) - have;
  const std::int64_t taken = std::clamp<std::int64_t>(count, 0, room);
  for (std::int64_t i = 0; i < taken; ++i)
    copy_text(to + static_cast<std::size_t>(have + i) * size, size,
              from + static_cast<std::size_t>(i) * size);
  have = static_cast<std::int16_t>(have + taken);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(count, 0) - taken);
}

template <std::size_t N, std::size_t M, int Capacity>
void TotalsAccumulator::add_kept(char (&to)[M][N], std::int16_t& have, std::int32_t& dropped,
                                 const FirstTexts<N, Capacity>& from) {
  // Only the texts kept can be taken; those brought past them are dropped.
  static_assert(sizeof(from.kept()[0]) == N, "the texts kept lie N bytes apart");
  const auto kept = static_cast<std::int64_t>(from.kept().size());
  std::uint32_t left = static_cast<std::uint32_t>(static_cast<std::int64_t>(from.brought()) - kept);
  if (kept > 0) left += append_texts(to[0], N, M, have, from.kept()[0].data(), kept);
  add_dropped(dropped, left);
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

  add_kept(t_.subreqs, t_.subsgot, t_.subreqs_dropped, part.subreqs());
  add_kept(t_.errormsg, t_.errorsgot, t_.errors_dropped, part.errors());
  add_kept(t_.gotfile, t_.filesgot, t_.files_dropped, part.files());

  for (std::uint16_t subtype : part.dupes().in_order()) add_dupe(subtype);
  part.other_dupes().for_each([this](std::uint16_t subtype) { add_dupe(subtype); });
  const std::vector<std::uint16_t>& nodes = part.nodes().in_order();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    add_node(nodes[i], part.node_sums()[i].msgs, part.node_sums()[i].k);
  }
  part.other_nodes().for_each([this](std::uint16_t node) { add_node(node, 0, 0); });
}

void TotalsAccumulator::add_dupes(const net_struct& entry) {
  for (const std::uint16_t subtype : listed(entry.dupeposts, entry.dupesgot)) add_dupe(subtype);
}

void TotalsAccumulator::add_dupe(std::uint16_t subtype) {
  // Into a full table, a subtype dropped already changes nothing, found in
  // it or not: most subtypes are those then, told by one bit.
  if (t_.dupesgot >= kMaxTotalDupes && seen(t_.dupes_dropped_seen, subtype)) return;
  std::uint16_t* end = t_.dupeposts + t_.dupesgot;
  if (std::find(t_.dupeposts, end, subtype) != end) return;
  if (t_.dupesgot < kMaxTotalDupes) {
    t_.dupeposts[t_.dupesgot++] = subtype;
  } else if (mark(t_.dupes_dropped_seen, subtype)) {
    ++t_.dupes_dropped;
  }
}

void TotalsAccumulator::add_new_node(std::uint16_t node, std::int64_t msgs, std::int64_t k) {
  if (t_.numnodes < kMaxTotalNodes) {
    t_.nodes[t_.numnodes] = node;
    t_.nodemsg[t_.numnodes] = msgs;
    t_.nodek[t_.numnodes] = k;
    ++t_.numnodes;
  } else if (mark(t_.nodes_dropped_seen, node)) {
    ++t_.nodes_dropped;
  }
}

}  // namespace kestravo
