// SPDX-License-Identifier: MIT
#include "system/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool write_all(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The result of poll is not needed: however the wait ends, the next write finds room or
      // reports the error.
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else {
      // A write that returns 0 ends here too; part of the buffer may already be written.
      return false;
    }
  }
  return true;
}

}  // namespace platform
