// SPDX-License-Identifier: MIT
#include "screens/node_pane.h"

#include "console/console.h"
#include "log/net_struct.h"
#include "log/record_lists.h"
#include "screens/detail_lists.h"
#include "screens/screens.h"
#include "screens/value_text.h"

namespace kestravo {

namespace {

constexpr int kEntryPaneTop = 15;

// One group of k nodes: label line, Messages line, Size line.
void draw_group(const NodeStat* g, int k) {
  ValueText l[kNodesPerPage], m[kNodesPerPage], s[kNodesPerPage];
  for (int j = 0; j < k; ++j) {
    l[j] = node_label(g[j].node);
    m[j] = k == 1 ? count_value_grey(g[j].messages) : count_value(g[j].messages);
    s[j] = k_value(g[j].size_k);
  }
  // Leaves the pane's top row blank: with the top at row 15, the label, Messages and Size lines
  // land on rows 16, 17 and 18.
  nl();
  switch (k) {
    case 4:
      prf("     %-10s            %-10s            %-10s            %-10s\n", l[0].text, l[1].text,
          l[2].text, l[3].text);
      prf("   \006bMessages\0067: \006c%-6s  \006bMessages\0067: \006c%-6s  \006bMessages\0067: "
          "\006c%-6s  \006bMessages\0067: \006c%-6s\n",
          m[0].text, m[1].text, m[2].text, m[3].text);
      prf("   \006bSize    \0067: \006c%-6s    \006bSize    \0067: \006c%-6s    \006bSize    "
          "\0067: \006c%-6s    \006bSize    \0067: \006c%-6s\n",
          s[0].text, s[1].text, s[2].text, s[3].text);
      break;
    case 3:
      prf("     %-10s            %-10s            %-10s\n", l[0].text, l[1].text, l[2].text);
      prf("   \006bMessages\0067: \006c%-6s  \006bMessages\0067: \006c%-6s  \006bMessages\0067: "
          "\006c%-6s\n",
          m[0].text, m[1].text, m[2].text);
      prf("   \006bSize    \0067: \006c%-6s    \006bSize    \0067: \006c%-6s    \006bSize    "
          "\0067: \006c%-6s\n",
          s[0].text, s[1].text, s[2].text);
      break;
    case 2:
      prf("     %-10s            %-10s\n", l[0].text, l[1].text);
      prf("   \006bMessages\0067: \006c%-6s  \006bMessages\0067: \006c%-6s\n", m[0].text, m[1].text);
      prf("   \006bSize    \0067: \006c%-6s    \006bSize    \0067: \006c%-6s\n", s[0].text, s[1].text);
      break;
    // Only a group of one gets here, since k starts at 1. Its label stands one column further
    // right than in the wider groups.
    default:
      prf("      %-10s\n", l[0].text);
      prf("   \006bMessages\0067: \006c%-6s\n", m[0].text);
      prf("   \006bSize    \0067: \006c%-6s\n", s[0].text);
      break;
  }
}

}  // namespace

int draw_node_page(int top_row, int count, const std::function<NodeStat(int)>& node_at,
                   int& start, int& max) {
  // All seven rows are wiped first, because a page with fewer nodes would otherwise leave columns
  // of the previous page standing.
  for (int row = top_row; row < top_row + kNodePaneRows; ++row) {
    move_cursor(1, row);
    clear_to_eol();
  }
  move_cursor(1, top_row);
  if (count == 0) {
    start = 0;
    max = kNodesPerPage;
    return 0;
  }
  // With start 4, max 8 and count 6, k grows to 2, nodes 4 and 5 are drawn and i reaches 6, which
  // ends the loop. The window then becomes 8 and 12, and 0 is returned because 8 is not below 6. A
  // start at or beyond a nonzero count draws nothing but still advances the window.
  for (int i = start; i < max && i < count;) {
    // The group size follows what is left of the list, not the window.
    int k = 1;
    while (k < kNodesPerPage && i + k < count) ++k;
    // k stops at kNodesPerPage and at the end of the list, so the array can't overflow and node_at
    // is asked only for indexes below count.
    NodeStat group[kNodesPerPage];
    for (int j = 0; j < k; ++j) group[j] = node_at(i + j);
    draw_group(group, k);
    i += k;
  }
  start += kNodesPerPage;
  max += kNodesPerPage;
  return start < count ? 1 : 0;
}

int display_nodes(const ScreenView& view, int& start, int& max) {
  if (view.totals_view) return display_nodes1(view.totals, start, max) != 0 ? 1 : 0;
  const net_struct& net_log = view.entry;
  int count = listed_count(net_log.nodes, net_log.numnodes);
  // The lambda holds a reference to the entry; that suffices because draw_node_page calls it only
  // before returning and doesn't keep it.
  return draw_node_page(kEntryPaneTop, count,
                        [&net_log](int i) {
                          return NodeStat{net_log.nodes[i], net_log.nodemsg[i], net_log.nodek[i]};
                        },
                        start, max);
}

}  // namespace kestravo
