// SPDX-License-Identifier: MIT
// The sums over every entry of the open log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/net_struct.h"

namespace kestravo {

constexpr int kMaxTotalNodes = 20;
constexpr int kMaxTotalFiles = 75;
constexpr int kMaxTotalErrors = 500;
constexpr int kMaxTotalSubreqs = 100;
constexpr int kMaxTotalDupes = 15;
constexpr std::size_t kNumberBits = 1 << 16;  // one for each 16-bit number

// Sums are 64-bit: a log of millions of entries passes 2^31 k sent.
// Only the first count entries of each array are meaningful.
struct total_struct {
  std::int64_t sent;
  std::int64_t rcvd;
  std::int64_t totalmsg;
  std::int64_t totalk;
  std::int64_t nodemsg[kMaxTotalNodes];
  std::int64_t nodek[kMaxTotalNodes];
  std::uint16_t nodes[kMaxTotalNodes];  // distinct, in order of first appearance
  std::int16_t numnodes;
  std::int64_t localmsg;
  std::int64_t localk;
  char gotfile[kMaxTotalFiles][21];
  std::int16_t filesgot;
  char errormsg[kMaxTotalErrors][81];
  std::int16_t errorsgot;
  char subreqs[kMaxTotalSubreqs][81];
  std::int16_t subsgot;
  std::uint16_t dupeposts[kMaxTotalDupes];  // distinct, in order of first appearance
  std::int16_t dupesgot;
  // What did not fit its array and was dropped, so the screens can say so.
  std::int32_t nodes_dropped;
  std::int32_t files_dropped;
  std::int32_t errors_dropped;
  std::int32_t subreqs_dropped;
  std::int32_t dupes_dropped;
  // Which node numbers and subtypes were dropped, one bit each, so that an
  // accumulation can go on from the record and count each only once.
  std::uint64_t nodes_dropped_seen[kNumberBits / 64];
  std::uint64_t dupes_dropped_seen[kNumberBits / 64];
};


}  // namespace kestravo
