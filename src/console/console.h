// SPDX-License-Identifier: MIT
// Colour text output with in-band escapes, line ends and key input, on the
// devices the program was started with. All drawing of the program passes
// through here into the screen model; nothing here knows the terminal.
//
// Display texts carry their colours: 0x06 and a code character set the text
// colour ("0"-"9", "A"-"F"; "G" makes the next colour blink), 0x02 and a
// digit 0-7 set the background, and a line end resets the text colour to
// light grey.
#pragma once

#include <cstddef>

#include "system/delay.h"
#include "terminal/key_source.h"
#include "system/program_exit.h"
#include "terminal/screen_model.h"

namespace kestravo {

// The devices a run draws on, reads its keys from and waits with.
struct Console {
  platform::ScreenModel& screen;
  platform::KeySource& keys;
  platform::Delay& delay;
};

// Makes `console` the one the functions below reach for the life of the
// binding. The latest binding still alive is in force; when it ends, the one
// made before it is again, in whatever order bindings end.
class ConsoleBinding {
 public:
  explicit ConsoleBinding(Console& console);
  ~ConsoleBinding();
  ConsoleBinding(const ConsoleBinding&) = delete;
  ConsoleBinding& operator=(const ConsoleBinding&) = delete;

 private:
  friend Console& bound_console();
  Console& console_;
  ConsoleBinding* earlier_;
};

// The bound console; throws std::logic_error when none is bound. Parsing,
// indexing and summing never need one.
Console& bound_console();
platform::ScreenModel& console_screen();

// Formats into a 512-byte buffer (longer results are cut at 511 characters)
// and writes the result with pr.
void prf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Interprets and writes a display text. The text must be writable: a blink
// code rewrites one of its bytes.
void pr(char* s);
// Ends the current line: column 1 of the next row, scrolling on the last row.
void nl();
// Waits for a key of the set `s` (upper-case letters), echoes it and ends the
// line; returns it upper-cased. End of input throws platform::EndOfInput.
unsigned char onek(const char* s);
// Writes "Hit a key..." and waits for one key code.
void pause();

// What the wait for a command key looks after while no key comes.
class PromptWatch {
 public:
  virtual ~PromptWatch() = default;
  virtual int wake_fd() const = 0;     // readable: something to look at; -1: none
  virtual int timeout_ms() const = 0;  // the longest wait without a look; -1: none
  // The wait woke without a key: true ends it, to draw the prompt again.
  virtual bool woke() = 0;
};
// onek, looking after `watch` meanwhile; 0 when the watch ended the wait.
// Keys that keep no clock (a script) never let it wake.
unsigned char onek_watching(const char* s, PromptWatch& watch);
bool keys_can_wake();

// Console operations the screens call directly.
void clear_screen();
void move_cursor(int col, int row);  // 1-based
void clear_to_eol();

// Reads a reply line with echo into buf (capacity bytes, terminator
// included). Backspace edits, Enter ends it; every other byte is kept, a
// control byte too, and echoed as its glyph; bytes beyond the capacity and
// cursor or function keys are ignored. End of input gives an empty reply.
void read_reply(char* buf, std::size_t capacity);

// Waits one key code; end of input throws platform::EndOfInput.
int read_key_code();

void delay_ms(int ms);
// Brings the terminal up to date with the screen now (long work's progress);
// a transcript writes nothing extra.
void present_screen();

}  // namespace kestravo
