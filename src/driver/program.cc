// SPDX-License-Identifier: MIT
#include "driver/program.h"

#include <memory>

#include "driver/startup.h"
#include "system/program_exit.h"

namespace kestravo {

int run_program(int argc, char** argv, RunNotes& notes) {
  auto run = std::make_unique<RunState>();
  int status = 0;
  try {
    try {
      stop_on_fatal_conditions(*run, [&] { program_main(*run, argc, argv); });
    } catch (const platform::EndOfInput&) {
      // The key input ended: the orderly stop, as after Q.
      halt_ok(*run);
    }
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  close_log(run->log);
  notes.settings_not_saved = run->settings_not_saved;
  notes.fatal_message = run->fatal_message;
  notes.fatal_condition = run->fatal_condition;
  return status;
}

}  // namespace kestravo
