#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak resident memory on the demo host and on the worst-case log.

The program is run twice per log: as a transcript (standard output a pipe)
and in an 80 x 25 pseudo-terminal. In each it is taken through start-up, the
first screen, every detail screen the first entry offers, the totals view and
every detail screen it offers (the transcript run reads the offer from the
prompt; the terminal run replays its keys), and at every key wait
the peak resident set of its process image (VmHWM in /proc/PID/status) is
read; the largest reading is the figure. GNU time's figure for a whole
transcript run is shown beside it when /usr/bin/time is installed. The target
is at most 4 MiB for both logs, and no growth with the size of the log.

    python3 bench/peak_memory.py [--binary build/kestravo] [--worst-case FILE]

VmHWM is read rather than the rusage of a child of this script, because a
child forked from the Python interpreter carries the interpreter's peak over
its exec.
"""

import argparse
import os
import shutil
import subprocess
import sys

import common
import pty_program

TARGET_KIB = 4 * 1024
# The tour: in the entry view and then in the totals view, each detail
# command that the prompt offers, with as many keys as its screen waits for.
DETAIL_KEYS = "MFER"


def vm_hwm_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def read_page(stream):
    """The next screen of the transcript (it ends at a line that holds only a
    form feed), or None at the end of the output."""
    lines = []
    while True:
        line = stream.readline()
        if not line:
            return None
        if line == b"\f\n":
            return b"".join(lines).decode("utf-8", "replace")
        lines.append(line)


def offered_keys(page):
    """The keys between the parentheses of the command prompt, or None when
    the screen shows no prompt (a help or detail screen waits for a key)."""
    prompts = [line for line in page.splitlines() if line.startswith("Command (")]
    if not prompts:
        return None
    return prompts[-1][len("Command ("):].split(")")[0].split(",")


def transcript_peak(program, host):
    """Peak memory of a transcript run through the tour, and the keys it
    took, so that the terminal run can take the same ones."""
    child = subprocess.Popen([program], cwd=host, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    keys = []

    def press(key):
        child.stdin.write(key.encode())
        child.stdin.flush()
        keys.append(key)
        return read_page(child.stdout)

    try:
        page = read_page(child.stdout)
        peak = vm_hwm_kib(child.pid)
        for view_key in ("", "T"):
            if view_key:
                page = press(view_key)
                peak = max(peak, vm_hwm_kib(child.pid))
            for key in DETAIL_KEYS:
                if key not in (offered_keys(page) or []):
                    continue
                page = press(key)
                while page is not None and offered_keys(page) is None:
                    peak = max(peak, vm_hwm_kib(child.pid))
                    page = press(" ")
                peak = max(peak, vm_hwm_kib(child.pid))
        child.stdin.write(b"Q")
        child.stdin.close()
        child.stdout.read()
    finally:
        child.wait(timeout=60)
    return peak, keys


def terminal_peak(program, host, keys):
    run = pty_program.PtyProgram(program, host)
    run.read_until_quiet()
    peak = vm_hwm_kib(run.pid)
    for key in keys:
        run.key(key.encode())
        peak = max(peak, vm_hwm_kib(run.pid))
    run.quit()
    return peak


def gnu_time_peak(command, cwd):
    """GNU time's maximum resident set of a whole run with no input, in KiB,
    or None without GNU time."""
    gnu_time = "/usr/bin/time"
    if not os.access(gnu_time, os.X_OK):
        return None
    result = subprocess.run([gnu_time, "-f", "%M"] + command, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        return int(result.stderr.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return None


def main(argv):
    parser = argparse.ArgumentParser(description="peak resident memory")
    parser.add_argument("--binary")
    parser.add_argument("--worst-case", help="the worst-case log (default: generated)")
    args = parser.parse_args(argv)
    program = common.binary(args.binary)

    rows = []
    with common.scratch_dir() as work:
        for name, host, log in common.hosts(work, args.worst_case):
            common.prime_settings(program, host)
            transcript, keys = transcript_peak(program, host)
            rows.append((name, os.path.getsize(log), transcript,
                         terminal_peak(program, host, keys), gnu_time_peak([program], host),
                         gnu_time_peak([shutil.which("wc"), "-l", log], host)))

    print("Peak resident memory (VmHWM at every key wait of a tour of the screens)")
    print(f"{'log':16} {'size':>10} {'transcript':>11} {'terminal':>11} {'GNU time':>11}  target")
    missed = 0
    for name, size, transcript, terminal, whole, _ in rows:
        ok = max(transcript, terminal) <= TARGET_KIB
        missed += not ok
        whole_text = common.mib(whole) if whole else "-"
        print(f"{name:16} {size:>10} {common.mib(transcript):>11} {common.mib(terminal):>11} "
              f"{whole_text:>11}  <= 4 MiB  {'met' if ok else 'MISSED'}")
    if len(rows) == 2:
        growth = max(rows[1][2], rows[1][3]) - max(rows[0][2], rows[0][3])
        print(f"growth from the demo host to the worst-case log: {growth} KiB")
    for name, _, _, _, _, wc_peak in rows:
        if wc_peak:
            print(f"for scale, GNU time of wc -l on the {name}: {common.mib(wc_peak)}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
