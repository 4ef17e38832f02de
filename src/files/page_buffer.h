// SPDX-License-Identifier: MIT
// A byte buffer that starts on a page boundary and spans whole pages, so that
// the kernel can copy file blocks into it page by page.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace platform {

class PageBuffer {
 public:
  PageBuffer() = default;
  // At least `size` bytes, rounded up to whole pages; std::bad_alloc when
  // the heap can't supply them.
  explicit PageBuffer(std::size_t size);

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> bytes_;
  std::size_t size_ = 0;
};

}  // namespace platform
