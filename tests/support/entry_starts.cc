// SPDX-License-Identifier: MIT
#include "support/entry_starts.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Collects the offsets of entry starts by plain reads, then checks an index against that list.
// every_entry_start keeps an offset when the piece read from it begins with '='.
// expect_index_holds compares the counts first, then seeks every entry backwards, forwards and by
// strides, so its expected list must come from the same file as the log.
std::vector<std::int64_t> every_entry_start(platform::TextStream& stream) {
  std::vector<std::int64_t> starts;
  stream.seek(0);
  do {
    // Taken before the read, because skip_line moves the stream past the piece.
    const std::int64_t start = stream.tell();
    if (stream.skip_line(kestravo::kEntryPieceChars) == '=') starts.push_back(start);
  } while (!stream.eof() && !stream.failed());
  return starts;
}

void expect_index_holds(kestravo::LogState& log, const std::vector<std::int64_t>& want) {
  const auto count = static_cast<int>(want.size());
  // num_recs is the number of the last entry, not a count: -1 when there are no entries.
  ASSERT_EQ(log.num_recs + 1, count);
  ASSERT_EQ(log.file_pos.size(), want.size());
  // With 100 entries the third order begins 99, 37, 74, 11, 51.
  std::vector<int> orders[3];
  for (int i = count - 1; i >= 0; --i) orders[0].push_back(i);
  for (int i = 0; i < count; ++i) orders[1].push_back(i);
  // Strides that land ahead of and behind the start found last.
  for (int i = 0, step = 0; count > 0 && step < 2 * count; ++step, i = (i + 37) % count)
    orders[2].push_back(i % 3 == 0 ? count - 1 - i : i);
  const char* names[] = {"last to first", "first to last", "by strides"};
  for (int o = 0; o < 3; ++o) {
    for (int i : orders[o]) {
      const std::int64_t got = kestravo::seek_entry(log, i);
      ASSERT_EQ(got, want[static_cast<std::size_t>(i)]) << "entry " << i << ", " << names[o];
      ASSERT_EQ(log.net_log_file->tell(), got) << "entry " << i << ", " << names[o];
    }
  }
}

}  // namespace testing_support
