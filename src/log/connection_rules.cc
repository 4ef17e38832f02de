// SPDX-License-Identifier: MIT
#include "log/connection_rules.h"

#include <cstring>

#include "log/connection_text.h"
#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

using connection_text::copy_piece_less;

enum ConnectionPhrase : std::size_t { kConnected, kUsed, kTried, kFailure, kSending, kReceiving };
constexpr PhraseSet<6> kConnectionPhrases({"Connected", "Used", "Tried", "Connection Failure",
                                           "Sending", "Receiving"});

// The text as the rules see it, left where it lies: `length` characters
// (the newline of the line counted when it is there), of which the one at
// `newline`, if any, is taken as a newline. Cutting it shortens it.
struct RuleText {
  const char* text;
  std::size_t length;
  const char* newline;

  // The cut a Splitter's first step makes: the text ends where `first`
  // ends (at a delimiter, or at the end of the text).
  void cut_after(Piece first) {
    if (first.begin != nullptr) length = static_cast<std::size_t>(first.end - text);
  }
};

// "Connected": the text after the first apostrophe up to the next comma,
// less its last two characters.
void take_connection_text(net_struct& r, RuleText& t) {
  PieceReader split(t.text, t.length);
  const Piece first = split.next(delims::kApostrophe);
  copy_piece_less(r.connstr, sizeof r.connstr, split.next(delims::kComma), 2, t.newline);
  t.cut_after(first);
}

// "Used": the second blank-separated word, less its last character.
void take_protocol(net_struct& r, RuleText& t) {
  PieceReader split(t.text, t.length);
  const Piece first = split.next(delims::kBlank);
  copy_piece_less(r.used, sizeof r.used, split.next(delims::kBlank), 1, t.newline);
  t.cut_after(first);
}

char* new_error_text_of(net_struct& r, const char* text) {
  char* made = new_error_text(r);
  if (made != nullptr) copy_text(made, kDetailTextSize, text);
  return made;
}

}  // namespace

const char* transfer_error_reason(int code) { return connection_text::reason_for(code).data(); }

void apply_connection_line_in_order(net_struct& r, const LineView& line) {
  std::size_t ended = 0;
  const auto ends = kConnectionPhrases.first_ends_in_line(line.text, line.length, ended);
  // A zero byte ends the text before its newline.
  const bool newline = line.newline_after && ended == line.length;
  RuleText t{line.text, newline ? ended + 1 : ended, newline ? line.text + ended : nullptr};
  // Each test sees the text as the rules before it left it.
  const auto has = [&ends, &t](ConnectionPhrase i) { return ends[i] <= t.length; };
  if (has(kConnected)) {
    r.connected = true;
    take_connection_text(r, t);
  }
  if (has(kUsed)) take_protocol(r, t);
  if (has(kTried)) {
    if (char* made = new_error_text(r)) {
      const char* from = static_cast<const char*>(std::memchr(t.text, 'T', t.length));
      copy_piece_less(made, kDetailTextSize, Piece{from, t.text + t.length}, 0, t.newline);
    }
  }
  if (has(kFailure)) new_error_text_of(r, connection_text::kFailureText.data());

  bool sending = has(kSending);
  bool receiving = has(kReceiving);
  char* last_made = nullptr;
  if (sending) last_made = new_error_text_of(r, connection_text::kSendingLabel.data());
  if (receiving) last_made = new_error_text_of(r, connection_text::kReceivingLabel.data());
  if (sending || receiving) {
    const int code = connection_text::transfer_error_code(t.text, t.length);
    if (last_made != nullptr) append_text(last_made, kDetailTextSize, transfer_error_reason(code));
  }
}

}  // namespace kestravo
