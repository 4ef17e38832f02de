#!/usr/bin/env python3
"""Bytes sent to the terminal per key, in a pseudo-terminal of 80 x 25.

Runs the program on a scratch copy of the demo host with
TERM=xterm-256color and, for each step below, counts the bytes the program
writes from the key until it waits again. Each count is compared with a full
repaint of the screen that results, measured in the same run: the program is
suspended (SIGTSTP, as Ctrl-Z sends) and continued (SIGCONT), and on resuming
it draws its whole screen onto the terminal it has cleared. The bytes from
SIGCONT until it waits again are that full repaint. The step "]" is also
compared with a fresh start on the entry it shows (E=2), which is the same
screen drawn from nothing, start-up sequences included.

    python3 bench/pty_bytes.py [--binary build/kestravo] [--quiet-ms 300]

The program runs in a process group of its own that is the terminal's
foreground group, under a parent that only waits for it, as under a shell
but with nothing that touches the terminal.
"""

import argparse
import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

import common

COLS, ROWS = 80, 25

# From the first screen (entry 1 of NETDAT0.LOG, which has ten nodes and
# files): (what is measured or None for a key that only sets up the next
# step, key, target as a fraction of the full repaint or None).
STEPS = [
    ("] next entry", b"]", 0.50),
    (None, b"[", None),
    ("M next node page", b"M", 0.20),
    ("? help screen", b"?", None),
    ("a key back from help", b" ", 1.0),
    ("F files screen", b"F", None),
    ("a key back from files", b" ", 1.0),
    (None, b"M", None),
    ("] from the 2nd node page", b"]", None),
]


class PtyProgram:
    """The program on the slave side of a new pseudo-terminal."""

    def __init__(self, program, cwd, args=(), quiet=0.3):
        self.quiet = quiet
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        pid_read, pid_write = os.pipe()
        self.leader = os.fork()
        if self.leader == 0:
            self._session_leader(slave, pid_write, program, cwd, list(args), env)
        os.close(slave)
        os.close(pid_write)
        with os.fdopen(pid_read) as f:
            self.pid = int(f.read())
        os.set_blocking(self.master, False)

    def _session_leader(self, slave, pid_write, program, cwd, args, env):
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


def ratio(part, whole):
    return f"{100.0 * part / whole:5.1f} %" if whole else "   - "


def main(argv):
    parser = argparse.ArgumentParser(description="bytes sent to the terminal per key")
    parser.add_argument("--binary")
    parser.add_argument("--quiet-ms", type=int, default=300,
                        help="silence that ends the output of one key (default 300)")
    args = parser.parse_args(argv)
    program = common.binary(args.binary)
    quiet = args.quiet_ms / 1000.0

    with common.scratch_dir() as work:
        host = common.copy_demo_host(work)
        common.prime_settings(program, host)

        rows = []
        run = PtyProgram(program, host, quiet=quiet)
        first = run.read_until_quiet()
        rows.append(("first screen (start-up)", len(first), len(run.full_repaint()), None))
        for name, key, target in STEPS:
            sent = run.key(key)
            if name:
                rows.append((name, len(sent), len(run.full_repaint()), target))
        status = run.quit()
        if status != 0:
            sys.exit(f"the program ended with status {status}")

        fresh = PtyProgram(program, host, args=["E=2"], quiet=quiet)
        fresh_entry2 = len(fresh.read_until_quiet())
        fresh.quit()

    print(f"Bytes sent to the terminal per key: demo host, {COLS} x {ROWS}, TERM=xterm-256color")
    print(f"{'step':28} {'bytes':>7} {'full repaint':>13} {'share':>8}  target")
    missed = 0
    for name, sent, repaint, target in rows:
        verdict = ""
        if target is not None:
            ok = sent <= target * repaint
            missed += not ok
            verdict = f"<= {target * 100:.0f} %  {'met' if ok else 'MISSED'}"
        print(f"{name:28} {sent:7d} {repaint:13d} {ratio(sent, repaint):>8}  {verdict}")
    next_entry = next(sent for name, sent, _, _ in rows if name == "] next entry")
    print(f"{'] against a fresh start E=2':28} {next_entry:7d} {fresh_entry2:13d} "
          f"{ratio(next_entry, fresh_entry2):>8}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
