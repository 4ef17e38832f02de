#include "log/message_rules.h"

#include <cstdint>
#include <cstring>

#include "log/decimal.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/splitter.h"
#include "log/subrequest_rule.h"

namespace kestravo {

namespace {

// A coded error text: its prefix, then the pieces separated by "/".
void store_coded_error(const char* prefix, const char* first = nullptr,
                       const char* second = nullptr) {
  char* text = new_error_text();
  if (text == nullptr) return;
  append_text(text, kDetailTextSize, prefix);
  if (first != nullptr) append_text(text, kDetailTextSize, first);
  if (second != nullptr) {
    append_text(text, kDetailTextSize, "/");
    append_text(text, kDetailTextSize, second);
  }
}

void store_file_received(const char* line) {
  if (net_log.filesgot >= kMaxFiles) return;
  copy_text(net_log.gotfile[net_log.filesgot++], line);
}

void store_duplicate_post(char* line) {
  Splitter split(line);
  split.next("(");
  split.next(" )");
  auto subtype = static_cast<std::uint16_t>(read_decimal16(or_empty(split.next(" )"))));
  net_struct& r = net_log;
  for (int i = 0; i < r.dupesgot; ++i)
    if (r.dupeposts[i] == subtype) return;
  if (r.dupesgot < kMaxDupes) r.dupeposts[r.dupesgot++] = subtype;
}

// Unknown subtype from a node: the fourth word, then the second
// at-sign-separated piece after it.
void store_unknown_subtype(char* line) {
  Splitter split(line);
  const char* subtype = or_empty(split.piece(4, " "));
  const char* node = or_empty(split.piece(2, "@"));
  store_coded_error("-1/", subtype, node);
}

// Not allowed to post: the node after the first at-sign, then the fifth
// word after it.
void store_not_allowed(char* line) {
  Splitter split(line);
  split.next("@");
  const char* node = or_empty(split.next("@ "));
  const char* sub = or_empty(split.piece(5, " "));
  store_coded_error("-7/", node, sub);
}

}  // namespace

bool is_message_kind(int kind) {
  return kind == '\0' || (kind > 0 && std::strchr("123456789+MSR", kind) != nullptr);
}

void apply_message_line(int kind, char* line) {
  switch (kind) {
    case '+': store_file_received(line); break;
    case '1': store_unknown_subtype(line); break;
    case '2': store_coded_error("-2/", or_empty(Splitter(line).piece(2, "e"))); break;
    case '3': store_coded_error("-3/", or_empty(Splitter(line).piece(3, "e"))); break;
    case '4': store_coded_error("-4/", or_empty(Splitter(line).piece(4, " "))); break;
    case '5': store_coded_error("-5/"); break;
    case '6': store_coded_error("-6/"); break;
    case '7': store_not_allowed(line); break;
    case '8': store_coded_error("-8/", or_empty(Splitter(line).piece(6, " "))); break;
    case '9': store_duplicate_post(line); break;
    case 'S': store_subrequest(line); break;
    default: break;  // 'M', 'R' and the zero byte
  }
}

}  // namespace kestravo
