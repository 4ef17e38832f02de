// SPDX-License-Identifier: MIT
// A run of consecutive entries of one log as an output writes them, made
// apart from the runs before it (in a thread of its own, while they are
// still read) and handed to the writer in order. Until then the entries'
// numbers are not known: a part counts its entries from 0 and the writer
// puts in each number as it writes the part after those before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/selection.h"
#include "log/net_struct.h"
#include "totals/totals_part.h"

namespace kestravo {

class EntryPart {
 public:
  // An entry the selection took: where it stands among the part's entries
  // (from 0) and where its text in text() ends.
  struct Selected {
    int index;
    std::size_t end;
  };

  // `selection` without its entry: a part takes entries as the filters
  // other than E=n say (E=n is the caller's, by what it parses).
  explicit EntryPart(const Selection& selection);
  virtual ~EntryPart() = default;
  EntryPart(const EntryPart&) = delete;
  EntryPart& operator=(const EntryPart&) = delete;

  // The next entry of the run, as parsed: when selected, summed and written.
  void add(const net_struct& entry);
  // Empties the part for the next run, keeping its room.
  void clear();
  // Room for about this much text and this many entries at once, so that a
  // part filled in a thread of its own does not grow step by step (each
  // step a copy, and an allocation that may wait for another thread's).
  void reserve(std::size_t bytes, std::size_t entries) {
    text_.reserve(bytes);
    selected_.reserve(entries);
  }
  // The part is about to be written, after the entries before it, and its
  // first entry is number `first` (counted from 1): an output whose text
  // keeps room for the entries' numbers may put them in now.
  virtual void number_from(int /*first*/) {}
  // The part sums nothing: the caller has the sums of every entry, and the
  // selection takes every entry.
  void leave_totals() { summed_ = false; }
  bool sums_entries() const { return summed_; }

  int entries() const { return entries_; }
  int selected_count() const { return selected_count_; }
  // The entries selected whose output has text of its own (an output that
  // only counts them, as the report's summary, has none).
  const std::vector<Selected>& selected() const { return selected_; }
  const std::string& text() const { return text_; }
  // The sums of the entries selected.
  const TotalsPart& totals() const { return totals_; }

 protected:
  // Appends what the output writes of a selected entry, its number left
  // out, to `out`; `index` is its place in the part.
  virtual void write(int index, const net_struct& entry, std::string& out) = 0;
  // Empties what the output keeps of the part besides its text.
  virtual void clear_written() {}
  // The text, for number_from to put the numbers in.
  std::string& text_to_number() { return text_; }

 private:
  Selection selection_;
  bool every_entry_ = true;  // the selection has no filter: nothing to look at
  bool summed_ = true;
  int entries_ = 0;
  int selected_count_ = 0;
  std::vector<Selected> selected_;
  std::string text_;
  TotalsPart totals_;
};

}  // namespace kestravo
