#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What `kestravo --json` and `kestravo --report` cost against the viewer's
start-up, on the demo host, the worst-case log (50 entries of 2 MB) and the
log of a busy host (1,000,000 short entries), in the same run.

The viewer's run starts with no input and its output to /dev/null: it reads
its settings, indexes the log, sums it into totals, draws the first entry and
stops at its first key wait. The export runs do the same start-up and then
write every entry (one parse each, the totals summed on the way) to
/dev/null. The viewer and the export run in turn, one warm-up pair first;
the figures are the medians of the runs and of the pairs' ratios. Peak
memory is GNU time's maximum resident set of one whole run. The targets: an export
takes at most 1.5 x the viewer's start-up, and its peak is within 2 MiB of
the viewer's (it streams; nothing of the log is held).

    python3 bench/export_cost.py [--binary build/kestravo] [--runs 10]
                                 [--worst-case FILE] [--busy FILE] [--logs demo,worst,busy]

Both big logs are made by tools/make_worst_case_log.py once and kept under
build/bench/ (worst_case.log, and short.log, made with --short).
"""

import argparse
import os
import subprocess
import sys

import common

TIME_TARGET = 1.5
MEMORY_TARGET_KIB = 2 * 1024


def peak_kib(command, cwd):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def timed(command, cwd):
    return lambda: common.run_pinned(command, cwd=cwd)


def measured_hosts(work, wanted, args):
    """(name, host directory, log file) of each host asked for; a big log is
    the given file or the one the generator makes (cached under build/bench/)."""
    found = []
    if "demo" in wanted:
        demo = common.copy_demo_host(work)
        found.append(("demo host", demo, os.path.join(demo, "logs", "NETDAT0.LOG")))
    if "worst" in wanted:
        log = common.worst_case_log(args.worst_case)
        if log:
            found.append(("worst-case log", common.worst_case_host(work, log), log))
    if "busy" in wanted:
        log = (os.path.abspath(args.busy) if args.busy
               else common.generated_log("short", ["--short"]))
        found.append(("busy host's log", common.host_with_logs(work, "busy-host", {0: log}), log))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description="--json and --report against start-up")
    parser.add_argument("--binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--worst-case", help="the worst-case log (default: generated)")
    parser.add_argument("--busy", help="the log of a busy host (default: generated)")
    parser.add_argument("--logs", default="demo,worst,busy",
                        help="which hosts to measure (default: all three)")
    args = parser.parse_args(argv)
    wanted = args.logs.split(",")
    unknown = set(wanted) - {"demo", "worst", "busy"}
    if unknown:
        sys.exit(f"unknown --logs {', '.join(sorted(unknown))}: demo, worst or busy")
    program = common.binary(args.binary)
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time (/usr/bin/time) is needed for the peak memory")

    rows = []
    with common.scratch_dir() as work:
        for name, host, log in measured_hosts(work, wanted, args):
            common.prime_settings(program, host)
            base_peak = peak_kib([program], host)
            for option in ("--json", "--report"):
                command = [program, option]
                ours, base_time, ratio = common.Paired(
                    args.runs, timed(command, host), timed([program], host)).medians()
                rows.append((name, option, os.path.getsize(log), base_time, ours, ratio,
                             base_peak, peak_kib(command, host)))

    print(f"--json and --report against the viewer's start-up (medians of {args.runs} paired "
          "runs; GNU time's peak resident set)")
    print(f"{'log':16} {'option':9} {'size':>10} {'start-up':>10} {'export':>10} {'ratio':>6} "
          f"{'peak':>9} {'export':>9} {'more':>8}  targets")
    missed = 0
    for name, option, size, base_time, ours, ratio, base_peak, our_peak in rows:
        more = our_peak - base_peak
        ok = ratio <= TIME_TARGET and more <= MEMORY_TARGET_KIB
        missed += not ok
        print(f"{name:16} {option:9} {size:>10} {base_time * 1000:>7.1f} ms {ours * 1000:>7.1f} ms "
              f"{ratio:>5.2f}x {common.mib(base_peak):>9} {common.mib(our_peak):>9} "
              f"{more:>5} KiB  <= {TIME_TARGET} x, <= 2 MiB more  {'met' if ok else 'MISSED'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
