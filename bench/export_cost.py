#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What each export costs: `kestravo --json`, `--json-lines`, `--report` and
`--report=summary` against the viewer's start-up on the same log and the
same processors, on one processor and on six (where there are six).

The viewer's run starts with no input and its output to /dev/null: it reads
its settings, indexes the log, sums it into totals, draws the first entry and
stops at the end of its input. An export reads the log once (in ranges at
once where start-up would) and writes it to /dev/null. Export and viewer run
in turn, pinned to the same processors, one warm-up pair first; the figures
are medians of the runs (wall and CPU time, user + system) and of the pairs'
ratios, with the minimum and maximum of the export's wall time. The MB of
output are counted once, from a pipe. Peak memory is GNU time's maximum
resident set of one more run.

Targets: --json and --json-lines write at least 500 MB a second on one
processor and 2,000 MB a second on six; --report and --report=summary take
at most 2 x the viewer's start-up.

    python3 bench/export_cost.py [--binary build/kestravo] [--runs 8]
                                 [--logs demo,worst,short,short10m] [--cpus 1,6]
                                 [--exports --report,--report=summary]

The big logs are made by tools/make_worst_case_log.py once and kept under
build/bench/ (worst_case.log, short.log, short_10m.log). --cpus takes the
first n processors this process may use (run it under taskset to choose
them).
"""

import argparse
import os
import statistics
import subprocess
import sys

import common

EXPORTS = ["--json", "--json-lines", "--report", "--report=summary"]
JSON_TARGET_MBS = {1: 500, 6: 2000}
REPORT_TARGET = 2.0


def peak_kib(command, cwd, cpus):
    """GNU time's maximum resident set of one run (the program's own, not
    that of this script, which a child's figures would include)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True,
                            preexec_fn=lambda: os.sched_setaffinity(0, cpus))
    return int(result.stderr.strip().splitlines()[-1])


def output_bytes(command, cwd):
    """The bytes the command writes, counted from a pipe."""
    child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    total = 0
    while True:
        chunk = child.stdout.read(1 << 20)
        if not chunk:
            break
        total += len(chunk)
    child.wait()
    return total


def paired(runs, export, viewer):
    """The export and the viewer in turn, one warm-up pair first (not kept):
    the export's (wall, CPU) runs, the viewer's and the median ratio."""
    runs = common.Paired(runs, export, viewer)
    return (list(zip(runs.ours, runs.ours_cpu)), [(w, 0.0) for w in runs.reference],
            runs.ratio())


def measured_hosts(work, wanted):
    found = []
    if "demo" in wanted:
        demo = common.copy_demo_host(work)
        found.append(("demo host", demo))
    if "worst" in wanted:
        log = common.worst_case_log()
        if log:
            found.append(("50 huge entries", common.worst_case_host(work, log)))
    for name in ("short", "short10m"):
        if name in wanted:
            cached, generator_args, entries = common.SHORT_LOGS[name]
            log = common.generated_log(cached, generator_args)
            found.append((f"{entries:,} short",
                          common.host_with_logs(work, f"{name}-host", {0: log})))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description="every export against start-up")
    parser.add_argument("--binary")
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--logs", default="demo,worst,short,short10m")
    parser.add_argument("--cpus", help="processor counts, e.g. 1,6 (default: 1, and 6 if there)")
    parser.add_argument("--exports", default=",".join(EXPORTS),
                        help="the exports to measure (default: all four)")
    args = parser.parse_args(argv)
    wanted = args.logs.split(",")
    exports = args.exports.split(",")
    if set(exports) - set(EXPORTS):
        sys.exit(f"unknown --exports {', '.join(sorted(set(exports) - set(EXPORTS)))}")
    unknown = set(wanted) - {"demo", "worst", "short", "short10m"}
    if unknown:
        sys.exit(f"unknown --logs {', '.join(sorted(unknown))}")
    program = common.binary(args.binary)

    rows = []
    with common.scratch_dir() as work:
        for name, host in measured_hosts(work, wanted):
            common.prime_settings(program, host)
            sizes = {option: output_bytes([program, option], host) for option in exports}
            for cpus in common.processor_sets(args.cpus):
                viewer = lambda: common.run_pinned([program], host, cpus)
                for option in exports:
                    ours, theirs, ratio = paired(
                        args.runs, lambda: common.run_pinned([program, option], host, cpus), viewer)
                    rows.append((name, cpus, option, sizes[option], ours, theirs, ratio,
                                 peak_kib([program, option], host, cpus)))

    print(f"Every export against the viewer's start-up (medians of {args.runs} paired runs; "
          "wall min/median/max; CPU = user + system)")
    print(f"{'log':22} {'cpus':6} {'export':17} {'MB':>8} {'wall ms':>20} {'CPU ms':>8} "
          f"{'MB/s':>7} {'start-up':>9} {'ratio':>6} {'peak':>9}  target")
    missed = 0
    for name, cpus, option, size, ours, theirs, ratio, peak in rows:
        walls = [w for w, _ in ours]
        wall = statistics.median(walls)
        cpu = statistics.median(c for _, c in ours)
        base = statistics.median(w for w, _ in theirs)
        mbs = size / 1e6 / wall
        count = len(cpus)
        if option.startswith("--json"):
            goal = JSON_TARGET_MBS.get(count)
            target = f">= {goal} MB/s" if goal else ""
            ok = goal is None or mbs >= goal
        else:
            target = f"<= {REPORT_TARGET} x"
            ok = ratio <= REPORT_TARGET
        # The demo host's few entries take no time worth a target.
        graded = name != "demo host" and target
        missed += graded and not ok
        verdict = ("met" if ok else "MISSED") if graded else "-"
        print(f"{name:22} {count:<6} {option:17} {size / 1e6:>8.1f} "
              f"{min(walls) * 1e3:>6.0f}/{wall * 1e3:>5.0f}/{max(walls) * 1e3:>6.0f} "
              f"{cpu * 1e3:>8.0f} {mbs:>7.0f} {base * 1e3:>6.0f} ms {ratio:>5.2f}x "
              f"{common.mib(peak):>9}  {target} {verdict}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
