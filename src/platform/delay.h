// A pause of some milliseconds; the real one brings the display up to date
// before it sleeps, the test one only records.
#pragma once

namespace platform {

class Delay {
 public:
  virtual ~Delay() = default;
  virtual void wait_ms(int ms) = 0;
};

}  // namespace platform
