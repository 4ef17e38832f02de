// SPDX-License-Identifier: MIT
// The calling thread's signal mask changed for as long as an object lives,
// and put back as it was when the object goes.
#pragma once

#include <pthread.h>

#include <csignal>

namespace platform {

class SignalMaskScope {
 public:
  // `how` and `set` as pthread_sigmask takes them.
  SignalMaskScope(int how, const sigset_t& set) { pthread_sigmask(how, &set, &old_); }
  ~SignalMaskScope() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalMaskScope(const SignalMaskScope&) = delete;
  SignalMaskScope& operator=(const SignalMaskScope&) = delete;

  // Every signal, and SIGPIPE alone.
  static sigset_t all() {
    sigset_t set;
    sigfillset(&set);
    return set;
  }
  static sigset_t pipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
  }

 private:
  sigset_t old_;
};

}  // namespace platform
