# SPDX-License-Identifier: MIT
"""Shared pieces of the bench scripts: where the program is, scratch copies of
the demo host, and a host whose NETDAT0.LOG is the worst-case log."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "demo")
WORST_CASE_GENERATOR = os.path.join(ROOT, "tools", "make_worst_case_log.py")
# The worst-case log is large (about 100 MB): made once and kept here.
WORST_CASE_CACHE = os.path.join(ROOT, "build", "bench", "worst_case.log")


def binary(path=None):
    """The program to measure: --binary, $KESTRAVO_BINARY or build/kestravo."""
    path = path or os.environ.get("KESTRAVO_BINARY") or os.path.join(ROOT, "build", "kestravo")
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        sys.exit(f"{path} not found: build it first (make)")
    return path


def scratch_dir():
    return tempfile.TemporaryDirectory(prefix="kestravo-bench-")


def copy_demo_host(into):
    """A scratch copy of demo/, so that the settings file the first run
    writes never lands in the checkout."""
    host = os.path.join(into, "demo-host")
    shutil.copytree(DEMO, host)
    return host


def generated_log(name, generator_args):
    """A log the generator makes with these arguments, cached under
    build/bench/NAME.log (the default worst-case log is worst_case.log)."""
    path = os.path.join(os.path.dirname(WORST_CASE_CACHE), name + ".log")
    if os.path.exists(path):
        return path
    if not os.path.exists(WORST_CASE_GENERATOR):
        sys.exit(f"{WORST_CASE_GENERATOR} is missing: give the log with --worst-case FILE")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    partial = path + ".partial"
    print(f"writing {path} ...", file=sys.stderr, flush=True)
    made = subprocess.run([sys.executable, WORST_CASE_GENERATOR, partial] + list(generator_args))
    if made.returncode != 0:
        sys.exit(f"{WORST_CASE_GENERATOR} {partial} failed: give the log with --worst-case FILE")
    os.replace(partial, path)
    return path


def worst_case_log(path=None):
    """The worst-case log: the given file, or the one the generator makes
    (cached under build/bench/). None when neither is available."""
    if path:
        return os.path.abspath(path)
    if not os.path.exists(WORST_CASE_CACHE) and not os.path.exists(WORST_CASE_GENERATOR):
        return None
    return generated_log("worst_case", [])


def host_with_logs(into, name, logs):
    """A host laid out like the demo host in directory `name`, whose log n is
    a symbolic link to logs[n] (so big files are not copied)."""
    host = os.path.join(into, name)
    replaced = [f"NETDAT{n}.LOG" for n in logs]
    shutil.copytree(DEMO, host, ignore=shutil.ignore_patterns("KESTRAVO.DAT", *replaced))
    for n, path in logs.items():
        os.symlink(path, os.path.join(host, "logs", f"NETDAT{n}.LOG"))
    return host


def worst_case_host(into, log_path):
    """A host laid out like the demo host whose NETDAT0.LOG is the worst-case
    log."""
    return host_with_logs(into, "worst-case-host", {0: log_path})


def prime_settings(program, host):
    """Runs the program once with no input, so that its setup (which writes
    KESTRAVO.DAT) is behind it before anything is measured."""
    subprocess.run([program], cwd=host, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, timeout=600)
    if not os.path.exists(os.path.join(host, "KESTRAVO.DAT")):
        sys.exit(f"{program} made no KESTRAVO.DAT in {host}")


def hosts(workdir, worst_case_path=None):
    """(name, host directory, log file) for the demo host and, when there is
    a worst-case log, for the worst-case host."""
    demo = copy_demo_host(workdir)
    found = [("demo host", demo, os.path.join(demo, "logs", "NETDAT0.LOG"))]
    log = worst_case_log(worst_case_path)
    if log:
        found.append(("worst-case log", worst_case_host(workdir, log), log))
    else:
        print("no worst-case log: tools/make_worst_case_log.py is missing and no "
              "--worst-case file was given", file=sys.stderr)
    return found


# The logs of a busy host: (generated name, generator arguments, entries).
SHORT_LOGS = {
    "short": ("short", ["--short"], 1_000_000),
    "short10m": ("short_10m", ["--short", "--entries", "10000000"], 10_000_000),
}


def processor_sets(counts=None):
    """The processors for each count asked for ("1,6"): the first n this
    process may use. By default one, and six where there are six; a count
    above what there is gives all there is."""
    usable = sorted(os.sched_getaffinity(0))
    if counts:
        wanted = [int(n) for n in counts.split(",")]
    else:
        wanted = [1] + ([6] if len(usable) >= 6 else [])
    return [usable[:min(n, len(usable))] for n in wanted]


def run_pinned(command, cwd=None, cpus=None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
    """Runs a command to its end on the given processors; (wall seconds,
    processor seconds of user and system time). Fails when it fails."""
    start = time.monotonic()
    child = subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=stdout,
                             stderr=subprocess.DEVNULL,
                             preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    if child.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


class Paired:
    """Runs of ours and of a reference in turn, one warm-up pair first: the
    wall and processor seconds of each, and the pairs' ratios of wall time.
    ours() and reference() return (wall, processor seconds)."""

    def __init__(self, runs, ours, reference):
        ours()
        reference()
        self.ours, self.ours_cpu, self.reference, self.ratios = [], [], [], []
        for _ in range(runs):
            wall, cpu = ours()
            ref, _ = reference()
            self.ours.append(wall)
            self.ours_cpu.append(cpu)
            self.reference.append(ref)
            self.ratios.append(wall / ref)

    @staticmethod
    def spread(values, scale=1.0, form="{:.1f}"):
        """min / median / max."""
        return "/".join(form.format(v * scale) for v in
                        (min(values), statistics.median(values), max(values)))

    def ratio(self):
        return statistics.median(self.ratios)

    def medians(self):
        """The medians of our wall time, of the reference's and of the ratios."""
        return statistics.median(self.ours), statistics.median(self.reference), self.ratio()


def cpu_text(cpus):
    return f"{len(cpus)} cpu" + ("" if len(cpus) == 1 else "s")


def entries_in(log):
    """Lines of the file that begin with '=', counted in blocks."""
    count, previous = 0, b"\n"
    with open(log, "rb") as f:
        while block := f.read(1 << 24):
            count += (previous + block).count(b"\n=")
            previous = block[-1:]
    return count


def mib(kib):
    return f"{kib / 1024:.1f} MiB"
