#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`kestravo --json-lines --follow` on a log that grows badly: by garbage,
by a block of zero bytes, by a line longer than any entry, and a byte at a
time. For each: the time from the growth's last byte to the line of an
entry appended after it (no stall), the program's resident memory before
and after against its peak (memory flat), and the time from SIGTERM, sent
while the growth is being read, to the program's exit (target 100 ms).

Targets: each entry after the growth written within 1 s of the 2 s the log
stands still; resident memory after the growth within 1 MiB of before;
every exit within 100 ms of its signal. Exit status 1 when one is missed.

Usage: follow_bad_input.py [--binary PATH] [--megabytes M]
"""

import argparse
import os
import select
import signal
import subprocess
import sys
import time

import common
from idle_watch import append, cpu_seconds

CALL = (b"=11/06/96 01:00:00 T 4321  S:    9k R:    2k  14400 bps          HarborNet\r\n"
        b"-Connected at 14400 'CONNECT 14400'\r\n\r\n")


def memory_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def garbage(size):
    """Bytes of every value but Ctrl-Z, which would end the log there."""
    block = bytes((k * 7919 + k // 13) % 256 for k in range(1 << 16)).replace(b"\x1a", b"\x1b")
    return (block * (size // len(block) + 1))[:size]


GROWTHS = {
    "garbage": lambda size: garbage(size),
    "zero bytes": lambda size: b"\0" * size,
    "one long line": lambda size: b"y" * size,
}


def start(binary, host):
    proc = subprocess.Popen([binary, "--json-lines", "--follow"], cwd=host,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    drain(proc, 1.0)
    return proc


def drain(proc, quiet):
    """Reads until nothing has come for `quiet` seconds; the lines read."""
    fd, lines = proc.stdout.fileno(), 0
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return lines
        data = os.read(fd, 1 << 20)
        if not data:
            return lines
        lines += data.count(b"\n")


def call_written(proc, timeout):
    """Waits until the line of CALL comes (the growth's own entries, lines
    of garbage that begin with '=', come before it); False when it does not
    come in time."""
    deadline, data = time.monotonic() + timeout, b""
    while b'"node":4321,' not in data:
        ready, _, _ = select.select([proc.stdout.fileno()], [], [],
                                    max(deadline - time.monotonic(), 0))
        chunk = os.read(proc.stdout.fileno(), 1 << 20) if ready else b""
        if not chunk:
            return False
        data = data[-100:] + chunk
    return True


def stop_time(proc):
    start = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    status = proc.wait(timeout=10)
    return time.monotonic() - start, status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary")
    parser.add_argument("--megabytes", type=int, default=256)
    args = parser.parse_args()
    program = common.binary(args.binary)
    ok = True
    size = args.megabytes << 20
    with common.scratch_dir() as work:
        for name, make in GROWTHS.items():
            host = common.copy_demo_host(os.path.join(work, name.replace(" ", "-")))
            log = os.path.join(host, "logs", "NETDAT0.LOG")
            growth = make(size) + b"\r\n"
            proc = start(program, host)
            rss_before = memory_kib(proc.pid, "VmRSS")
            append(log, growth + CALL)
            appended = time.monotonic()
            # The call is complete only once the log stands still for 2 s.
            delay = time.monotonic() - appended if call_written(proc, 60) else None
            rss_after, peak = memory_kib(proc.pid, "VmRSS"), memory_kib(proc.pid, "VmHWM")
            # SIGTERM while a growth as big is being read.
            append(log, growth)
            time.sleep(0.05)
            stopped, status = stop_time(proc)
            print(f"{name}, {args.megabytes} MiB: the call after it written "
                  f"{'never' if delay is None else f'{delay:.2f} s'} after it was appended; "
                  f"resident {rss_before} KiB before, {rss_after} KiB after (peak {peak} KiB); "
                  f"SIGTERM while reading more to exit {stopped * 1000:.1f} ms, status {status}")
            ok &= delay is not None and delay < 3.0
            ok &= rss_after - rss_before <= 1024 and stopped < 0.1 and status == 128 + 15

        host = common.copy_demo_host(os.path.join(work, "bytes"))
        log = os.path.join(host, "logs", "NETDAT0.LOG")
        proc = start(program, host)
        cpu_before = cpu_seconds(proc.pid)
        started = time.monotonic()
        data = CALL * 40
        with open(log, "ab", buffering=0) as f:
            for byte in data:
                f.write(bytes([byte]))
                time.sleep(0.001)
        elapsed = time.monotonic() - started
        cpu_after = cpu_seconds(proc.pid)
        lines = drain(proc, 3.0)
        stopped, status = stop_time(proc)
        cpu = cpu_after - cpu_before
        print(f"a byte at a time: {len(data)} bytes in {elapsed:.1f} s, {lines} lines for 40 calls; "
              f"CPU {cpu * 1000:.0f} ms ({cpu / elapsed * 100:.1f}% of a processor); "
              f"SIGTERM to exit {stopped * 1000:.1f} ms")
        ok &= lines == 40 and stopped < 0.1 and status == 128 + 15
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
