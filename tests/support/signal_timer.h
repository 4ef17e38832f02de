// SPDX-License-Identifier: MIT
// A signal sent to this process a little later, from a timer: for tests of
// work that a signal must end. In a child process of a death test only; a
// timer that can't be made ends the child with status 2.
#pragma once

namespace testing_support {

void signal_in_ms(int sig, int ms);

}  // namespace testing_support
