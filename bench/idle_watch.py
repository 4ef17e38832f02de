#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What following a growing log costs, in a pseudo-terminal of 80 x 25:

- idle: the program at the totals view's prompt for --idle-seconds (60 by
  default) with nothing appended: its CPU time and how often it woke (its
  context switches, from /proc);
- delay: an entry appended while the totals view waits, to the first byte
  of the screen that shows it (several appends, at times that fall anywhere
  in the once-a-second look);
- big log: the same append to a log of --big-megabytes (1024 by default,
  made once by tools/make_worst_case_log.py --short and kept under
  build/bench/): its delay and the CPU time the program spent on it;
- big log whose last entry grows: the read made while the host writes the
  log's last entry, then the rest of it appended: its delay and CPU time
  (no target);
- the same three for `--json-lines --follow` (its output a pipe read
  here): idle CPU and wake-ups, and the delay from an append to the line
  that holds it. An entry is written once the next one's header follows
  it, or after the log stood still for 2 s after a line end: each append
  here completes the entry appended before it, whose line is timed; the
  last one, alone, is timed to its line after the 2 s.

Targets: idle CPU below 1% of one processor and at most 2 wake-ups a second;
each delay below 1 s. Exit status 1 when one is missed.

Usage: idle_watch.py [--binary PATH] [--idle-seconds N] [--big-megabytes M]
                     [--big-log FILE] [--no-big]
"""

import argparse
import os
import random
import select
import statistics
import sys
import time

import common
from pty_program import PtyProgram

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time of the process's main thread to the nanosecond where the
    scheduler says (schedstat), else in clock ticks."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def process_cpu_seconds(pid):
    """The CPU time of the whole process, threads that have ended included,
    in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def context_switches(pid):
    total = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def entry(node, sent):
    return (f"=11/06/96 01:00:00 T {node:<6}S:  {sent:3d}k R:    2k  14400 bps          HarborNet\r\n"
            "-Connected at 14400 'CONNECT 14400'\r\n\r\n"
            f"!Total: 3 msgs, 5k\r\n! @{node}: 3 msgs, 5k\r\n\r\n").encode()


def first_output_after(program, start, timeout=10.0):
    """Seconds from `start` until the program next writes to the terminal
    (it writes only the cells that changed, so any byte is the new screen),
    then reads until it is quiet again; None when nothing came."""
    ready, _, _ = select.select([program.master], [], [], timeout)
    if not ready:
        return None
    arrived = time.monotonic() - start
    program.read_until_quiet()
    return arrived


def append(path, data):
    with open(path, "ab") as f:
        f.write(data)


def appends_shown(program, log, count, label):
    """Appends `count` entries, each at a random point of the second, and
    returns the delays until each was shown, with the CPU time it cost."""
    delays = []
    for i in range(count):
        time.sleep(random.uniform(0.2, 1.2))
        cpu_before = cpu_seconds(program.pid)
        start = time.monotonic()
        append(log, entry(500 + i, 1 + i % 9))
        delay = first_output_after(program, start)
        if delay is None:
            sys.exit(f"{label}: append {i} was never shown")
        delays.append((delay, cpu_seconds(program.pid) - cpu_before))
    return delays


def at_totals_view(program):
    program.read_until_quiet(timeout=600, until=b"Command (")
    program.key(b"T")


def report_delays(label, delays, to="screen", after=""):
    shown = [d for d, _ in delays]
    cpu = [c for _, c in delays]
    print(f"{label}: append to {to}: median {statistics.median(shown) * 1000:.2f} ms, "
          f"max {max(shown) * 1000:.2f} ms over {len(shown)} appends; "
          f"CPU per append: median {statistics.median(cpu) * 1000:.2f} ms{after}")
    return max(shown) < 1.0


class FollowProgram:
    """`kestravo --json-lines --follow` in `host`, its lines read from a pipe."""

    def __init__(self, binary, host, *args):
        import subprocess
        self.proc = subprocess.Popen([binary, "--json-lines", "--follow", *args], cwd=host,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.pid = self.proc.pid
        self.fd = self.proc.stdout.fileno()
        self.pending = b""

    def next_line(self, timeout):
        """Seconds until the next line is there (it is taken), or None."""
        start = time.monotonic()
        while b"\n" not in self.pending:
            left = timeout - (time.monotonic() - start)
            ready, _, _ = select.select([self.fd], [], [], max(left, 0))
            if not ready:
                return None
            chunk = os.read(self.fd, 1 << 20)
            if not chunk:
                return None
            self.pending += chunk
        self.pending = self.pending.split(b"\n", 1)[1]
        return time.monotonic() - start

    def read_until_quiet(self, quiet=0.5, timeout=900):
        """Takes what comes until nothing has come for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready or not os.read(self.fd, 1 << 20):
                return

    def quit(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def follow_lines(program, log, count, label):
    """Appends `count` entries, each at a random point of the second: each
    completes the one before, whose line is timed from the append; the last
    one is timed to its line after the log stood still."""
    delays = []
    append(log, entry(500, 1))
    for i in range(1, count + 1):
        time.sleep(random.uniform(0.2, 1.2))
        cpu_before = cpu_seconds(program.pid)
        start = time.monotonic()
        append(log, entry(500 + i, 1 + i % 9))
        if program.next_line(10) is None:
            sys.exit(f"{label}: the entry before append {i} was never written")
        delays.append((time.monotonic() - start, cpu_seconds(program.pid) - cpu_before))
    start = time.monotonic()
    if program.next_line(10) is None:
        sys.exit(f"{label}: the last entry was never written")
    lone = time.monotonic() - start
    return delays, lone


def report_follow(label, delays, lone):
    return report_delays(label, delays, "--follow's line of the entry it completes",
                         f"; a lone entry's line after {lone:.2f} s (2 s of standing "
                         "still)") and lone < 3.0


def idle_cost(pid, seconds, label):
    cpu0, switches0, t0 = cpu_seconds(pid), context_switches(pid), time.monotonic()
    time.sleep(seconds)
    cpu1, switches1, t1 = cpu_seconds(pid), context_switches(pid), time.monotonic()
    elapsed = t1 - t0
    cpu_share = (cpu1 - cpu0) / elapsed
    wakes = (switches1 - switches0) / elapsed
    print(f"{label} for {elapsed:.0f} s: CPU {(cpu1 - cpu0) * 1000:.0f} ms "
          f"({cpu_share * 100:.3f}% of a processor), "
          f"{switches1 - switches0} wake-ups ({wakes:.2f} a second)")
    return cpu_share < 0.01 and wakes <= 2.0


def last_entry_grows(program_path, host, big, size):
    """The big log read while the host writes its last entry (its header is
    there, the rest comes once the totals are shown): what the append of
    the rest costs. The read kept its sums without that entry, so the watch
    sums the entry again as it grows: the cost of the appended bytes, not
    of a read of the log."""
    call = entry(777, 5)
    header_end = call.index(b"\n") + 1
    append(big, call[:header_end])
    program = PtyProgram(program_path, host)
    try:
        at_totals_view(program)
        program.read_until_quiet()
        # The CPU time of every thread, should the log be read again.
        cpu_before = process_cpu_seconds(program.pid)
        start = time.monotonic()
        append(big, call[header_end:])
        delay = first_output_after(program, start, timeout=60)
        print(f"{size / 2**30:.2f} GiB log whose last entry grows after the read: shown after "
              f"{'never' if delay is None else f'{delay * 1000:.0f} ms'}, CPU "
              f"{(process_cpu_seconds(program.pid) - cpu_before) * 1000:.0f} ms")
    finally:
        program.quit()
        os.truncate(big, size)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--appends", type=int, default=10)
    parser.add_argument("--big-megabytes", type=float, default=1024.0)
    parser.add_argument("--big-log", help="a big log to append to (it is cut back after)")
    parser.add_argument("--no-big", action="store_true")
    args = parser.parse_args()
    program_path = common.binary(args.binary)
    ok = True

    with common.scratch_dir() as work:
        host = common.copy_demo_host(work)
        common.prime_settings(program_path, host)
        log = os.path.join(host, "logs", "NETDAT0.LOG")
        program = PtyProgram(program_path, host)
        try:
            at_totals_view(program)
            ok &= idle_cost(program.pid, args.idle_seconds, "idle at the totals view")
            ok &= report_delays("demo log", appends_shown(program, log, args.appends, "demo log"))
        finally:
            program.quit()
        follow = FollowProgram(program_path, host)
        try:
            follow.read_until_quiet()
            ok &= idle_cost(follow.pid, args.idle_seconds, "idle --follow")
            ok &= report_follow("demo log", *follow_lines(follow, log, args.appends, "demo log"))
        finally:
            follow.quit()

        if args.no_big:
            return 0 if ok else 1
        big = os.path.abspath(args.big_log) if args.big_log else common.generated_log(
            f"short_{int(args.big_megabytes)}mb",
            ["--short", "--entries", str(int(args.big_megabytes * 1024 * 1024 / 150))])
        size = os.path.getsize(big)
        big_host = common.host_with_logs(work, "big-host", {0: big})
        common.prime_settings(program_path, big_host)
        program = PtyProgram(program_path, big_host)
        try:
            started = time.monotonic()
            at_totals_view(program)
            print(f"log of {size / 2**30:.2f} GiB read in {time.monotonic() - started:.1f} s")
            ok &= report_delays(f"{size / 2**30:.2f} GiB log",
                                appends_shown(program, big, args.appends, "big log"))
        finally:
            program.quit()
            os.truncate(big, size)
        last_entry_grows(program_path, big_host, big, size)
        # Only the calls appended are written: the log's calls are older.
        follow = FollowProgram(program_path, big_host, "--since", "1996-01-01")
        try:
            started = time.monotonic()
            # Nothing is written of the log there is: its read is over once
            # the program stops using the processor.
            before = cpu_seconds(follow.pid)
            while True:
                time.sleep(0.5)
                now = cpu_seconds(follow.pid)
                if now - before < 0.02:
                    break
                before = now
            print(f"--follow: the {size / 2**30:.2f} GiB log read in "
                  f"{time.monotonic() - started:.1f} s (until its output stood still)")
            ok &= report_follow(f"{size / 2**30:.2f} GiB log",
                                *follow_lines(follow, big, args.appends, "big log"))
        finally:
            follow.quit()
            os.truncate(big, size)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
