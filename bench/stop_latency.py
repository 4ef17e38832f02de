#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How soon Ctrl-Z (SIGTSTP) stops the program while it reads a long log,
in a pseudo-terminal: from the signal to the process being stopped, after
it has left the terminal as it found it (target 100 ms). The logs are
sparse files of 16 GiB with entries near the start, read in ranges by many
threads, or with none in the first 256 KiB, read in one thread.

Usage: stop_latency.py [--binary PATH] [--runs N]
"""

import argparse
import os
import signal
import statistics
import sys
import time

import common
from pty_program import PtyProgram

SIZE = 16 << 30
ENTRY = b"=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34\n"
TARGET_MS = 100


def sparse_log(path, in_ranges):
    with open(path, "wb") as f:
        f.write((b"" if in_ranges else b"\n" * (300 << 10)) + ENTRY * 20)
        f.truncate(SIZE)
        if in_ranges:  # lines in the hole, for the ranges to start at
            for at in range(512 << 10, SIZE, 512 << 10):
                f.seek(at)
                f.write(b"\n")
    return path


def state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def one_stop(program, host):
    p = PtyProgram(program, host)
    p.read_until_quiet(timeout=30, until=b"Initializing...")
    time.sleep(0.5)  # well into the read
    started = time.monotonic()
    os.kill(p.pid, signal.SIGTSTP)
    while state(p.pid) != "T":
        if time.monotonic() - started > 30:
            raise RuntimeError("the program did not stop")
        time.sleep(0.0005)
    stopped_ms = (time.monotonic() - started) * 1000
    os.kill(p.pid, signal.SIGCONT)
    os.kill(p.pid, signal.SIGINT)
    p.read_until_quiet(timeout=10)
    os.waitpid(p.leader, 0)
    os.close(p.master)
    return stopped_ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    program = common.binary(args.binary)
    worst = 0.0
    with common.scratch_dir() as work:
        for name, in_ranges in (("in ranges", True), ("in one thread", False)):
            log = sparse_log(os.path.join(work, f"sparse-{in_ranges}.log"), in_ranges)
            host = common.host_with_logs(work, f"host-{in_ranges}", {0: log})
            with open(os.path.join(host, "KESTRAVO.DAT"), "w") as f:
                f.write("\nlogs/\n38\n")
            times = [one_stop(program, host) for _ in range(args.runs)]
            worst = max(worst, max(times))
            print(f"16 GiB sparse log, {name:13}  median {statistics.median(times):6.1f} ms"
                  f"  max {max(times):6.1f} ms  (target {TARGET_MS} ms)")
    return 0 if worst <= TARGET_MS else 1


if __name__ == "__main__":
    sys.exit(main())
