// SPDX-License-Identifier: MIT
// The node pane: the per-node statistics, four nodes side by side, one page
// at a time. The entry view and the totals view draw it on different rows.
#pragma once

#include <cstdint>
#include <functional>

namespace kestravo {

// Rows the pane owns: the top row it starts on and the six below it.
constexpr int kNodePaneRows = 7;

struct NodeStat {
  std::uint16_t node;  // 0 is the dead-net line
  std::int64_t messages;
  std::int64_t size_k;
};

// Draws one page: clears the pane's rows from top_row down, then draws the
// group of up to four nodes from start (below max and count) on the rows
// after top_row. Both window integers then advance by 4; with no nodes at
// all they become 0 and 4. Returns 1 when nodes remain beyond the page.
// start must not be negative (the command loop bounds it).
int draw_node_page(int top_row, int count, const std::function<NodeStat(int)>& node_at,
                   int& start, int& max);

}  // namespace kestravo
