// SPDX-License-Identifier: MIT
// The sums of one range of a log's entries, kept so that ranges summed
// apart and merged in file order give exactly the totals of adding every
// entry in order (TotalsAccumulator::add_part).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "log/net_struct.h"
#include "totals/amount_fields.h"
#include "totals/first_seen_numbers.h"
#include "totals/first_texts.h"
#include "totals/number_set.h"
#include "totals/total_struct.h"

namespace kestravo {

class TotalsPart {
 public:
  // The amounts summed modulo 2^64, as the 64-bit totals add them; one for
  // each of kAmountSums, in its order.
  using Sums = Amounts;
  struct NodeSums {
    std::int64_t msgs = 0;
    std::int64_t k = 0;
  };

  using FileTexts = FirstTexts<sizeof(total_struct::gotfile[0]), kMaxTotalFiles>;
  using ErrorTexts = FirstTexts<sizeof(total_struct::errormsg[0]), kMaxTotalErrors>;
  using SubreqTexts = FirstTexts<sizeof(total_struct::subreqs[0]), kMaxTotalSubreqs>;

  // Sums one entry of the range, after those before it.
  void add(const net_struct& entry);

  // The tables of the totals, as bits of a mask.
  static constexpr unsigned kNodes = 1;
  static constexpr unsigned kFiles = 2;
  static constexpr unsigned kErrors = 4;
  static constexpr unsigned kSubreqs = 8;
  using NodeTable = std::array<std::uint16_t, kMaxTotalNodes>;
  // The tables this part fills when joined to fresh totals: those it brought
  // as many as they hold; `nodes` is then given the node table's nodes.
  unsigned fills(NodeTable& nodes) const;
  // The totals this part will be joined to hold the tables `tables` full,
  // and `nodes` the nodes of the node table when kNodes is among them (as
  // the first range of a log tells the later ones): from here on, of those
  // tables, only texts are counted, and nodes other than these only kept as
  // seen, to be dropped. So a part stays small however many texts and
  // distinct nodes its range holds. Exact only when the totals do hold
  // those tables full once the part is joined.
  void settle(unsigned tables, const NodeTable& nodes);
  // The range is summed: what its tables hold beyond their texts is given
  // back while the part waits to be joined.
  void shrink();
  unsigned settled() const { return settled_; }

  const Sums& sums() const { return sums_; }
  const FileTexts& files() const { return files_; }
  const ErrorTexts& errors() const { return errors_; }
  const SubreqTexts& subreqs() const { return subreqs_; }

  // Whether a node gets into the totals depends on how full their table is
  // when the range begins, so until the nodes are settled every distinct
  // one is kept, in order of first appearance; node_sums()[i] belongs to
  // nodes().in_order()[i]. Once settled, the others are in other_nodes().
  const FirstSeenNumbers& nodes() const { return nodes_; }
  const std::vector<NodeSums>& node_sums() const { return node_sums_; }
  const NumberSet& other_nodes() const { return other_nodes_; }
  // The first kMaxTotalDupes distinct subtypes in order, and the others:
  // once the first have been brought to the totals their table is full, so
  // the order of the others does not matter.
  const FirstSeenNumbers& dupes() const { return dupes_; }
  const NumberSet& other_dupes() const { return other_dupes_; }

 private:
  void add_dupes(const net_struct& entry);
  void add_nodes(const net_struct& entry);

  Sums sums_{};
  FileTexts files_;
  ErrorTexts errors_;
  SubreqTexts subreqs_;
  FirstSeenNumbers nodes_;
  std::vector<NodeSums> node_sums_;
  NumberSet other_nodes_;
  unsigned settled_ = 0;
  NodeTable table_{};
  FirstSeenNumbers dupes_;
  NumberSet other_dupes_;
};

}  // namespace kestravo
