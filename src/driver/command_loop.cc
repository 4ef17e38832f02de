#include "console/console.h"
#include "driver/program.h"
#include "driver/startup.h"

namespace kestravo {

void program_main(int argc, char** argv) {
  if (initialize(argc, argv) != 0) halt_error(2);
  nl();
  for (;;) {
    prf("\006eCommand (\006bQ\006e): \006f");
    if (onek("Q") == 'Q') halt_ok();
  }
}

void print_help() {}

}  // namespace kestravo
