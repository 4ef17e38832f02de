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

  const Sums& sums() const { return sums_; }
  const FileTexts& files() const { return files_; }
  const ErrorTexts& errors() const { return errors_; }
  const SubreqTexts& subreqs() const { return subreqs_; }

  // Whether a node or subtype gets into the totals depends on how full
  // their table is when the range begins, so every distinct one is kept.
  // node_sums()[i] belongs to nodes().in_order()[i].
  const FirstSeenNumbers& nodes() const { return nodes_; }
  const std::vector<NodeSums>& node_sums() const { return node_sums_; }
  const FirstSeenNumbers& dupes() const { return dupes_; }

 private:
  Sums sums_{};
  FileTexts files_;
  ErrorTexts errors_;
  SubreqTexts subreqs_;
  FirstSeenNumbers nodes_;
  std::vector<NodeSums> node_sums_;
  FirstSeenNumbers dupes_;
};

}  // namespace kestravo
