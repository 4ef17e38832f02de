// SPDX-License-Identifier: MIT
#include "export/entry_part.h"

namespace kestravo {

EntryPart::EntryPart(const Selection& selection) : selection_(selection) {
  selection_.entry = 0;
  // Must follow the reset above, so that a selection by entry number alone counts as having no
  // filter.
  every_entry_ = !selection_.any();
}

void EntryPart::add(const net_struct& entry) {
  const int index = entries_++;
  if (!every_entry_ && !selects(selection_, index + 1, entry)) return;
  ++selected_count_;
  if (summed_) totals_.add(entry);
  const std::size_t before = text_.size();
  write(index, entry, text_);
  // Only the end is kept: with ends 100 and 250, the second text is bytes 100 to 249.
  if (text_.size() != before) selected_.push_back({index, text_.size()});
}

void EntryPart::clear() {
  entries_ = 0;
  selected_count_ = 0;
  selected_.clear();
  text_.clear();
  totals_ = TotalsPart();
  clear_written();
}

}  // namespace kestravo
