// SPDX-License-Identifier: MIT
#include "log/subrequest_rule.h"

#include <cstring>

#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"
#include "log/subrequest_phrases.h"

namespace kestravo {

namespace {

constexpr PhraseSet<kSubrequestPhrases.size()> kPhrases(kSubrequestPhrases);

}  // namespace

const char* subrequest_prefix(const LineText& line, std::size_t length) {
  const auto ends = kPhrases.first_ends_in_line(line, length);
  // Table order decides, not the place in the line: a line holding both "Was deleted" (index 2)
  // and "Tried to subscribe" (index 0) gives "0/", whichever stands first.
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (ends[i] != kPhrases.kAbsent) return kSubrequestPrefixes[i];
  return kSubrequestPrefixes[kNoSubrequestPhrase];
}

void store_subrequest(net_struct& r, LineText& line, std::size_t length) {
  // A full record returns before the splitter touches the line, and the index used below stays
  // under kMaxSubreqs.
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
  // A minus starts the three response prefixes, which take the type alone; "2/" gives "2/", type,
  // "/" and node.
  if (prefix[0] != '-') {
    out.add("/");
    out.add(node);
  }
}

}  // namespace kestravo
