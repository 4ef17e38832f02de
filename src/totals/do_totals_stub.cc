// Temporary: lets the program link until the totals accumulation lands.
#include "totals/total_struct.h"

namespace kestravo {
void do_totals() {}
}  // namespace kestravo
