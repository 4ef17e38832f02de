// SPDX-License-Identifier: MIT
// The node pane of the totals view: the nodes of the whole log, merged by
// node number, on rows 11 to 17 below the totals summary.
#include "console/console.h"
#include "log/record_lists.h"
#include "screens/detail_lists.h"
#include "screens/node_pane.h"
#include "screens/screens.h"
#include "totals/total_struct.h"

namespace kestravo {

namespace {
constexpr int kTotalsPaneTop = 11;
// The free row of the pane below its group, for the note of dropped nodes.
constexpr int kDroppedNodesRow = 16;
}  // namespace

int display_nodes1(const total_struct& totals, int& start, int& max) {
  int count = listed_count(totals.nodes, totals.numnodes);
  int more = draw_node_page(kTotalsPaneTop, count,
                            [&totals](int i) {
                              return NodeStat{totals.nodes[i], totals.nodemsg[i], totals.nodek[i]};
                            },
                            start, max);
  // The last page says how many nodes found the table full.
  if (more == 0 && totals.nodes_dropped > 0) {
    int row = console_screen().row();
    move_cursor(1, kDroppedNodesRow);
    prf("\006c%d more nodes not shown\n", static_cast<int>(totals.nodes_dropped));
    move_cursor(1, row);
  }
  return more;
}

}  // namespace kestravo
