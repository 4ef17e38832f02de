// The screens of the current entry and their totals counterparts. Each entry
// screen draws the totals counterpart instead while the totals view is on.
#pragma once

namespace kestravo {

// Summary of the current entry (or of the totals), from the cursor down.
void display_entry();
// One page of the node pane. start and max are the command loop's node
// window; both advance by 4. Returns 1 when nodes remain beyond the page.
int display_nodes(int& start, int& max);
// Detail screens; each takes the whole screen and ends with a pause.
void display_files();
void display_subreqs();
void display_errors();

void display_entry1();
int display_nodes1(int& start, int& max);
void display_files1();
void display_subreqs1();
void display_errors1();

}  // namespace kestravo
