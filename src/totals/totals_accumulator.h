// SPDX-License-Identifier: MIT
// Sums parsed entries into a totals record, one entry after another or a
// range summed apart at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/net_struct.h"
#include "log/record_lists.h"
#include "totals/amount_fields.h"
#include "totals/node_position.h"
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
  // Inline, as it is called for every entry of a log; what few entries
  // bring (texts, subtypes, a node new to the table) is added out of line.
  void add(const net_struct& entry) {
    add_amounts(t_, entry);

    // An entry's counts are taken within its arrays' capacities, whatever
    // they say. Most entries bring no text of a kind; once a table is full,
    // what comes is only counted.
    add_texts(t_.subreqs, t_.subsgot, t_.subreqs_dropped, entry.subreqs, entry.subsgot);
    add_texts(t_.errormsg, t_.errorsgot, t_.errors_dropped, entry.errormsg, entry.errorsgot);
    add_texts(t_.gotfile, t_.filesgot, t_.files_dropped, entry.gotfile, entry.filesgot);
    if (entry.dupesgot > 0) add_dupes(entry);

    if (entry.numnodes > 0) {
      const int nodes = listed_count(entry.nodes, entry.numnodes);
      for (int i = 0; i < nodes; ++i) add_node(entry.nodes[i], entry.nodemsg[i], entry.nodek[i]);
    }
  }

  // Adds a range of entries summed apart: the same totals as adding each
  // entry the part saw, in order. Single entries and ranges mix in any order.
  void add_part(const TotalsPart& part);

 private:
  // The dropped counters count items, one at a time: 32 bits hold them.
  static void add_dropped(std::int32_t& sum, std::uint32_t amount) {
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + amount);
  }

  // The first `count` texts of `from` behind the `have` texts of `to`, as
  // many as fit; those that do not are counted in `dropped`.
  template <std::size_t N, std::size_t M, std::size_t L>
  static void add_texts(char (&to)[M][N], std::int16_t& have, std::int32_t& dropped,
                        const char (&from)[L][N], int count) {
    if (count <= 0) return;
    count = listed_count(from, count);
    const std::uint32_t left =
        have < static_cast<int>(M) ? append_texts(to[0], N, M, have, from[0], count)
                                   : static_cast<std::uint32_t>(count);
    add_dropped(dropped, left);
  }
  // The same for texts of `size` bytes into a table of `capacity`: how many
  // did not fit.
  static std::uint32_t append_texts(char* to, std::size_t size, std::size_t capacity,
                                    std::int16_t& have, const char* from, std::int64_t count);

  // The texts a part kept, and counted those it brought past them.
  template <std::size_t N, std::size_t M, int Capacity>
  static void add_kept(char (&to)[M][N], std::int16_t& have, std::int32_t& dropped,
                       const FirstTexts<N, Capacity>& from);

  // Amounts are added modulo 2^64, as the 64-bit sums wrap.
  void add_node(std::uint16_t node, std::int64_t msgs, std::int64_t k) {
    const int at = node_position(t_.nodes, t_.numnodes, node);
    if (at < 0) {
      // Into a full table, a node dropped already changes nothing: most of
      // those not in it are those then.
      if (t_.numnodes < kMaxTotalNodes ||
          (t_.nodes_dropped_seen[node / 64] >> (node % 64) & 1) == 0)
        add_new_node(node, msgs, k);
      return;
    }
    add_wrapping(t_.nodemsg[at], msgs);
    add_wrapping(t_.nodek[at], k);
  }
  // A node not in the table: put last, or dropped when the table is full.
  void add_new_node(std::uint16_t node, std::int64_t msgs, std::int64_t k);
  void add_dupes(const net_struct& entry);
  void add_dupe(std::uint16_t subtype);

  total_struct& t_;
};

}  // namespace kestravo
