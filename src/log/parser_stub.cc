// Temporary: lets the program link until the entry parser lands.
#include "log/net_struct.h"
#include "log/parser.h"

namespace kestravo {
void read_log_entry(int) { blank_log_rec(); }
}  // namespace kestravo
