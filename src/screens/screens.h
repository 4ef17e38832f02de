// SPDX-License-Identifier: MIT
// The screens of the current entry and their totals counterparts. Each entry
// screen draws the totals counterpart instead while the totals view is on.
#pragma once

#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// What the screens show: handed to them by the command loop.
struct ScreenView {
  const net_struct& entry;     // the current entry (meaningless without entries)
  const total_struct& totals;  // the sums of the open log
  int lognum;                  // the open log, 0 to 2
  int entrynum;                // the current entry, 0-based
  bool has_entries;            // the open log holds at least one entry
  bool totals_view;            // the totals are shown instead of the entry
};

// Summary of the current entry (or of the totals), from the cursor down.
void display_entry(const ScreenView& view);
// Nodes on one page of the node pane.
constexpr int kNodesPerPage = 4;

// One page of the node pane. start and max are the command loop's node
// window; both advance by kNodesPerPage. Returns 1 when nodes remain beyond the page.
int display_nodes(const ScreenView& view, int& start, int& max);
// Detail screens; each takes the whole screen and ends with a pause.
void display_files(const ScreenView& view);
void display_subreqs(const ScreenView& view);
void display_errors(const ScreenView& view);

void display_entry1(const total_struct& totals, int lognum);
int display_nodes1(const total_struct& totals, int& start, int& max);
void display_files1(const total_struct& totals);
void display_subreqs1(const total_struct& totals);
void display_errors1(const total_struct& totals);

}  // namespace kestravo
