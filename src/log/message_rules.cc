// SPDX-License-Identifier: MIT
// The message-line rules for short line texts (see message_pieces.h): the
// pieces found from masks of the text, which is left as it is. Any other
// line text goes to the general rules (message_split_rules.cc).
//
// Each rule is a function of its own, entered by a jump from
// apply_message_line: the kinds come in no order, and a rule keeps only the
// registers it needs itself.
#include "log/message_rules.h"

#include <array>
#include <cstdint>

#include "log/decimal.h"
#include "log/message_pieces.h"
#include "log/net_struct.h"
#include "log/subrequest_rule.h"

namespace kestravo {

namespace {

// The prefix, two pieces and a slash fit an error text.
static_assert(3 + kShortTextLimit + 1 < sizeof net_struct{}.errormsg[0]);

// The prefix of a coded error text of `kKind`, "-1/" to "-8/".
template <char kKind>
struct CodedPrefix {
  static constexpr char kText[] = {'-', kKind, '/', '\0'};
  static constexpr TextPrefix kPrefix{kText};
};

// A new coded error text of kKind ('1' to '8'), once the rule has found
// one of the 50 free: its prefix, then one piece, or two separated by "/"
// (a missing one empty).
template <char kKind>
[[gnu::always_inline]] inline PieceWriter coded_error(net_struct& r) {
  return PieceWriter(r.errormsg[r.errorsgot++], CodedPrefix<kKind>::kPrefix);
}
template <char kKind>
[[gnu::always_inline]] inline void store_coded_error(net_struct& r, const char* line, Span piece) {
  coded_error<kKind>(r).add(line, piece);
}
template <char kKind>
[[gnu::always_inline]] inline void store_coded_error(net_struct& r, const char* line, Span first,
                                                     Span second) {
  PieceWriter out = coded_error<kKind>(r);
  out.add(line, first);
  out.add('/');
  out.add(line, second);
}

// The rule for a short text, or else the general rule of kKind: for a short
// text, rule(text) with its ShortText.
template <char kKind, class OnShort>
[[gnu::always_inline]] inline void cut(net_struct& r, LineText& line, std::size_t length, OnShort rule) {
  read_short_text(line, rule, [&] { apply_message_line_by_splitting(r, kKind, line, length); });
}

// The line text up to its first zero byte, cut to the field's 20.
void store_file_received(net_struct& r, int, LineText& line, std::size_t) {
  if (r.filesgot >= kMaxFiles) return;
  PieceWriter out(r.gotfile[r.filesgot++]);
  out.add_from_line(line, text_length_within(line, sizeof r.gotfile[0] - 1));
}

// Unknown subtype from a node: the fourth word, then the second
// at-sign-separated piece after it.
void store_unknown_subtype(net_struct& r, int, LineText& line, std::size_t length) {
  if (r.errorsgot >= kMaxErrors) return;
  cut<'1'>(r, line, length, [&](const auto& text) {
    MaskSplitter split(text.end());
    const Span subtype = split.piece(4, text.template where<' '>());
    const Span node = split.piece(2, text.template where<'@'>());
    store_coded_error<'1'>(r, line, subtype, node);
  });
}

// Not allowed to post: the node after the first at-sign, then the fifth
// word after it.
void store_not_allowed(net_struct& r, int, LineText& line, std::size_t length) {
  if (r.errorsgot >= kMaxErrors) return;
  cut<'7'>(r, line, length, [&](const auto& text) {
    MaskSplitter split(text.end());
    const CharMask at = text.template where<'@'>();
    const CharMask blank = text.template where<' '>();
    split.next(at);
    const Span node = split.next(at | blank);
    const Span sub = split.piece(5, blank);
    store_coded_error<'7'>(r, line, node, sub);
  });
}

// Duplicate post: the third piece, "(subtype 7)" giving 7.
void store_duplicate_post(net_struct& r, int, LineText& line, std::size_t length) {
  if (r.dupesgot >= kMaxDupes) return;
  cut<'9'>(r, line, length, [&](const auto& text) {
    MaskSplitter split(text.end());
    split.next(text.template where<'('>());
    const CharMask ends = text.template where<' ', ')'>();
    split.next(ends);
    const Span number = split.next(ends);
    note_duplicate_post(
        r, static_cast<std::uint16_t>(read_decimal16(line + number.begin, number.length())));
  });
}

// The rule of one piece: piece n of the text, all steps with one set.
template <char kKind, int kPiece, char kDelimiter>
void store_piece_error(net_struct& r, int, LineText& line, std::size_t length) {
  if (r.errorsgot >= kMaxErrors) return;
  cut<kKind>(r, line, length, [&](const auto& text) {
    const Span piece = MaskSplitter(text.end()).piece(kPiece, text.template where<kDelimiter>());
    store_coded_error<kKind>(r, line, piece);
  });
}

// The rule of no piece: the prefix alone.
template <char kKind>
void store_prefix_error(net_struct& r, int, LineText&, std::size_t) {
  if (r.errorsgot >= kMaxErrors) return;
  coded_error<kKind>(r);
}

// The rule of each kind character, with the line's arguments, each rule
// taking the ones it needs.
using Rule = void (*)(net_struct& r, int kind, LineText& line, std::size_t length);

void store_nothing(net_struct&, int, LineText&, std::size_t) {}

constexpr auto kRules = [] {
  std::array<Rule, 256> of{};
  for (Rule& rule : of) rule = store_nothing;  // 'M', 'R', the zero byte and no message kind
  of['+'] = store_file_received;
  of['1'] = store_unknown_subtype;
  of['2'] = store_piece_error<'2', 2, 'e'>;
  of['3'] = store_piece_error<'3', 3, 'e'>;
  of['4'] = store_piece_error<'4', 4, ' '>;
  of['5'] = store_prefix_error<'5'>;
  of['6'] = store_prefix_error<'6'>;
  of['7'] = store_not_allowed;
  of['8'] = store_piece_error<'8', 6, ' '>;
  of['9'] = store_duplicate_post;
  of['S'] = [](net_struct& r, int, LineText& line, std::size_t length) {
    store_short_subrequest(r, line, length);
  };
  return of;
}();

}  // namespace

void apply_message_line(net_struct& r, int kind, LineText& line, std::size_t length) {
  // By table: the kinds come in no order a branch could foresee.
  if (static_cast<unsigned>(kind) < kRules.size()) kRules[static_cast<unsigned>(kind)](r, kind, line, length);
}

}  // namespace kestravo
