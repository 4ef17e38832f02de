// SPDX-License-Identifier: MIT
// The bytes of a document, handed on to a file in chunks of 64 KiB: the
// pieces written one after another (an entry's object, the layout between
// them) go out in few, large writes and with one buffer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace kestravo {

class ChunkedOutput {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  explicit ChunkedOutput(std::FILE* out) : out_(out), data_(std::make_unique<char[]>(kChunk)) {}

  void put(char c) {
    if (size_ == kChunk) flush();
    data_[size_++] = c;
  }
  void put(std::string_view bytes) { put(bytes.data(), bytes.size()); }
  void put(const char* bytes, std::size_t count) {
    if (count > kChunk - size_) {
      flush();
      if (count > kChunk) {
        std::fwrite(bytes, 1, count, out_);
        return;
      }
    }
    std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
  }
  std::FILE* file() const { return out_; }
  // Hands on what the chunk holds.
  void flush() {
    std::fwrite(data_.get(), 1, size_, out_);
    size_ = 0;
  }

 private:
  std::FILE* out_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace kestravo
