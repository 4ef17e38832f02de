#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program on the slave side of a new pseudo-terminal of 80 x 25, for
the benchmarks that time it as an operator sees it.

The program runs in a process group of its own that is the terminal's
foreground group, under a parent that only waits for it, as under a shell
but with nothing that touches the terminal.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

COLS, ROWS = 80, 25


class PtyProgram:
    """The program on the slave side of a new pseudo-terminal."""

    def __init__(self, program, cwd, args=(), quiet=0.3, cpus=None):
        """cpus: the processors the program may run on (default: all this
        process may use)."""
        self.quiet = quiet
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        pid_read, pid_write = os.pipe()
        self.leader = os.fork()
        if self.leader == 0:
            self._session_leader(slave, pid_write, program, cwd, list(args), env, cpus)
        os.close(slave)
        os.close(pid_write)
        with os.fdopen(pid_read) as f:
            self.pid = int(f.read())
        os.set_blocking(self.master, False)

    def _session_leader(self, slave, pid_write, program, cwd, args, env, cpus):
        try:
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            child = os.fork()
            if child == 0:
                os.setpgid(0, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                os.tcsetpgrp(slave, os.getpgrp())
                signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.close(slave)
                os.chdir(cwd)
                if cpus:
                    os.sched_setaffinity(0, cpus)
                os.execve(program, [program] + args, env)
            os.setpgid(child, child)
            os.write(pid_write, str(child).encode())
            os.close(pid_write)
            _, status = os.waitpid(child, 0)
            os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
        except BaseException:
            os._exit(127)

    def read_until_quiet(self, timeout=120.0, until=None):
        """Everything the program writes until it has been silent for the
        quiet period (it then waits for a key), and, when `until` is given,
        until those bytes have appeared too. The monotonic time of the last
        byte is kept in last_output_at."""
        data = bytearray()
        deadline = time.monotonic() + timeout
        last = None
        self.last_output_at = None
        while time.monotonic() < deadline:
            waiting = last is None or (until is not None and until not in data)
            wait = deadline - time.monotonic() if waiting else self.quiet
            ready, _, _ = select.select([self.master], [], [], max(wait, 0))
            if not ready:
                if not waiting:
                    break
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the program has gone and the terminal with it
                break
            if not chunk:
                break
            data += chunk
            last = self.last_output_at = time.monotonic()
        return bytes(data)

    def cpu_seconds(self):
        """User and system time of the program's process, all its threads."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def read_until_idle(self, timeout=600.0):
        """Everything the program writes until it has been silent for the
        quiet period and took no processor time meanwhile: a long read of a
        log whose screen stays the same sends nothing for a while, but its
        threads still run. A key that changes nothing on the screen is
        followed by the quiet period alone."""
        data = bytearray()
        deadline = time.monotonic() + timeout
        before = self.cpu_seconds()
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], self.quiet)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # the program has gone and the terminal with it
                    break
                if not chunk:
                    break
                data += chunk
                self.last_output_at = time.monotonic()
                continue
            now = self.cpu_seconds()
            if now == before:
                break
            before = now
        return bytes(data)

    def key(self, key):
        os.write(self.master, key)
        return self.read_until_quiet()

    def full_repaint(self):
        """Suspends and continues the program; returns the bytes of the
        repaint that follows the continue."""
        os.kill(self.pid, signal.SIGTSTP)
        self.read_until_quiet()  # the program leaving the terminal
        for _ in range(100):
            if self._state() == "T":
                break
            time.sleep(0.01)
        else:
            raise RuntimeError("the program did not stop on SIGTSTP")
        os.kill(self.pid, signal.SIGCONT)
        return self.read_until_quiet()

    def _state(self):
        with open(f"/proc/{self.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def quit(self):
        try:
            os.write(self.master, b"Q")
            self.read_until_quiet(timeout=10)
        finally:
            _, status = os.waitpid(self.leader, 0)
            os.close(self.master)
        return os.waitstatus_to_exitcode(status)
