// SPDX-License-Identifier: MIT
#include "system/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

int output_error = 0;  // errno of the first failed write, or -1 when it had none
bool output_failed = false;

}  // namespace

void claim_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so this one is the lowest free.
    const int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

void note_standard_output_failure(int error_number) {
  if (output_failed) return;
  output_failed = true;
  output_error = error_number != 0 ? error_number : -1;
}

bool standard_output_failed() { return output_failed; }

int finish_standard_output(int status) {
  errno = 0;
  // All output goes through stdio or write(2): iostreams are never set up.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    note_standard_output_failure(errno);
  if (!output_failed) return status;
  if (output_error > 0)
    std::fprintf(stderr, "kestravo: cannot write to standard output: %s\n",
                 std::strerror(output_error));
  else
    std::fprintf(stderr, "kestravo: cannot write to standard output\n");
  return status == 0 ? 1 : status;
}

}  // namespace platform
