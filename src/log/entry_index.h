// SPDX-License-Identifier: MIT
// Where the entries of a log start, in memory that grows by a fraction of a
// byte an entry: the start of every kKeepEvery-th entry is kept, and that of
// any entry more than kKeepBytes past the last one kept; the others are
// found by reading on from the nearest start kept (log_index.h:
// seek_entry), which passes over fewer than kKeepEvery entries and at most
// kKeepBytes. The starts of the run read on through last are held, so that
// entries read in order are found at once. (A read that parses entries as it
// finds them holds their starts itself until each is parsed.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kestravo {

class EntryIndex {
 public:
  static constexpr std::int64_t kKeepEvery = 64;
  static constexpr std::int64_t kKeepBytes = 256 << 10;

  // Entry `entry` (0-based) starts at byte `offset`.
  struct Start {
    std::int64_t entry = 0;
    std::int64_t offset = 0;
  };

  EntryIndex() = default;
  // The rule of what is kept, for tests: every `keep_every`-th entry, and
  // any entry more than `keep_bytes` past the last one kept.
  EntryIndex(std::int64_t keep_every, std::int64_t keep_bytes)
      : keep_every_(keep_every), keep_bytes_(keep_bytes) {}

  // Notes where the next entry starts: at least 0 and past the last start.
  // Inline: every entry of a log is noted.
  void push_back(std::int64_t offset) {
    if (size_ == next_by_count_ || offset > keep_past_) keep(offset);
    last_offset_ = offset;
    ++size_;
  }
  // Entries noted.
  std::size_t size() const { return static_cast<std::size_t>(size_); }
  bool empty() const { return size_ == 0; }
  // Where the last entry noted starts; -1 when none.
  std::int64_t last_offset() const { return last_offset_; }
  // Forgets every entry and gives back the memory.
  void clear();

  // The nearest start known at or before entry `entry` (below size()): its
  // own when it is kept, the last one or in the run read last;
  // else the start kept before it, or the one found, whichever is nearer.
  Start nearest(std::int64_t entry) const;
  // The first start kept after entry `entry`; {size(), -1} when there is
  // none. The entries between are those a read on from `entry` finds.
  Start next_kept(std::int64_t entry) const;
  // The starts of the entries from `first` on, found by reading on; held
  // until another run is found.
  void found_run(std::int64_t first, std::vector<std::int64_t> starts);
  // The start of an entry found otherwise (as a growing log's watch finds
  // the first entry it parses again), held until another is: the entries
  // after it are found from there when no start kept is nearer.
  void found(Start start) { found_ = start; }
  // Appends the entries of `more`, which all start past the last one here.
  void append(const EntryIndex& more);

  // The starts kept, for tests.
  const std::deque<Start>& kept() const { return kept_; }

 private:
  // The first start kept after entry `entry`, or the end.
  std::deque<Start>::const_iterator after_kept(std::int64_t entry) const;
  // Keeps the start of entry size_.
  void keep(std::int64_t offset);
  // The offset past which an entry is kept, kKeepBytes past `kept`.
  std::int64_t keep_past(std::int64_t kept) const;

  std::int64_t keep_every_ = kKeepEvery;
  std::int64_t keep_bytes_ = kKeepBytes;
  std::int64_t size_ = 0;
  std::int64_t last_offset_ = -1;
  std::deque<Start> kept_;  // in order; entry 0 always among them
  // The next entry kept by count (a multiple of keep_every_), and the
  // offset past which one is kept by bytes (keep_bytes_ past the last one
  // kept).
  std::int64_t next_by_count_ = 0;
  std::int64_t keep_past_ = keep_past(0);
  // The run read on through last: the starts of entries run_first_ onwards.
  std::int64_t run_first_ = 0;
  std::vector<std::int64_t> run_;
  Start found_{-1, 0};  // entry -1: none
};

}  // namespace kestravo
