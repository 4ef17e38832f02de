// SPDX-License-Identifier: MIT
#include "log/subrequest_rule.h"

#include <cstring>

#include "log/delimiter_sets.h"
#include "log/entry_reader.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

struct Phrase {
  const char* text;
  const char* prefix;
};

// Tested in this order; the first phrase found decides.
constexpr Phrase kPhrases[] = {
    {"Tried to subscribe", "0/"},      {"Added as subscriber", "1/"},
    {"Was deleted", "2/"},             {"Was already subscribed", "3/"},
    {"don't host it", "4/"},           {"Successfully subscribed", "-0/"},
    {"Was unsubscribed", "-1/"},
};
constexpr const char* kOtherResponse = "-2/";

}  // namespace

const char* subrequest_prefix(const char* line) {
  for (const Phrase& p : kPhrases)
    if (std::strstr(line, p.text) != nullptr) return p.prefix;
  return kOtherResponse;
}

void store_subrequest(net_struct& r, char* line) {
  if (r.subsgot >= kMaxSubreqs) return;
  // The phrases are looked for in the whole line, which the splitting cuts.
  LineText whole;
  copy_text(whole, line);

  Splitter split(line);
  split.piece(2, delims::kBlank);
  const char* type = or_empty(split.next(delims::kCommaBlank));
  const char* node = or_empty(split.piece(2, delims::kNodeText));

  const char* prefix = subrequest_prefix(whole);
  char* text = r.subreqs[r.subsgot++];
  copy_text(text, kDetailTextSize, prefix);
  append_text(text, kDetailTextSize, type);
  if (prefix[0] != '-') {
    append_text(text, kDetailTextSize, "/");
    append_text(text, kDetailTextSize, node);
  }
}

}  // namespace kestravo
