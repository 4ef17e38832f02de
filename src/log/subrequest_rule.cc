// SPDX-License-Identifier: MIT
#include "log/subrequest_rule.h"

#include <array>
#include <cstring>

#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/message_pieces.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"
#include "log/subrequest_phrases.h"

namespace kestravo {

namespace {

constexpr PhraseSet<kSubrequestPhrases.size()> kPhrases(kSubrequestPhrases);

// The prefixes, each to be written with one move.
constexpr auto kPrefixes = [] {
  std::array<TextPrefix, kSubrequestPrefixes.size()> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = TextPrefix(kSubrequestPrefixes[i]);
  return words;
}();

}  // namespace

const char* subrequest_prefix(const LineText& line, std::size_t length) {
  const auto ends = kPhrases.first_ends_in_line(line, length);
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (ends[i] != kPhrases.kAbsent) return kSubrequestPrefixes[i];
  return kSubrequestPrefixes[kNoSubrequestPhrase];
}

void store_subrequest(net_struct& r, LineText& line, std::size_t length) {
  if (r.subsgot >= kMaxSubreqs) return;
  // The phrases are looked for in the whole line, before the splitting cuts it.
  const char* prefix = subrequest_prefix(line, length);

  Splitter split(line);
  split.piece(2, delims::kBlank);
  const char* type = or_empty(split.next(delims::kCommaBlank));
  const char* node = or_empty(split.piece(2, delims::kNodeText));

  TextAppender out(r.subreqs[r.subsgot++], kDetailTextSize);
  out.add(prefix);
  out.add(type);
  if (prefix[0] != '-') {
    out.add("/");
    out.add(node);
  }
}

void store_short_subrequest(net_struct& r, LineText& line, std::size_t length) {
  if (r.subsgot >= kMaxSubreqs) return;
  read_short_text(
      line,
      [&](const auto& text) {
        // The phrases are looked for in the text up to its read length or
        // its first zero byte, as in the general rule.
        const CharMask blanks = text.template where<' '>();
        const std::size_t searched = length < text.end() ? length : text.end();
        const std::size_t phrase =
            first_subrequest_phrase(line, searched, subrequest_phrase_places(text, blanks));

        const CharMask commas = text.template where<','>();
        MaskSplitter split(text.end());
        split.piece(2, blanks);
        const Span type = split.next(commas | blanks);
        const Span node = split.piece(2, commas | text.template where<'@', '-'>());

        // The prefix, both pieces and a slash fit: a short text has fewer than 64 characters.
        static_assert(3 + kShortTextLimit + 1 < kDetailTextSize);
        PieceWriter out(r.subreqs[r.subsgot++], kPrefixes[phrase]);
        out.add(line, type);
        if (kSubrequestPrefixes[phrase][0] != '-') {
          out.add('/');
          out.add(line, node);
        }
      },
      [&] { store_subrequest(r, line, length); });
}

}  // namespace kestravo
