// Temporary: lets the program link until the totals screens land.
#include "screens/screens.h"

namespace kestravo {
void display_entry1() {}
int display_nodes1(int& start, int& max) {
  start += 4;
  max += 4;
  return 0;
}
void display_files1() {}
void display_subreqs1() {}
void display_errors1() {}
}  // namespace kestravo
