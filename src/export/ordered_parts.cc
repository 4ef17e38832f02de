// SPDX-License-Identifier: MIT
#include "export/ordered_parts.h"

#include <algorithm>
#include <chrono>
#include <csignal>

#include "system/signal_mask.h"

namespace kestravo {

namespace {

// How long a range waits at most before its thread looks whether the read
// was stopped.
constexpr std::chrono::milliseconds kWait{2};

}  // namespace

void OrderedParts::plan(std::size_t ranges, std::size_t ahead) {
  slots_.clear();
  slots_.resize(ranges);
  ahead_ = std::max<std::size_t>(ahead, 1);
  next_ = 0;
}

bool OrderedParts::ready(std::size_t range) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!written_.wait_for(lock, kWait, [&] { return range < next_ + ahead_; })) return false;
  if (!spare_.empty()) {
    slots_[range].part = std::move(spare_.back());
    spare_.pop_back();
    return true;
  }
  lock.unlock();
  slots_[range].part = make_();
  return true;
}

void OrderedParts::finished(std::size_t range) {
  std::unique_lock<std::mutex> lock(mutex_);
  slots_[range].complete = true;
  if (writing_) return;  // the thread writing sees it
  writing_ = true;
  // A range's thread holds every signal blocked; while it writes, SIGPIPE
  // is let through, so that a reader that went away ends the program as a
  // write from the main thread does (as it ends `cat`), where the blocked
  // signal would only make the write fail.
  const platform::SignalMaskScope pipe_signal(SIG_UNBLOCK, platform::SignalMaskScope::pipe());
  try {
    while (next_ < slots_.size() && slots_[next_].complete) {
      std::unique_ptr<EntryPart> part = std::move(slots_[next_].part);
      lock.unlock();
      if (part) {
        write_(*part);
        part->clear();
      }
      lock.lock();
      if (part) spare_.push_back(std::move(part));
      ++next_;
      written_.notify_all();
    }
  } catch (...) {
    if (!lock.owns_lock()) lock.lock();
    writing_ = false;
    throw;
  }
  writing_ = false;
}

bool OrderedParts::wrote_any() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_ > 0;
}

}  // namespace kestravo
