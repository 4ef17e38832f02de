#!/usr/bin/env python3
"""Start-up to the first screen, on the demo host and on the worst-case log,
against `wc -l` on the same log file in the same run.

Each run of the program starts with no input and its output to /dev/null:
it reads its settings, indexes the log, sums it into totals, parses and
draws the first entry and writes that screen at its first key wait; there
the input ends, which acts as Q. So a run is start-up to the first screen
plus an orderly stop. `wc -l` reads the same file once; indexing and totals
are two passes over it, so the target for the worst case is 4 x `wc -l`.

    python3 bench/startup_time.py [--binary build/kestravo] [--runs 10]
                                  [--worst-case FILE]

Uses hyperfine when it is installed, else a timing loop here (the median
of the runs, after one warm-up run that also fills the file cache).
"""

import argparse
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import common

WORST_CASE_TARGET = 4.0


def time_with_loop(command, cwd, runs):
    def once():
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start

    once()  # warm-up: the file cache, the dynamic loader
    return statistics.median(once() for _ in range(runs))


def time_with_hyperfine(hyperfine, command, cwd, runs):
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        shell_command = " ".join(shlex.quote(c) for c in command) + " </dev/null >/dev/null"
        subprocess.run([hyperfine, "--warmup", "1", "--runs", str(runs), "--style", "none",
                        "--export-json", report.name, shell_command],
                       cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        return json.load(open(report.name))["results"][0]["median"]


def main(argv):
    parser = argparse.ArgumentParser(description="start-up to the first screen against wc -l")
    parser.add_argument("--binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--worst-case", help="the worst-case log (default: generated)")
    args = parser.parse_args(argv)
    program = common.binary(args.binary)
    hyperfine = shutil.which("hyperfine")
    wc = shutil.which("wc")

    def measure(command, cwd):
        if hyperfine:
            return time_with_hyperfine(hyperfine, command, cwd, args.runs)
        return time_with_loop(command, cwd, args.runs)

    rows = []
    with common.scratch_dir() as work:
        for name, host, log in common.hosts(work, args.worst_case):
            common.prime_settings(program, host)
            size = os.path.getsize(log)
            rows.append((name, size, measure([program], host), measure([wc, "-l", log], host)))

    timer = "hyperfine" if hyperfine else f"median of {args.runs} runs"
    print(f"Start-up to the first screen ({timer}), against wc -l on the same log")
    print(f"{'log':16} {'size':>10} {'kestravo':>11} {'wc -l':>11} {'ratio':>7}  target")
    missed = 0
    for name, size, ours, theirs in rows:
        ratio = ours / theirs
        verdict = ""
        if name.startswith("worst"):
            ok = ratio <= WORST_CASE_TARGET
            missed += not ok
            verdict = f"<= {WORST_CASE_TARGET:.0f} x  {'met' if ok else 'MISSED'}"
        print(f"{name:16} {size:>10} {ours * 1000:>8.2f} ms {theirs * 1000:>8.2f} ms "
              f"{ratio:>6.2f}x  {verdict}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
