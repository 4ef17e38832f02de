// SPDX-License-Identifier: MIT
// The message-line rules for short line texts (see message_pieces.h): the
// pieces found from masks of the text, which is left as it is. Any other
// line text goes to the general rules (message_split_rules.cc).
//
// The rules are written once for a Reader, which gives the masks of a
// short text: Reader::read(line, on_short, on_other) calls on_short(text)
// with a text that has end() and where<Cs...>() (as ShortText has), or
// on_other() when the line text is not short; Reader::length_within(text,
// most) is strnlen(text, most) for most below 32, with 32 bytes readable.
// Every function here belongs to the rules of one Reader, so that each
// Reader's code may be built for its own instructions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "log/decimal.h"
#include "log/entry_reader.h"
#include "log/entry_store.h"
#include "log/message_pieces.h"
#include "log/message_rule_table.h"
#include "log/message_rules.h"
#include "log/net_struct.h"
#include "log/subrequest_phrases.h"
#include "log/subrequest_rule.h"

namespace kestravo {

template <class Reader>
struct ShortMessageRules {
  // The prefix, two pieces and a slash fit an error text and a sub-request text.
  static_assert(3 + kShortTextLimit + 1 < sizeof net_struct{}.errormsg[0]);
  static_assert(3 + kShortTextLimit + 1 < sizeof net_struct{}.subreqs[0]);

  // The prefix of a coded error text of `kKind`, "-1/" to "-8/".
  template <char kKind>
  static constexpr char kCodedText[] = {'-', kKind, '/', '\0'};
  template <char kKind>
  static constexpr TextPrefix kCodedPrefix{kCodedText<kKind>};

  // A new coded error text of kKind ('1' to '8'), once the rule has found
  // one of the 50 free: its prefix, then one piece, or two separated by "/"
  // (a missing one empty).
  template <char kKind>
  [[gnu::always_inline]] static PieceWriter coded_error(net_struct& r) {
    return PieceWriter(r.errormsg[r.errorsgot++], kCodedPrefix<kKind>);
  }
  template <char kKind>
  [[gnu::always_inline]] static void store_coded_error(net_struct& r, const char* line, Span piece) {
    coded_error<kKind>(r).add(line, piece);
  }
  template <char kKind>
  [[gnu::always_inline]] static void store_coded_error(net_struct& r, const char* line, Span first,
                                                       Span second) {
    PieceWriter out = coded_error<kKind>(r);
    out.add(line, first);
    out.add('/');
    out.add(line, second);
  }

  // The rule for a short text, or else the general rule of kKind: for a
  // short text, rule(text).
  template <char kKind, class OnShort>
  [[gnu::always_inline]] static void cut(net_struct& r, LineText& line, std::size_t length,
                                         OnShort rule) {
    Reader::read(line, rule, [&] { apply_message_line_by_splitting(r, kKind, line, length); });
  }

  static void nothing(net_struct&, int, LineText&, std::size_t) {}

  // The line text up to its first zero byte, cut to the field's 20.
  static void file_received(net_struct& r, int, LineText& line, std::size_t) {
    if (r.filesgot >= kMaxFiles) return;
    PieceWriter out(r.gotfile[r.filesgot++]);
    out.add_from_line(line, Reader::length_within(line, sizeof r.gotfile[0] - 1));
  }

  // Unknown subtype from a node: the fourth word, then the second
  // at-sign-separated piece after it.
  static void unknown_subtype(net_struct& r, int, LineText& line, std::size_t length) {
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
  static void not_allowed(net_struct& r, int, LineText& line, std::size_t length) {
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
  static void duplicate_post(net_struct& r, int, LineText& line, std::size_t length) {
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
  static void piece_error(net_struct& r, int, LineText& line, std::size_t length) {
    if (r.errorsgot >= kMaxErrors) return;
    cut<kKind>(r, line, length, [&](const auto& text) {
      const Span piece = MaskSplitter(text.end()).piece(kPiece, text.template where<kDelimiter>());
      store_coded_error<kKind>(r, line, piece);
    });
  }

  // The rule of no piece: the prefix alone.
  template <char kKind>
  static void prefix_error(net_struct& r, int, LineText&, std::size_t) {
    if (r.errorsgot >= kMaxErrors) return;
    coded_error<kKind>(r);
  }

  // A sub request: the coded text at index subsgot; beyond 20 the line is
  // ignored (see store_subrequest, the general rule).
  static void subrequest(net_struct& r, int, LineText& line, std::size_t length) {
    if (r.subsgot >= kMaxSubreqs) return;
    Reader::read(
        line,
        [&](const auto& text) {
          // The phrases are looked for in the text up to its read length or
          // its first zero byte, as in the general rule. A phrase may start
          // only where its first letter stands and a blank at its first
          // blank's distance: each phrase is in one of the groups below, its
          // first letter among the group's letters, its first blank at the
          // group's distance.
          static_assert([] {
            for (const char* phrase : kSubrequestPhrases) {
              const char first = phrase[0];
              const std::size_t blank = first_blank_in(phrase);
              const bool grouped = ((first == 'T' || first == 'A' || first == 'd') && blank == 5) ||
                                   (first == 'W' && blank == 3) || (first == 'S' && blank == 12);
              if (!grouped) return false;
            }
            return true;
          }());
          const CharMask blanks = text.template where<' '>();
          const std::size_t searched = length < text.end() ? length : text.end();
          const CharMask places = (text.template where<'T', 'A', 'd'>() & (blanks >> 5)) |
                                  (text.template where<'W'>() & (blanks >> 3)) |
                                  (text.template where<'S'>() & (blanks >> 12));
          const std::size_t phrase = first_subrequest_phrase(line, searched, places);

          const CharMask commas = text.template where<','>();
          MaskSplitter split(text.end());
          split.piece(2, blanks);
          const Span type = split.next(commas | blanks);
          const Span node = split.piece(2, commas | text.template where<'@', '-'>());

          PieceWriter out(r.subreqs[r.subsgot++], kSubrequestPrefixWords[phrase]);
          out.add(line, type);
          if (kSubrequestPrefixes[phrase][0] != '-') {
            out.add('/');
            out.add(line, node);
          }
        },
        [&] { store_subrequest(r, line, length); });
  }

  static constexpr MessageRuleTable table() {
    MessageRuleTable of{};
    for (MessageRule& rule : of) rule = nothing;  // 'M', 'R', the zero byte and no message kind
    of['+'] = file_received;
    of['1'] = unknown_subtype;
    of['2'] = piece_error<'2', 2, 'e'>;
    of['3'] = piece_error<'3', 3, 'e'>;
    of['4'] = piece_error<'4', 4, ' '>;
    of['5'] = prefix_error<'5'>;
    of['6'] = prefix_error<'6'>;
    of['7'] = not_allowed;
    of['8'] = piece_error<'8', 6, ' '>;
    of['9'] = duplicate_post;
    of['S'] = subrequest;
    return of;
  }
};

}  // namespace kestravo
