#include "driver/program.h"

#include "driver/program_state.h"
#include "driver/startup.h"
#include "log/log_index.h"
#include "platform/program_exit.h"

namespace kestravo {

int run_program(int argc, char** argv) {
  reset_program_state();
  int status = 0;
  try {
    try {
      program_main(argc, argv);
    } catch (const platform::EndOfInput&) {
      // The key input ended: the orderly stop, as after Q.
      halt_ok();
    }
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  close_log();
  return status;
}

}  // namespace kestravo
