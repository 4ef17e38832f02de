// Placeholder entry until the terminal backend lands: runs in transcript form.
#include <unistd.h>

#include <cstdio>

#include "console/console.h"
#include "driver/program.h"
#include "platform/delay.h"
#include "platform/key_source.h"
#include "platform/screen_model.h"

namespace {
class StdinKeys : public platform::KeySource {
 public:
  int read_key() override {
    unsigned char c;
    return ::read(0, &c, 1) == 1 ? c : platform::kEndOfInput;
  }
};
class NoDelay : public platform::Delay {
 public:
  void wait_ms(int) override {}
};
}  // namespace

int main(int argc, char** argv) {
  platform::ScreenModel screen;
  StdinKeys keys;
  NoDelay delay;
  kestravo::console_attach(screen, keys, delay);
  int status = kestravo::run_program(argc, argv);
  for (int r = 1; r <= platform::kRows; ++r) std::printf("%s\n", screen.row_bytes(r).c_str());
  return status;
}
