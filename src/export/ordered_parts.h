// SPDX-License-Identifier: MIT
// The parts of an export made by the ranges of a read at once (one part a
// range), written in the order of the log as soon as each is complete and
// all before it are written: by the thread that completes the part that was
// due, so no thread waits for another to write. A range is read only when
// fewer than `ahead` ranges before it wait to be written, so the parts held
// stay few however long the log.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "export/entry_part.h"
#include "log/net_struct.h"

namespace kestravo {

class OrderedParts {
 public:
  using MakePart = std::function<std::unique_ptr<EntryPart>()>;
  // Writes a complete part after those before it; called by one thread at a time.
  using WritePart = std::function<void(EntryPart& part)>;

  OrderedParts(MakePart make, WritePart write) : make_(std::move(make)), write_(std::move(write)) {}

  // Before the ranges are read: how many there are at most, and how many
  // may wait to be written.
  void plan(std::size_t ranges, std::size_t ahead);

  // In a range's thread, before it is read: true when it may be read,
  // after waiting a little for the ranges before it to be written.
  bool ready(std::size_t range);
  // In the range's thread: its next entry.
  void add(std::size_t range, const net_struct& entry) { slots_[range].part->add(entry); }
  // In the range's thread: its part is complete; writes every part now due.
  void finished(std::size_t range);

  // Whether any part was written.
  bool wrote_any() const;

 private:
  struct Slot {
    std::unique_ptr<EntryPart> part;  // made when the range may be read
    bool complete = false;
  };

  MakePart make_;
  WritePart write_;
  std::vector<Slot> slots_;
  std::size_t ahead_ = 1;
  mutable std::mutex mutex_;
  std::condition_variable written_;
  std::vector<std::unique_ptr<EntryPart>> spare_;  // written, emptied for another range
  std::size_t next_ = 0;  // the first range not yet written
  bool writing_ = false;  // a thread is writing the parts due
};

}  // namespace kestravo
