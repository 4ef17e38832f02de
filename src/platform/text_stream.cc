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

}  // namespace

TextStream::TextStream(int fd, std::string bytes) : fd_(fd) {
  if (fd_ < 0) {
    buf_.assign(bytes.begin(), bytes.end());
    len_ = buf_.size();
    search_from_pos();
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

bool TextStream::fill() {
  if (fd_ < 0 || failed_) return false;
  buf_offset_ += static_cast<std::int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  search_from_pos();
  for (;;) {
    ssize_t got = ::read(fd_, buf_.data(), buf_.size());
    if (got > 0) {
      len_ = static_cast<std::size_t>(got);
      search_from_pos();
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    return false;
  }
}

std::size_t TextStream::search(char c) const {
  if (pos_ >= len_) return len_;
  const char* hit = static_cast<const char*>(std::memchr(buf_.data() + pos_, c, len_ - pos_));
  return hit ? static_cast<std::size_t>(hit - buf_.data()) : len_;
}

std::size_t TextStream::next_of(char c, std::size_t& cache) {
  if (cache < pos_) cache = search(c);
  return cache;
}

void TextStream::search_from_pos() {
  next_newline_ = search('\n');
  next_cr_ = search('\r');
  next_ctrl_z_ = search(kCtrlZ);
}

std::size_t TextStream::read_line(char* buf, std::size_t max_chars) {
  std::size_t count = 0;
  while (count < max_chars) {
    if (pos_ == len_ && !fill()) {
      eof_ = true;
      break;
    }
    std::size_t ctrl_z = next_of(kCtrlZ, next_ctrl_z_);
    if (pos_ == ctrl_z) {
      // The file ends here; the Ctrl-Z stays unread, so every later read
      // meets it again.
      eof_ = true;
      break;
    }
    std::size_t cr = next_of('\r', next_cr_);
    if (pos_ == cr) {
      ++pos_;
      continue;
    }
    std::size_t newline = next_of('\n', next_newline_);
    std::size_t end = std::min({len_, pos_ + (max_chars - count), ctrl_z, cr, newline + 1});
    std::memcpy(buf + count, buf_.data() + pos_, end - pos_);
    count += end - pos_;
    pos_ = end;
    if (end == newline + 1) break;
    // A CR LF line end within the block and the read: the newline at once.
    if (end == cr && cr + 1 == newline && newline < len_ && count < max_chars) {
      buf[count++] = '\n';
      pos_ = newline + 1;
      break;
    }
  }
  if (count > 0 || max_chars == 0) buf[count] = '\0';
  return count;
}

bool TextStream::seek(std::int64_t offset) {
  if (offset < 0) return false;
  eof_ = false;
  if (offset >= buf_offset_ && offset <= buf_offset_ + static_cast<std::int64_t>(len_)) {
    pos_ = static_cast<std::size_t>(offset - buf_offset_);
    search_from_pos();
    return true;
  }
  if (fd_ < 0) {
    // Past the end of a memory stream: nothing more to read there.
    pos_ = len_;
    search_from_pos();
    return true;
  }
  if (::lseek(fd_, offset, SEEK_SET) < 0) return false;
  buf_offset_ = offset;
  pos_ = 0;
  len_ = 0;
  search_from_pos();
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
