// SPDX-License-Identifier: MIT
#include "export/chunked_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"

namespace {

using kestravo::ChunkedOutput;
using testing_support::written;

// Writes pieces through a ChunkedOutput into a memory stream and compares what arrives with what
// was put in. The sizes are built from kChunk, so they keep meeting the chunk boundaries if that
// constant changes.
constexpr std::size_t kChunk = ChunkedOutput::kChunk;

// Pieces written one after another come out whole and in order, whichever
// chunk boundary they meet or span.
TEST(ChunkedOutput, PiecesComeOutWholeAndInOrder) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},
      {1},
      {kChunk},
      {kChunk - 1, 1, 1},
      {kChunk - 1, 2},
      {10, kChunk + 1, 10},
      {3 * kChunk, 5},
      {7, 3 * kChunk},
  };
  for (const auto& sizes : cases) {
    std::string expected;
    const std::string out = written([&](std::FILE* file) {
      ChunkedOutput chunks(file);
      char next = 'a';
      for (std::size_t size : sizes) {
        const std::string piece(size, next);
        expected += piece;
        // Single bytes take the one-character overload, so both forms of put share one buffer
        // within a case.
        if (size == 1)
          chunks.put(next);
        else
          chunks.put(piece.data(), piece.size());
        // Neighbouring pieces differ in letter, so a swapped pair shows even where the total
        // length is right.
        next = next == 'z' ? 'a' : static_cast<char>(next + 1);
      }
      chunks.flush();
    });
    EXPECT_EQ(out, expected) << sizes.size() << " pieces";
  }
}

TEST(ChunkedOutput, NothingGoesOutBeforeAChunkIsFullOrFlushed) {
  std::string before_flush;
  const std::string out = written([&](std::FILE* file) {
    ChunkedOutput chunks(file);
    chunks.put("abc", 3);
    // Empties the stream's own buffer, leaving ChunkedOutput as the one place that can still hold
    // the three bytes.
    std::fflush(file);
    before_flush = std::to_string(std::ftell(file));
    chunks.flush();
  });
  EXPECT_EQ(before_flush, "0");
  EXPECT_EQ(out, "abc");
}

}  // namespace
