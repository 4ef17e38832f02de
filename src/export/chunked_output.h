// SPDX-License-Identifier: MIT
// The bytes of a document, handed on to a file in chunks of 64 KiB. It is
// an output of the JSON library's serializer, which writes straight into
// it, and takes the layout between the values the same way, so a document
// of any size goes out in few, large writes and with one buffer.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kestravo {

class ChunkedOutput final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  explicit ChunkedOutput(std::FILE* out) : out_(out), data_(std::make_unique<char[]>(kChunk)) {}

  void put(char c) {
    if (size_ == kChunk) flush();
    data_[size_++] = c;
  }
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
  // Hands on what the chunk holds.
  void flush() {
    std::fwrite(data_.get(), 1, size_, out_);
    size_ = 0;
  }

  void write_character(char c) override { put(c); }
  void write_characters(const char* bytes, std::size_t count) override { put(bytes, count); }

 private:
  std::FILE* out_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace kestravo
