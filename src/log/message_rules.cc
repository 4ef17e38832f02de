// SPDX-License-Identifier: MIT
// The message-line rules for short line texts (message_short_rules.h), the
// masks built sixteen bytes at a time, or 32 where the processor has AVX2
// (message_rules_avx2.cc).
//
// Each rule is a function of its own, entered from a table by the kind: the
// kinds come in no order a branch could foresee, and a rule keeps only the
// registers it needs itself.
#include "log/message_rules.h"

#include "log/message_pieces.h"
#include "log/message_rules_avx2.h"
#include "log/message_short_rules.h"

namespace kestravo {

namespace {

// The masks of ShortText (message_pieces.h).
struct ChunkReader {
  template <class OnShort, class OnOther>
  [[gnu::always_inline]] static void read(const char* line, OnShort on_short, OnOther on_other) {
    read_short_text(line, on_short, on_other);
  }
  static std::size_t length_within(const char* text, std::size_t most) {
    return text_length_within(text, most);
  }
};

constexpr MessageRuleTable kChunkRules = ShortMessageRules<ChunkReader>::table();

// The rules in use: those of ChunkReader until the start-up has looked at
// the processor, and the wide masks' after, where it has them.
const MessageRuleTable* rules = &kChunkRules;
const MessageRuleTable* const kWideRules = wide_message_rules();
[[maybe_unused]] const bool kWideInUse = use_wide_message_masks(true);

}  // namespace

void apply_message_line(net_struct& r, int kind, LineText& line, std::size_t length) {
  const auto k = static_cast<unsigned>(kind);  // -1, the end of the file, is past the table
  if (k < rules->size()) (*rules)[k](r, kind, line, length);
}

bool use_wide_message_masks(bool on) {
  const bool was = rules != &kChunkRules;
  rules = on && kWideRules != nullptr ? kWideRules : &kChunkRules;
  return was;
}

}  // namespace kestravo
