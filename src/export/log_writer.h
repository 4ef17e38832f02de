// SPDX-License-Identifier: MIT
// What the outputs for scripts and mail are told, in the order one pass
// over the logs meets it: the selection, each log as it is opened, the runs
// of its entries (parts, each made apart and written in order), and at the
// end the logs with how many entries each gave and the totals of the
// entries selected.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "export/entry_part.h"
#include "export/selection.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

struct LogInfo {
  int number;        // 0 to 2
  std::string file;  // NETDATn.LOG
  std::string path;  // as it was opened
  int entries;       // entries indexed; -1 while not yet known
  int selected = 0;  // entries written, known at the end
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void begin(const Selection& selection) = 0;
  // Whether begin_log needs the log's entries counted (else they may be
  // -1 there, and are known at the end).
  virtual bool needs_entry_count() const { return false; }
  virtual void begin_log(const LogInfo& log) = 0;
  // About how many bytes the writer writes for an entry: the size of what
  // its parts hold.
  virtual double output_per_entry() const = 0;
  // An empty part for entries of the log begun last, taking the entries the
  // selection takes; made and filled in any thread.
  virtual std::unique_ptr<EntryPart> make_part(const Selection& selection) const = 0;
  // Writes a part of `log`, the entries after those written before; its
  // first entry is number `first` (counted from 1).
  virtual void write_part(const LogInfo& log, int first, const EntryPart& part) = 0;
  virtual void end(std::span<const LogInfo> logs, const total_struct& totals) = 0;

  // Writes entry `number` of the log begun last as a part of its own when
  // the selection takes it; returns whether it did.
  bool write_entry(const LogInfo& log, const Selection& selection, int number,
                   const net_struct& entry) {
    const std::unique_ptr<EntryPart> part = make_part(selection);
    part->add(entry);
    part->number_from(number);
    write_part(log, number, *part);
    return part->selected_count() > 0;
  }
};

}  // namespace kestravo
