// SPDX-License-Identifier: MIT
#include "log/connection_shapes.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "log/connection_marks.h"
#include "log/connection_rules.h"
#include "log/connection_text.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

using connection_text::copy_piece_less;

using Apostrophe = CharClass<'\''>;
using Comma = CharClass<','>;
using Blank = CharClass<' '>;
using LetterC = CharClass<'C'>;
// The first letters of the rules' phrases.
using PhraseStart = AnyOf<CharClass<'C'>, CharRange<'R', 'U'>>;

constexpr std::string_view kConnected = "Connected";
constexpr std::string_view kUsed = "Used";
constexpr std::string_view kTried = "Tried";
constexpr std::string_view kFailure = "Connection Failure";
constexpr std::string_view kSending = "Sending";
constexpr std::string_view kReceiving = "Receiving";

// The line text as the rules see it: `length` characters, the place of the
// newline counted when the line has one (`newline` then points at it).
// Phrases are looked for in the first `searched` characters only.
struct Line {
  const char* text;
  std::size_t length;
  const char* newline;
  std::size_t searched;

  bool phrase_at(std::size_t at, std::string_view phrase) const {
    return at + phrase.size() <= searched &&
           std::memcmp(text + at, phrase.data(), phrase.size()) == 0;
  }
  // The piece that starts at the first character at or after `from` (at
  // most the length) that is not a delimiter and ends at the next one, or
  // at the end, which `delimiters` mark; none when only delimiters are left.
  Piece piece_from(std::size_t from, const LineMarks& delimiters) const {
    from = delimiters.first_unmarked_from(from);
    if (from >= length) return {};
    return {text + from, text + delimiters.first_from(from)};
  }
};

// "Connected" at the start: the connection text is the second piece, after
// the first apostrophe up to the next comma, and the cut at that apostrophe
// leaves "Connected" and the words before the apostrophe. When none of
// those words begins a phrase no other rule applies.
[[gnu::always_inline]] inline bool apply_connected_line(net_struct& r, const Line& t) {
  LineMarks apostrophe, comma;
  if (mark_classes<Apostrophe, Comma>(t.text, t.length, apostrophe, comma)) return false;
  apostrophe.mark_end(t.length);
  comma.mark_end(t.length);
  const std::size_t cut = apostrophe.first_from(0);
  LineMarks starts;
  mark_classes<PhraseStart>(t.text, cut, starts);
  if (starts.any_in(kConnected.size(), cut)) return false;
  const Piece text = cut < t.length ? t.piece_from(cut + 1, comma) : Piece{};
  r.connected = true;
  copy_piece_less(r.connstr, sizeof r.connstr, text, 2, t.newline);
  return true;
}

// "Used" at the start: the protocol is the second blank-separated word,
// and the cut at the first blank leaves "Used" alone. "Connected" anywhere
// would have come first.
[[gnu::always_inline]] inline bool apply_protocol_line(net_struct& r, const Line& t) {
  LineMarks blank, letter_c;
  if (mark_classes<Blank, LetterC>(t.text, t.length, blank, letter_c)) return false;
  if (!letter_c.each([&t](std::size_t at) { return !t.phrase_at(at, kConnected); })) return false;
  blank.mark_end(t.length);
  const std::size_t cut = blank.first_from(0);
  for (std::size_t i = kUsed.size(); i < cut; ++i)
    if (PhraseStart::has(t.text[i])) return false;
  const Piece protocol = cut < t.length ? t.piece_from(cut + 1, blank) : Piece{};
  copy_piece_less(r.used, sizeof r.used, protocol, 1, t.newline);
  return true;
}

// A fixed text as a new error text; the made text or nullptr.
[[gnu::always_inline]] inline char* store_error_text(net_struct& r, std::string_view text) {
  char* made = new_error_text(r);
  if (made != nullptr) std::memcpy(made, text.data(), text.size() + 1);
  return made;
}

// The transfer error code. The host writes it first, in parentheses:
// "(<digits>)" is read where it stands (four digits at most, which keep
// their value in 16 bits), any other text as a piece. The text holds
// "Sending" or "Receiving": its first seven characters are there to read.
[[gnu::always_inline]] inline int transfer_code_of(const Line& t) {
  static_assert(kSending.size() >= 6 && kReceiving.size() >= 6,
                "\"(dddd)\" lies within the phrase's text");
  if (t.text[0] == '(') {
    int code = 0;
    std::size_t i = 1;
    for (; i <= 4 && t.text[i] >= '0' && t.text[i] <= '9'; ++i)
      code = code * 10 + (t.text[i] - '0');
    if (i > 1 && t.text[i] == ')') return code;
  }
  return connection_text::transfer_error_code(t.text, t.length);
}

// "Tried": the line from its first 'T' to its end, as an error text.
[[gnu::always_inline]] inline void store_tried_text(net_struct& r, const Line& t,
                                                    std::size_t first_t) {
  if (char* made = new_error_text(r))
    copy_piece_less(made, kDetailTextSize, Piece{t.text + first_t, t.text + t.length}, 0,
                    t.newline);
}

// A transfer error: the label as a new error text, the reason for the
// line's code appended (the last text a line makes).
[[gnu::always_inline]] inline void store_transfer_error(net_struct& r, const Line& t,
                                                        std::string_view label) {
  char* made = store_error_text(r, label);
  if (made == nullptr) return;
  // The label and any reason fit an error text together ("Unknown Error\n"
  // is the longest reason).
  static_assert(connection_text::kReceivingLabel.size() + connection_text::kUnknownReason.size() <
                    kDetailTextSize,
                "a label and its reason are never cut");
  const std::string_view reason = connection_text::reason_for(transfer_code_of(t));
  // The reason and its terminator, 12 to 15 bytes: two copies of eight
  // that overlap, a short way for so few.
  static_assert(
      [] {
        for (const std::string_view reason : connection_text::kReasonsByCode)
          if (reason.size() + 1 < 8 || reason.size() + 1 > 16) return false;
        return true;
      }(),
      "each reason is copied as two pieces of eight");
  char* to = made + label.size();
  const std::size_t n = reason.size() + 1;
  std::memcpy(to, reason.data(), 8);
  std::memcpy(to + n - 8, reason.data() + n - 8, 8);
}

// Neither "Connected" nor "Used": nothing cuts the text, so each phrase is
// looked for in all of it. The error texts come in the rules' order.
[[gnu::always_inline]] inline bool apply_error_line(net_struct& r, const Line& t) {
  LineMarks starts;
  if (mark_classes<PhraseStart>(t.text, t.length, starts)) return false;
  enum Found : unsigned {
    kTriedFound = 1,
    kFailureFound = 2,
    kSendingFound = 4,
    kReceivingFound = 8,
  };
  unsigned found = 0;
  std::size_t first_t = LineMarks::kNone;
  const bool uncut = starts.each([&](std::size_t at) {
    switch (t.text[at]) {
      case 'C':
        if (t.phrase_at(at, kConnected)) return false;
        if (t.phrase_at(at, kFailure)) found |= kFailureFound;
        return true;
      case 'U': return !t.phrase_at(at, kUsed);
      case 'T':
        if (first_t == LineMarks::kNone) first_t = at;
        if (t.phrase_at(at, kTried)) found |= kTriedFound;
        return true;
      case 'S':
        if (t.phrase_at(at, kSending)) found |= kSendingFound;
        return true;
      default:
        if (t.phrase_at(at, kReceiving)) found |= kReceivingFound;
        return true;
    }
  });
  if (!uncut) return false;
  // The usual lines make one text or none; any other mix goes the rules' order.
  switch (found) {
    case 0: return true;
    case kSendingFound: store_transfer_error(r, t, connection_text::kSendingLabel); return true;
    case kReceivingFound: store_transfer_error(r, t, connection_text::kReceivingLabel); return true;
    case kFailureFound: store_error_text(r, connection_text::kFailureText); return true;
    case kTriedFound: store_tried_text(r, t, first_t); return true;
    default: break;
  }
  if ((found & kTriedFound) != 0) store_tried_text(r, t, first_t);
  if ((found & kFailureFound) != 0) store_error_text(r, connection_text::kFailureText);
  if ((found & kReceivingFound) == 0) {
    if ((found & kSendingFound) != 0) store_transfer_error(r, t, connection_text::kSendingLabel);
  } else {
    if ((found & kSendingFound) != 0) store_error_text(r, connection_text::kSendingLabel);
    store_transfer_error(r, t, connection_text::kReceivingLabel);
  }
  return true;
}

// The shorter way, in both of the functions that take it.
[[gnu::always_inline]] inline bool apply_if_usual(net_struct& r, const LineView& line) {
  if (line.length + (line.newline_after ? 1 : 0) > LineMarks::kMaxLength) return false;
  const Line t{line.text, line.length + (line.newline_after ? 1 : 0),
               line.newline_after ? line.text + line.length : nullptr, line.length};
  if (t.phrase_at(0, kConnected)) return apply_connected_line(r, t);
  if (t.phrase_at(0, kUsed)) return apply_protocol_line(r, t);
  return apply_error_line(r, t);
}

}  // namespace

bool apply_usual_connection_line(net_struct& r, const LineView& line) {
  return apply_if_usual(r, line);
}

// Here, beside the shorter way, so that it is taken without a call of its own.
void apply_connection_line(net_struct& r, const LineView& line) {
  if (!apply_if_usual(r, line)) apply_connection_line_in_order(r, line);
}

}  // namespace kestravo
