// SPDX-License-Identifier: MIT
#include "driver/program.h"

#include <memory>
#include <new>
#include <utility>

#include "driver/startup.h"
#include "system/heap.h"
#include "system/program_exit.h"

namespace kestravo {

int run_program(int argc, char** argv, RunNotes& notes) {
  std::unique_ptr<RunState> run;
  try {
    if (!platform::reserve_way_out()) throw std::bad_alloc();
    run = std::make_unique<RunState>();
    // Room for any fatal line, had now: the way out of a shortage has no more.
    run->fatal_message.reserve(256);
  } catch (const std::bad_alloc&) {
    // Short of memory before any screen of the run (also of the reserve
    // for the way out): the line is said once the terminal is restored.
    platform::release_way_out();
    notes.fatal_message.assign(kOutOfMemoryLine);
    notes.fatal_condition = 1;
    return 1;
  }
  int status = 0;
  try {
    try {
      stop_on_fatal_conditions(*run, [&] { program_main(*run, argc, argv); });
    } catch (const platform::EndOfInput&) {
      // The key input ended: the orderly stop, as after Q.
      stop_in_order(*run);
    }
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    // Short of memory on the way out itself (its screen, the pause): the
    // line is said once the terminal is restored, without its screen.
    platform::release_way_out();
    run->error = 1;
    run->fatal_condition = 1;
    run->fatal_message.assign(kOutOfMemoryLine);
    status = 1;
  }
  close_log(run->log);
  notes.settings_not_saved = std::move(run->settings_not_saved);
  notes.fatal_message = std::move(run->fatal_message);
  notes.fatal_condition = run->fatal_condition;
  return status;
}

}  // namespace kestravo
