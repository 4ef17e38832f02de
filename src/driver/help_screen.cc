// SPDX-License-Identifier: MIT
#include "console/console.h"
#include "driver/program.h"

namespace kestravo {

// Overwrites the whole screen and restores nothing: the command loop steps its node window back
// and forces a redraw afterwards.
void print_help(bool totals_view) {
  clear_screen();
  prf("   \006cQ\006d)\006buit\n");
  prf("   \006c?\006d)\006b Help (this menu)\n");
  prf("   \006cL\006d)\006bist Nodes Again\n");
  prf("   \006c]\006d)\006b Scroll down one entry\n");
  prf("   \006c[\006d)\006b Scroll up one entry\n");
  prf("   \006cG\006d)\006boto Entry #\n");
  prf("   \006cS\006d)\006belect Log\n");
  prf("   \006cT\006d)\006botals for Log\n");
  // The starred keys are the ones make_offer adds only when the entry or the totals have something
  // to show for them.
  prf("  \006Gc*\006cF\006d)\006biles Recieved\n");
  prf("  \006Gc*\006cE\006d)\006brrors\n");
  prf("  \006Gc*\006cM\006d)\006bore Nodes\n");
  prf("  \006Gc*\006cR\006d)\006bequested Sub Messages\n");
  nl();
  prf("  \006GC*\006dOnly available if displayed.\n");
  prf("   \006d[ and ] scroll around the ends of the log.\n");
  // In the totals view these three keys clear run.total.
  if (totals_view) prf("   \006d[, ], or G will cancel display of log totals.\n");
  pause();
}

}  // namespace kestravo
