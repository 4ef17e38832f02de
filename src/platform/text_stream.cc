#include "platform/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

// Copies n bytes from src to dst leaving out carriage returns; returns the
// count of bytes written.
std::size_t copy_without_cr(char* dst, const char* src, std::size_t n) {
  std::size_t written = 0;
  while (n > 0) {
    const char* cr = static_cast<const char*>(std::memchr(src, '\r', n));
    std::size_t run = cr ? static_cast<std::size_t>(cr - src) : n;
    std::memcpy(dst + written, src, run);
    written += run;
    if (!cr) break;
    src += run + 1;
    n -= run + 1;
  }
  return written;
}
}  // namespace

TextStream::TextStream(int fd, std::string bytes) : fd_(fd) {
  if (fd_ < 0) {
    buf_.assign(bytes.begin(), bytes.end());
    len_ = buf_.size();
    find_limit();
  } else {
    buf_.resize(kBlockSize);
  }
}

TextStream::~TextStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TextStream> TextStream::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextStream>(new TextStream(fd, {}));
}

std::unique_ptr<TextStream> TextStream::from_bytes(std::string bytes) {
  return std::unique_ptr<TextStream>(new TextStream(-1, std::move(bytes)));
}

void TextStream::find_limit() {
  const void* ctrl_z = std::memchr(buf_.data(), kCtrlZ, len_);
  limit_ = ctrl_z ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buf_.data()) : len_;
}

bool TextStream::fill() {
  if (fd_ < 0 || failed_) return false;
  buf_offset_ += static_cast<std::int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  limit_ = 0;
  for (;;) {
    ssize_t got = ::read(fd_, buf_.data(), buf_.size());
    if (got > 0) {
      len_ = static_cast<std::size_t>(got);
      find_limit();
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    return false;
  }
}

std::size_t TextStream::read_line(char* buf, std::size_t max_chars) {
  std::size_t count = 0;
  while (count < max_chars) {
    if (pos_ == limit_) {
      // A Ctrl-Z ends the file: it stays unread, so every later read meets
      // it again.
      if (limit_ < len_ || !fill()) {
        eof_ = true;
        break;
      }
      continue;
    }
    const char* p = buf_.data() + pos_;
    std::size_t span = std::min(limit_ - pos_, max_chars - count);
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', span));
    if (newline) span = static_cast<std::size_t>(newline - p) + 1;
    count += copy_without_cr(buf + count, p, span);
    pos_ += span;
    if (newline) break;
  }
  if (count > 0 || max_chars == 0) buf[count] = '\0';
  return count;
}

bool TextStream::seek(std::int64_t offset) {
  if (offset < 0) return false;
  eof_ = false;
  if (offset >= buf_offset_ && offset <= buf_offset_ + static_cast<std::int64_t>(len_)) {
    pos_ = static_cast<std::size_t>(offset - buf_offset_);
    // Past a Ctrl-Z of this block: the file has ended there.
    if (pos_ > limit_) pos_ = limit_;
    return true;
  }
  if (fd_ < 0) {
    // Past the end of a memory stream: nothing more to read there.
    pos_ = limit_;
    return true;
  }
  if (::lseek(fd_, offset, SEEK_SET) < 0) return false;
  buf_offset_ = offset;
  pos_ = 0;
  len_ = 0;
  limit_ = 0;
  return true;
}

long read_binary_prefix(const std::string& path, void* out, std::size_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t total = 0;
  auto* dst = static_cast<char*>(out);
  while (total < size) {
    ssize_t got = ::read(fd, dst + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(total);
}

}  // namespace platform
