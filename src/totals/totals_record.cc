#include "totals/total_struct.h"

namespace kestravo {

total_struct totals{};

}  // namespace kestravo
