// SPDX-License-Identifier: MIT
#include "support/signal_timer.h"

#include <unistd.h>

#include <csignal>
#include <ctime>

namespace testing_support {

// Arms a timer that fires once, as its interval stays zero. 1500 ms becomes 1 s and 500000000 ns,
// because tv_nsec must stay below a full second.
void signal_in_ms(int sig, int ms) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = sig;
  timer_t timer;
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) ::_exit(2);
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000 * 1000;
  if (::timer_settime(timer, 0, &when, nullptr) != 0) ::_exit(2);
}

}  // namespace testing_support
