// SPDX-License-Identifier: MIT
#include "log/entry_index.h"

#include <algorithm>
#include <utility>

namespace kestravo {

void EntryIndex::keep(std::int64_t offset) {
  kept_.push_back({size_, offset});
  kept_offset_ = offset;
}

void EntryIndex::clear() {
  size_ = 0;
  last_offset_ = -1;
  std::deque<Start>().swap(kept_);
  until_kept_ = 1;
  kept_offset_ = 0;
  run_first_ = 0;
  std::vector<std::int64_t>().swap(run_);
  found_ = {-1, 0};
}

EntryIndex::Start EntryIndex::nearest(std::int64_t entry) const {
  // The last entry is the one a growing log's watch reads again and again.
  if (entry == size_ - 1 && size_ > 0) return {entry, last_offset_};
  if (entry >= run_first_ && entry - run_first_ < static_cast<std::int64_t>(run_.size()))
    return {entry, run_[static_cast<std::size_t>(entry - run_first_)]};
  const Start kept = *(after_kept(entry) - 1);
  return found_.entry <= entry && found_.entry > kept.entry ? found_ : kept;
}

EntryIndex::Start EntryIndex::next_kept(std::int64_t entry) const {
  auto after = after_kept(entry);
  return after == kept_.end() ? Start{size_, -1} : *after;
}

std::deque<EntryIndex::Start>::const_iterator EntryIndex::after_kept(std::int64_t entry) const {
  return std::upper_bound(kept_.begin(), kept_.end(), entry,
                          [](std::int64_t e, const Start& s) { return e < s.entry; });
}

void EntryIndex::found_run(std::int64_t first, std::vector<std::int64_t> starts) {
  run_first_ = first;
  run_ = std::move(starts);
}

void EntryIndex::append(const EntryIndex& more) {
  for (const Start& s : more.kept_) kept_.push_back({size_ + s.entry, s.offset});
  size_ += more.size_;
  if (!more.empty()) last_offset_ = more.last_offset_;
  // The count goes on by entry number: the next one kept by it is the
  // next multiple of keep_every_.
  until_kept_ = (keep_every_ - size_ % keep_every_) % keep_every_ + 1;
  if (!kept_.empty()) kept_offset_ = kept_.back().offset;
}

}  // namespace kestravo
