// SPDX-License-Identifier: MIT
#include "log/connection_rules.h"

#include <cstring>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

enum ConnectionPhrase : std::size_t { kConnected, kUsed, kTried, kFailure, kSending, kReceiving };
constexpr PhraseSet<6> kConnectionPhrases({"Connected", "Used", "Tried", "Connection Failure",
                                           "Sending", "Receiving"});

// "Connected": the text after the first apostrophe up to the next comma,
// less its last two characters.
void take_connection_text(net_struct& r, char* line) {
  Splitter split(line);
  split.next(delims::kApostrophe);
  copy_text_less(r.connstr, sizeof r.connstr, or_empty(split.next(delims::kComma)), 2);
}

// "Used": the second blank-separated word, less its last character.
void take_protocol(net_struct& r, char* line) {
  Splitter split(line);
  split.next(delims::kBlank);
  copy_text_less(r.used, sizeof r.used, or_empty(split.next(delims::kBlank)), 1);
}

char* new_error_text_of(net_struct& r, const char* text) {
  char* made = new_error_text(r);
  if (made != nullptr) copy_text(made, kDetailTextSize, text);
  return made;
}

}  // namespace

const char* transfer_error_reason(int code) {
  switch (code) {
    case 0: return "No Network\n";
    case 3: return "Line Noise\n";
    case 4: return "Bad Password\n";
    default: return "Unknown Error\n";
  }
}

void apply_connection_line(net_struct& r, LineText& line, std::size_t length) {
  // Each test sees the line as the rules before it left it.
  PhrasesIn<6> phrases(kConnectionPhrases, line, length);
  if (phrases.has(kConnected)) {
    r.connected = true;
    take_connection_text(r, line);
    phrases.text_cut();
  }
  if (phrases.has(kUsed)) {
    take_protocol(r, line);
    phrases.text_cut();
  }
  if (phrases.has(kTried)) new_error_text_of(r, std::strchr(line, 'T'));
  if (phrases.has(kFailure)) new_error_text_of(r, "Connection Failure\n");

  bool sending = phrases.has(kSending);
  bool receiving = phrases.has(kReceiving);
  char* last_made = nullptr;
  if (sending) last_made = new_error_text_of(r, "Sending Data Error: ");
  if (receiving) last_made = new_error_text_of(r, "Receiving Data Error: ");
  if (sending || receiving) {
    // The code is the first piece of the line text: "(4) ..." gives 4, a
    // line text that begins with a word gives 0.
    int code = read_decimal16(or_empty(Splitter(line).next(delims::kParentheses)));
    if (last_made != nullptr) append_text(last_made, kDetailTextSize, transfer_error_reason(code));
  }
}

}  // namespace kestravo
