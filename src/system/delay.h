// SPDX-License-Identifier: MIT
// A pause of some milliseconds; the real one brings the display up to date
// before it sleeps, the test one only records.
#pragma once

namespace platform {

class Delay {
 public:
  virtual ~Delay() = default;
  virtual void wait_ms(int ms) = 0;
  // Brings the display up to date now, without waiting: long work calls it
  // to show its progress. A display that is written only at waits does
  // nothing.
  virtual void present() {}
};

}  // namespace platform
