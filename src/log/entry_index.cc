// SPDX-License-Identifier: MIT
#include "log/entry_index.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestravo {

void EntryIndex::keep(std::int64_t offset) {
  kept_.push_back({size_, offset});
  if (size_ == next_by_count_) next_by_count_ += keep_every_;
  keep_past_ = keep_past(offset);
}

std::int64_t EntryIndex::keep_past(std::int64_t kept) const {
  // A rule of no byte limit (the largest) never keeps by bytes.
  return keep_bytes_ > std::numeric_limits<std::int64_t>::max() - kept
             ? std::numeric_limits<std::int64_t>::max()
             : kept + keep_bytes_;
}

void EntryIndex::clear() {
  size_ = 0;
  last_offset_ = -1;
  std::deque<Start>().swap(kept_);
  next_by_count_ = 0;
  keep_past_ = keep_past(0);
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
  next_by_count_ = (size_ + keep_every_ - 1) / keep_every_ * keep_every_;
  if (!kept_.empty()) keep_past_ = keep_past(kept_.back().offset);
}

}  // namespace kestravo
