// SPDX-License-Identifier: MIT
#include "log/subrequest_rule.h"

#include <cstring>

#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/phrase_set.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

// Tested in this order; the first phrase found decides.
constexpr PhraseSet<7> kPhrases({"Tried to subscribe", "Added as subscriber", "Was deleted",
                                 "Was already subscribed", "don't host it",
                                 "Successfully subscribed", "Was unsubscribed"});
constexpr const char* kPrefixes[] = {"0/", "1/", "2/", "3/", "4/", "-0/", "-1/"};
constexpr const char* kOtherResponse = "-2/";

}  // namespace

const char* subrequest_prefix(const LineText& line, std::size_t length) {
  const auto ends = kPhrases.first_ends_in_line(line, length);
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (ends[i] != kPhrases.kAbsent) return kPrefixes[i];
  return kOtherResponse;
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

}  // namespace kestravo
