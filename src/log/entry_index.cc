// SPDX-License-Identifier: MIT
#include "log/entry_index.h"

#include <algorithm>
#include <utility>

namespace kestravo {

namespace {
// The starts held lately are moved down once this many have been let go
// and they are at least half of what is held.
constexpr std::size_t kMoveDownAfter = 4096;
}  // namespace

void EntryIndex::push_back(std::int64_t offset) {
  if (size_ % keep_every_ == 0 || offset - kept_.back().offset > keep_bytes_)
    kept_.push_back({size_, offset});
  recent_.push_back(offset);
  last_offset_ = offset;
  ++size_;
}

void EntryIndex::clear() {
  size_ = 0;
  last_offset_ = -1;
  std::deque<Start>().swap(kept_);
  std::vector<std::int64_t>().swap(recent_);
  recent_head_ = 0;
  run_first_ = 0;
  std::vector<std::int64_t>().swap(run_);
  found_ = {-1, 0};
}

EntryIndex::Start EntryIndex::nearest(std::int64_t entry) const {
  // The last entry is the one a growing log's watch reads again and again.
  if (entry == size_ - 1 && size_ > 0) return {entry, last_offset_};
  const auto held = static_cast<std::int64_t>(recent_.size() - recent_head_);
  const std::int64_t first_held = size_ - held;
  if (held > 0 && entry >= first_held && entry < size_)
    return {entry, recent_[recent_head_ + static_cast<std::size_t>(entry - first_held)]};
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

void EntryIndex::let_go_before(std::int64_t entry) {
  const auto held = static_cast<std::int64_t>(recent_.size() - recent_head_);
  const std::int64_t first_held = size_ - held;
  if (entry <= first_held) return;
  recent_head_ += static_cast<std::size_t>(std::min(entry, size_) - first_held);
  if (recent_head_ == recent_.size()) {
    recent_.clear();
    recent_head_ = 0;
  } else if (recent_head_ >= kMoveDownAfter && recent_head_ * 2 >= recent_.size()) {
    recent_.erase(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(recent_head_));
    recent_head_ = 0;
  }
}

void EntryIndex::append(const EntryIndex& more) {
  let_go_before(size_);
  for (const Start& s : more.kept_) kept_.push_back({size_ + s.entry, s.offset});
  size_ += more.size_;
  if (!more.empty()) last_offset_ = more.last_offset_;
}

}  // namespace kestravo
