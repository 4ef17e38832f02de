// SPDX-License-Identifier: MIT
#include "files/page_buffer.h"

#include <unistd.h>

#include <new>

namespace platform {

PageBuffer::PageBuffer(std::size_t size) {
  const long page_size = ::sysconf(_SC_PAGESIZE);
  const std::size_t page = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
  // Rounded up because aligned_alloc wants a multiple of the alignment: with 4096-byte pages, 5000
  // becomes 8192.
  size_ = (size + page - 1) / page * page;
  // Zero bytes still get one page, so a null result below can only mean failure.
  if (size_ == 0) size_ = page;
  bytes_.reset(static_cast<char*>(std::aligned_alloc(page, size_)));
  if (!bytes_) throw std::bad_alloc();
}

}  // namespace platform
