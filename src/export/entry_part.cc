// SPDX-License-Identifier: MIT
#include "export/entry_part.h"

namespace kestravo {

EntryPart::EntryPart(const Selection& selection) : selection_(selection) {
  selection_.entry = 0;
}

void EntryPart::add(const net_struct& entry) {
  const int index = entries_++;
  if (!selects(selection_, index + 1, entry)) return;
  if (summed_) totals_.add(entry);
  write(index, entry, text_);
  selected_.push_back({index, text_.size()});
}

void EntryPart::clear() {
  entries_ = 0;
  selected_.clear();
  text_.clear();
  totals_ = TotalsPart();
  clear_written();
}

}  // namespace kestravo
