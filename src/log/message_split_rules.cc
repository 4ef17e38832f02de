// SPDX-License-Identifier: MIT
// The general message-line rules: the line text split where it stands
// (splitter.h), for every line text.
#include "log/message_rules.h"

#include <cstdint>

#include "log/decimal.h"
#include "log/delimiter_sets.h"
#include "log/entry_store.h"
#include "log/message_kinds.h"
#include "log/net_struct.h"
#include "log/splitter.h"
#include "log/subrequest_rule.h"

namespace kestravo {

namespace {

// A coded error text: its prefix, then the pieces separated by "/".
void store_coded_error(net_struct& r, const char* prefix, const char* first = nullptr,
                       const char* second = nullptr) {
  char* text = new_error_text(r);
  if (text == nullptr) return;
  TextAppender out(text, kDetailTextSize);
  out.add(prefix);
  if (first != nullptr) out.add(first);
  if (second != nullptr) {
    out.add("/");
    out.add(second);
  }
}

void store_file_received(net_struct& r, const char* line) {
  if (r.filesgot >= kMaxFiles) return;
  copy_text(r.gotfile[r.filesgot++], line);
}

// Duplicate post: the third piece, "(subtype 7)" giving 7.
void store_duplicate_post(net_struct& r, char* line) {
  Splitter split(line);
  split.next(delims::kOpening);
  split.next(delims::kBlankClosing);
  const char* number = or_empty(split.next(delims::kBlankClosing));
  note_duplicate_post(r, static_cast<std::uint16_t>(read_decimal16(number)));
}

// Unknown subtype from a node: the fourth word, then the second
// at-sign-separated piece after it.
void store_unknown_subtype(net_struct& r, char* line) {
  Splitter split(line);
  const char* subtype = or_empty(split.piece(4, delims::kBlank));
  const char* node = or_empty(split.piece(2, delims::kAt));
  store_coded_error(r, "-1/", subtype, node);
}

// Not allowed to post: the node after the first at-sign, then the fifth
// word after it.
void store_not_allowed(net_struct& r, char* line) {
  Splitter split(line);
  split.next(delims::kAt);
  const char* node = or_empty(split.next(delims::kAtBlank));
  const char* sub = or_empty(split.piece(5, delims::kBlank));
  store_coded_error(r, "-7/", node, sub);
}

}  // namespace

void apply_message_line_by_splitting(net_struct& r, int kind, LineText& line, std::size_t length) {
  if (!message_line_stores(r, kind)) return;
  switch (kind) {
    case '+': store_file_received(r, line); break;
    case '1': store_unknown_subtype(r, line); break;
    case '2': store_coded_error(r, "-2/", or_empty(Splitter(line).piece(2, delims::kLetterE))); break;
    case '3': store_coded_error(r, "-3/", or_empty(Splitter(line).piece(3, delims::kLetterE))); break;
    case '4': store_coded_error(r, "-4/", or_empty(Splitter(line).piece(4, delims::kBlank))); break;
    case '5': store_coded_error(r, "-5/"); break;
    case '6': store_coded_error(r, "-6/"); break;
    case '7': store_not_allowed(r, line); break;
    case '8': store_coded_error(r, "-8/", or_empty(Splitter(line).piece(6, delims::kBlank))); break;
    case '9': store_duplicate_post(r, line); break;
    case 'S': store_subrequest(r, line, length); break;
    default: break;  // 'M', 'R' and the zero byte
  }
}

}  // namespace kestravo
