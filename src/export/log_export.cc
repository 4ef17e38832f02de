// SPDX-License-Identifier: MIT
#include "export/log_export.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "export/entry_count.h"
#include "export/ordered_parts.h"
#include "log/log_pass.h"
#include "system/heap.h"
#include "system/worker_threads.h"

namespace kestravo {

namespace {

// A part read in one thread is written once it holds this much.
constexpr std::size_t kPartBytes = 256 << 10;
constexpr int kPartEntries = 4096;
// A range's part holds about this much output, and a range at least this
// much of the log.
constexpr double kPartOutputBytes = 1 << 20;
constexpr std::int64_t kSmallestRange = 256 << 10;
constexpr std::int64_t kMostRanges = 1 << 16;
// Parts that may wait to be written, for each thread.
constexpr std::size_t kPartsAheadPerThread = 2;

// Writes the parts of a log in order, numbering their entries.
class PartWriter {
 public:
  PartWriter(LogInfo& log, TotalsAccumulator& sums, LogWriter& writer, int first)
      : log_(log), sums_(sums), writer_(writer), first_(first) {}

  void write(EntryPart& part) {
    if (part.sums_entries()) sums_.add_part(part.totals());
    log_.selected += part.selected_count();
    part.number_from(first_);
    writer_.write_part(log_, first_, part);
    first_ += part.entries();
  }

 private:
  LogInfo& log_;
  TotalsAccumulator& sums_;
  LogWriter& writer_;
  int first_;  // the number of the next part's first entry
};

// The entries handed on in order, written in parts of a bounded size.
class PartsInOrder {
 public:
  PartsInOrder(PartWriter& parts, const LogWriter& writer, const Selection& selection)
      : parts_(parts), part_(writer.make_part(selection)) {}

  // The sums of every entry are the caller's.
  void leave_totals() { part_->leave_totals(); }

  void add(const net_struct& entry) {
    part_->add(entry);
    if (part_->text().size() >= kPartBytes || part_->entries() >= kPartEntries) flush();
  }
  void flush() {
    parts_.write(*part_);
    part_->clear();
  }

 private:
  PartWriter& parts_;
  std::unique_ptr<EntryPart> part_;
};

}  // namespace

void export_log(LogInfo& log, const EntryParser& parse, const Selection& selection,
                TotalsAccumulator& sums, LogWriter& writer) {
  writer.begin_log(log);
  // With E=n only that entry is parsed.
  const int first = selection.entry > 0 ? selection.entry - 1 : 0;
  const int last = selection.entry > 0 ? std::min(selection.entry, log.entries) : log.entries;
  PartWriter parts(log, sums, writer, first + 1);
  PartsInOrder in_order(parts, writer, selection);
  for (int index = first; index < last; ++index) in_order.add(parse(index));
  in_order.flush();
}

RangePlan export_ranges(std::int64_t log_size, int sampled_entries, unsigned processors,
                        double output_per_entry) {
  RangePlan plan = plan_ranges(log_size, sampled_entries, processors);
  if (plan.threads < 2) return plan;
  const double entries = static_cast<double>(sampled_entries) * static_cast<double>(log_size) /
                         static_cast<double>(kSampleBytes);
  const auto parts = static_cast<std::int64_t>(entries * output_per_entry / kPartOutputBytes);
  const std::int64_t most = std::min(log_size / kSmallestRange, kMostRanges);
  plan.ranges = std::max(plan.ranges, static_cast<unsigned>(std::min(parts, most)));
  return plan;
}

namespace {

// `afresh`: the record `sums` adds to, when nothing was added to it yet.
LogPass export_log_read(LogState& log, LogInfo& info, const Selection& selection,
                        total_struct* afresh, TotalsAccumulator& sums, LogWriter& writer,
                        const RangedRead& how) {
  if (writer.needs_entry_count())
    info.entries = count_entries(*log.net_log_file, std::min(platform::usable_processors(), 16u));
  writer.begin_log(info);
  PartWriter parts(info, sums, writer, 1);
  // The pass sums every entry; the export sums those selected, unless the
  // pass's sums are the export's.
  auto entry = std::make_unique<net_struct>();
  const bool every_entry = !selection.any();
  const bool summed_by_pass = afresh != nullptr && every_entry;
  std::unique_ptr<total_struct> all;
  if (!summed_by_pass) all = std::make_unique<total_struct>();

  // A range's part holds about kPartOutputBytes: a little more room than
  // that, and it seldom grows.
  const double per_entry = writer.output_per_entry();
  const double part_room = per_entry > 0 ? kPartOutputBytes * 1.25 : 0;
  OrderedParts ordered(
      [&writer, &selection, summed_by_pass, part_room, per_entry] {
        std::unique_ptr<EntryPart> part = writer.make_part(selection);
        if (summed_by_pass) part->leave_totals();
        if (part_room > 0)
          part->reserve(static_cast<std::size_t>(part_room),
                        static_cast<std::size_t>(part_room / per_entry));
        return part;
      },
      [&parts](EntryPart& part) { parts.write(part); });
  RangedRead ranged = how;
  ranged.policy = [&how, &ordered, &writer](std::int64_t size, int sampled) {
    const RangePlan plan =
        how.policy ? how.policy(size, sampled)
                   : export_ranges(size, sampled, platform::usable_processors(),
                                   writer.output_per_entry());
    ordered.plan(plan.ranges, std::size_t{plan.threads} * kPartsAheadPerThread);
    return plan;
  };
  ranged.range_ready = [&ordered](std::size_t range) { return ordered.ready(range); };
  ranged.range_entry = [&ordered](std::size_t range, const net_struct& e) { ordered.add(range, e); };
  ranged.range_read = [&ordered](std::size_t range) { ordered.finished(range); };
  std::optional<LogPass> pass = index_and_total_in_ranges(
      log, *entry, summed_by_pass ? *afresh : *all, {}, {}, ranged);
  if (!pass) {
    // A shortage in the ranges falls back to one thread only while nothing is written.
    if (ordered.wrote_any()) throw std::bad_alloc();
    // What the ranges summed is started again.
    if (summed_by_pass) TotalsAccumulator restart(*afresh);
    // With nothing selected every entry is summed straight into the export's
    // sums, else the parts sum those selected: the entries the export leaves
    // out are summed by no one, as nothing reads their sums.
    PartsInOrder in_order(parts, writer, selection);
    if (every_entry) in_order.leave_totals();
    pass = index_and_parse(log, *entry, {}, [&](const net_struct& e) {
      if (every_entry) sums.add(e);
      in_order.add(e);
    });
    in_order.flush();
    // What the read let go is given back, as after start-up's read.
    platform::give_back_free_memory();
  }
  info.entries = log.num_recs + 1;
  return *pass;
}

}  // namespace

LogPass export_fresh_log(LogState& log, LogInfo& info, const Selection& selection,
                         TotalsAccumulator& sums, LogWriter& writer, const RangedRead& how) {
  return export_log_read(log, info, selection, nullptr, sums, writer, how);
}

LogPass export_first_log(LogState& log, LogInfo& info, const Selection& selection,
                         total_struct& totals, TotalsAccumulator& sums, LogWriter& writer,
                         const RangedRead& how) {
  return export_log_read(log, info, selection, &totals, sums, writer, how);
}

}  // namespace kestravo
