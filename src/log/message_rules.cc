// SPDX-License-Identifier: MIT
// The message-line rules for short line texts (see message_pieces.h): the
// pieces found from masks of the text, which is left as it is. Any other
// line text goes to the general rules (message_split_rules.cc).
#include "log/message_rules.h"

#include <cstdint>

#include "log/decimal.h"
#include "log/message_pieces.h"
#include "log/net_struct.h"
#include "log/subrequest_rule.h"

namespace kestravo {

namespace {

// The prefix, two pieces and a slash fit an error text.
static_assert(3 + kShortTextLimit + 1 < sizeof net_struct{}.errormsg[0]);

// A new coded error text of `kind` ('1' to '8'): its prefix "-1/" to "-8/"
// written, and the pieces to be added; nothing when all 50 are taken.
template <class Pieces>
void store_coded_error(net_struct& r, char kind, Pieces add_pieces) {
  if (r.errorsgot >= kMaxErrors) return;
  PieceWriter out(r.errormsg[r.errorsgot++]);
  const char prefix[] = {'-', kind, '/'};
  out.add(prefix, sizeof prefix);
  add_pieces(out);
}

// An error text of one piece, or of two separated by "/" (a missing one empty).
void store_coded_error(net_struct& r, char kind, const char* line, Span piece) {
  store_coded_error(r, kind, [&](PieceWriter& out) { out.add(line, piece); });
}
void store_coded_error(net_struct& r, char kind, const char* line, Span first, Span second) {
  store_coded_error(r, kind, [&](PieceWriter& out) {
    out.add(line, first);
    out.add('/');
    out.add(line, second);
  });
}

// The line text up to its first zero byte, cut to the field's 20.
void store_file_received(net_struct& r, const char* line) {
  if (r.filesgot >= kMaxFiles) return;
  PieceWriter out(r.gotfile[r.filesgot++]);
  out.add_from_line(line, text_length_within(line, sizeof r.gotfile[0] - 1));
}

// Unknown subtype from a node: the fourth word, then the second
// at-sign-separated piece after it.
void store_unknown_subtype(net_struct& r, const char* line, const ShortText& text) {
  MaskSplitter split(text.end());
  const Span subtype = split.piece(4, text.where<' '>());
  const Span node = split.piece(2, text.where<'@'>());
  store_coded_error(r, '1', line, subtype, node);
}

// Not allowed to post: the node after the first at-sign, then the fifth
// word after it.
void store_not_allowed(net_struct& r, const char* line, const ShortText& text) {
  MaskSplitter split(text.end());
  const CharMask at = text.where<'@'>();
  const CharMask blank = text.where<' '>();
  split.next(at);
  const Span node = split.next(at | blank);
  const Span sub = split.piece(5, blank);
  store_coded_error(r, '7', line, node, sub);
}

// Duplicate post: the third piece, "(subtype 7)" giving 7.
void store_duplicate_post(net_struct& r, const char* line, const ShortText& text) {
  if (r.dupesgot >= kMaxDupes) return;
  MaskSplitter split(text.end());
  split.next(text.where<'('>());
  const CharMask ends = text.where<' ', ')'>();
  split.next(ends);
  const Span number = split.next(ends);
  note_duplicate_post(
      r, static_cast<std::uint16_t>(read_decimal16(line + number.begin, number.length())));
}

// The rule of one piece: piece n of the text, all steps with one set.
template <char kKind, int kPiece, char kDelimiter>
void store_piece_error(net_struct& r, const char* line, const ShortText& text) {
  store_coded_error(r, kKind, line, MaskSplitter(text.end()).piece(kPiece, text.where<kDelimiter>()));
}

}  // namespace

void apply_message_line(net_struct& r, int kind, LineText& line, std::size_t length) {
  // Each rule that cuts pieces reads a short text where it stands, and
  // splits any other.
  const auto cut = [&](auto rule) {
    const ShortText text(line);
    if (text.is_short()) return rule(text);
    apply_message_line_by_splitting(r, kind, line, length);
  };
  switch (kind) {
    case '+': store_file_received(r, line); break;
    case '1': cut([&](const ShortText& text) { store_unknown_subtype(r, line, text); }); break;
    case '2': cut([&](const ShortText& text) { store_piece_error<'2', 2, 'e'>(r, line, text); }); break;
    case '3': cut([&](const ShortText& text) { store_piece_error<'3', 3, 'e'>(r, line, text); }); break;
    case '4': cut([&](const ShortText& text) { store_piece_error<'4', 4, ' '>(r, line, text); }); break;
    case '5': case '6': store_coded_error(r, static_cast<char>(kind), [](PieceWriter&) {}); break;
    case '7': cut([&](const ShortText& text) { store_not_allowed(r, line, text); }); break;
    case '8': cut([&](const ShortText& text) { store_piece_error<'8', 6, ' '>(r, line, text); }); break;
    case '9': cut([&](const ShortText& text) { store_duplicate_post(r, line, text); }); break;
    case 'S': cut([&](const ShortText& text) { store_short_subrequest(r, line, length, text); }); break;
    default: break;  // 'M', 'R', the zero byte and no message kind: nothing stored
  }
}

}  // namespace kestravo
