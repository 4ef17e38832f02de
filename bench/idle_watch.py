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
  build/bench/): its delay and the CPU time the program spent on it.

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


def report_delays(label, delays):
    shown = [d for d, _ in delays]
    cpu = [c for _, c in delays]
    print(f"{label}: append to screen: median {statistics.median(shown) * 1000:.2f} ms, "
          f"max {max(shown) * 1000:.2f} ms over {len(shown)} appends; "
          f"CPU per append {statistics.mean(cpu) * 1000:.1f} ms "
          f"(clock ticks of {1000 / TICKS:.0f} ms)")
    return max(shown) < 1.0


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
            cpu0, switches0, t0 = cpu_seconds(program.pid), context_switches(program.pid), time.monotonic()
            time.sleep(args.idle_seconds)
            cpu1, switches1, t1 = cpu_seconds(program.pid), context_switches(program.pid), time.monotonic()
            elapsed = t1 - t0
            cpu_share = (cpu1 - cpu0) / elapsed
            wakes = (switches1 - switches0) / elapsed
            print(f"idle at the totals view for {elapsed:.0f} s: CPU {(cpu1 - cpu0) * 1000:.0f} ms "
                  f"({cpu_share * 100:.3f}% of a processor), "
                  f"{switches1 - switches0} wake-ups ({wakes:.2f} a second)")
            ok &= cpu_share < 0.01 and wakes <= 2.0
            ok &= report_delays("demo log", appends_shown(program, log, args.appends, "demo log"))
        finally:
            program.quit()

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
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
