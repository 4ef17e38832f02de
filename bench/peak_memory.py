#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak resident memory of a whole run through a tour of the commands, on
one processor and on six.

The program is started on log 1 of a host in an 80 x 25 pseudo-terminal,
limited to the processors given, and once its first screen is up it is
taken through T (the totals view), ] (back to the entry view), [ (from the
first entry to the last), G to the middle entry, and S to log 1 twice (the
log read and summed anew), each key once the program has gone idle (silent
and taking no processor time).
The peak resident set of its process image (VmHWM in /proc/PID/status) is
read after start-up and after every key; the last reading, before Q, is the
peak of the whole run. The resident set (VmRSS) after start-up and after
each S is shown beside it: S must leave memory where start-up left it.
A second table gives each step's response: from its last key to the last
byte of its screen (one run; kestravo_parser_bench times G, ] and [ in
process, as medians).

The logs (the big ones made by tools/make_worst_case_log.py once and kept
under build/bench/):

  demo      the demo host's log
  huge      100 MB, 50 entries of 2 MB
  short     1,000,000 short entries (about 160 MB)
  short10m  10,000,000 short entries (about 1.6 GB)

The target is at most 4 MiB + 1 byte per entry of the log (5 MiB for the
1,000,000 entries, 14 MiB for the 10,000,000) on every processor count.

    python3 bench/peak_memory.py [--binary build/kestravo] [--cpus 1,6]
                                 [--logs demo,huge,short,short10m] [--worst-case FILE]

VmHWM is read rather than the rusage of a child of this script, because a
child forked from the Python interpreter carries the interpreter's peak over
its exec.
"""

import argparse
import os
import sys
import time

import common
import pty_program

BASE_KIB = 4 * 1024
LOGS = ("demo", "huge", "short", "short10m")
PROMPT = b"Command ("
RESPONSE_STEPS = ("T", "]", "[", "G", "S", "S again")


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field}")


def tour(program, host, cpus, entries):
    """Readings of (VmHWM, VmRSS) in KiB, and the seconds from the step's
    last key to the last byte of its screen, by step of the tour."""
    run = pty_program.PtyProgram(program, host, args=["L=1"], cpus=cpus)
    readings = {}
    try:
        first = run.read_until_quiet(timeout=600, until=PROMPT)
        if PROMPT not in first:
            sys.exit(f"no first screen in {host}")
        run.read_until_idle()

        def reading(step, response=None):
            readings[step] = (status_kib(run.pid, "VmHWM"), status_kib(run.pid, "VmRSS"),
                              response)

        reading("start-up")
        steps = [("T", [b"T"]), ("]", [b"]"]), ("[", [b"["]),
                 ("G", [b"G", str(max(entries // 2, 1)).encode(), b"\r"]),
                 ("S", [b"S", b"1", b"\r"]), ("S again", [b"S", b"1", b"\r"])]
        for step, keys in steps:
            for key in keys:
                run.last_output_at = None
                sent = time.monotonic()
                os.write(run.master, key)
                run.read_until_idle()
            reading(step, run.last_output_at - sent if run.last_output_at else None)
    finally:
        run.quit()
    return readings


def log_path(name, work, worst_case):
    if name == "demo":
        return os.path.join(common.DEMO, "logs", "NETDAT0.LOG")
    if name == "huge":
        return common.worst_case_log(worst_case)
    generated, generator_args, _ = common.SHORT_LOGS[name]
    return common.generated_log(generated, generator_args)


def main(argv):
    parser = argparse.ArgumentParser(description="peak resident memory over a tour")
    parser.add_argument("--binary")
    parser.add_argument("--cpus", help="processor counts, as 1,6 (default: one, and six "
                                       "where there are six)")
    parser.add_argument("--logs", default=",".join(LOGS), help="which logs (default: all)")
    parser.add_argument("--worst-case", help="the 100 MB log to use instead of the generated one")
    args = parser.parse_args(argv)
    program = common.binary(args.binary)
    cpu_sets = common.processor_sets(args.cpus)

    rows = []
    with common.scratch_dir() as work:
        for name in args.logs.split(","):
            if name not in LOGS:
                sys.exit(f"unknown log {name!r}: one of {', '.join(LOGS)}")
            log = log_path(name, work, args.worst_case)
            if not log:
                print(f"no {name} log", file=sys.stderr)
                continue
            host = common.host_with_logs(work, name + "-host", {1: os.path.abspath(log)})
            common.prime_settings(program, host)
            entries = common.entries_in(log)
            for cpus in cpu_sets:
                rows.append((name, entries, cpus, tour(program, host, cpus, entries)))

    print("Peak resident memory (VmHWM) of a whole run: start-up, T, ], [, G, S, S")
    print(f"{'log':9} {'entries':>10} {'cpus':>6} {'start-up':>9} {'whole run':>10} "
          f"{'RSS start':>10} {'RSS S':>8} {'RSS S2':>8}  target")
    missed = 0
    for name, entries, cpus, r in rows:
        target = BASE_KIB + entries / 1024
        peak = r["S again"][0]
        ok = peak <= target
        missed += not ok
        print(f"{name:9} {entries:>10} {common.cpu_text(cpus):>6} {common.mib(r['start-up'][0]):>9} "
              f"{common.mib(peak):>10} {common.mib(r['start-up'][1]):>10} "
              f"{common.mib(r['S'][1]):>8} {common.mib(r['S again'][1]):>8}  "
              f"<= {target / 1024:.1f} MiB  {'met' if ok else 'MISSED'}")
    print()
    print("Response of each step: ms from its last key to the last byte of its screen")
    print(f"{'log':9} {'cpus':>6}" + "".join(f" {step:>8}" for step in RESPONSE_STEPS))
    for name, _, cpus, r in rows:
        print(f"{name:9} {common.cpu_text(cpus):>6}" + "".join(
            f" {r[step][2] * 1000:>8.1f}" if r[step][2] is not None else f" {'-':>8}"
            for step in RESPONSE_STEPS))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
