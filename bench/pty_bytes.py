#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Bytes sent to the terminal per key, against the minimal repaint of the
screen the key brings up.

The program runs in a tmux pane of 80 x 25 (a real terminal emulator) on a
scratch copy of the demo host, with TERM set inside the pane, for each of
xterm-256color, linux and vt100; --rows gives other heights (21 to 24 show a
window of the screen, which the minimal repaint is of), and with more than
one height a table of the bytes per key at each follows. tmux records every byte the program writes
(pipe-pane); each step below is a key, and its bytes are those written from
the key until the program has been silent for the quiet period. The screen
the step leaves is read back from tmux with its colours and attributes, and
the minimal repaint of that screen is built from the terminal's own terminfo
strings: attributes off, clear, then only the runs of non-blank cells, each
cursor-addressed, with the fewest attribute changes. Each step is graded against its
target, as a multiple of that minimal repaint; for Q, which leaves the
program's screen modes whatever it draws, the minimal repaint of the banner
plus the terminal's strings that leave keypad mode and the alternate screen.
A tighter repaint is shown beside it, for information: there a gap between
two runs of a row is crossed by the shortest of the address, a move to the
right, or blanks.

    python3 bench/pty_bytes.py [--binary build/kestravo] [--quiet-ms 300] [--term T ...]
                               [--rows N ...]

Exit status 1 when a target is missed.
"""

import argparse
import curses
import os
import re
import shlex
import subprocess
import sys
import time

import common

COLS, ROWS = 80, 25
TERMS = ("xterm-256color", "linux", "vt100")

# (name, key, target as a multiple of the minimal repaint); from the first
# screen, entry 1 of NETDAT0.LOG (ten nodes, files, sub requests).
STEPS = [
    ("] next entry", "]", 0.40),
    ("[ previous entry", "[", 1.05),
    ("M more nodes", "M", 0.10),
    ("L nodes again", "L", 0.10),
    ("F files", "F", 1.05),
    ("a key back from files", "x", 1.05),
    ("R sub requests", "R", 1.05),
    ("a key back", "x", 1.05),
    ("] to entry 2", "]", 0.40),
    ("E errors", "E", 1.05),
    ("a key back", "x", 1.05),
    ("T totals", "T", 1.05),
    ("E errors of the log", "E", 1.05),
    ("a key: the list scrolls", "x", 1.05),
    ("a key back to the totals", "x", 1.05),
    ("T back", "T", 1.05),
    ("? help", "?", 1.05),
    ("a key back from help", "x", 1.05),
    ("Q quit (+ rmkx, rmcup)", "Q", 1.05),
]
FIRST_SCREEN_TARGET = 1.05
BLANK = (" ", (-1, -1, False, False, False, False))

# tmux reports these SGR parameters in a capture.
SGR = re.compile(r"\x1b\[([0-9;]*)m")


class Pane:
    """The program in a tmux pane, its output recorded in a file."""

    def __init__(self, program, host, term, work, rows):
        self.rows = rows
        self.socket = f"kestravo-bench-{os.getpid()}-{term}-{rows}"
        self.record = os.path.join(work, f"output-{term}-{rows}")
        open(self.record, "wb").close()
        command = (f"cd {shlex.quote(host)} && LC_ALL=C.UTF-8 TERM={term} "
                   f"{shlex.quote(program)}; exec sleep 600")
        # The recording starts before the program: the command waits for it.
        self.tmux("-u", "-f", "/dev/null", "new-session", "-d", "-x", str(COLS), "-y", str(rows),
                  "-s", "s", f"sleep 0.5; {command}")
        self.tmux("pipe-pane", "-t", "s", "-o", f"cat >> {shlex.quote(self.record)}")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=False,
                              capture_output=True, encoding="utf-8", errors="replace").stdout

    def written(self):
        return os.path.getsize(self.record)

    def until_quiet(self, quiet, since, timeout=60.0):
        """Bytes written after `since` until the program has been silent for
        `quiet` seconds (and has written at least one byte)."""
        deadline = time.monotonic() + timeout
        size, last_change = self.written(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.02)
            now = self.written()
            if now != size:
                size, last_change = now, time.monotonic()
            elif size > since and time.monotonic() - last_change >= quiet:
                break
        return size - since

    def key(self, key, quiet):
        before = self.written()
        self.tmux("send-keys", "-t", "s", "-l", key)
        return self.until_quiet(quiet, before)

    def cells(self):
        """The screen as rows of (glyph, attributes), attributes a tuple
        (fg, bg, bold, underline, blink, reverse) with -1 for the default."""
        text = self.tmux("capture-pane", "-p", "-e", "-t", "s")
        pen = [-1, -1, False, False, False, False]
        rows = []
        for line in text.split("\n")[:self.rows]:
            row = []
            pos = 0
            for m in SGR.finditer(line):
                row += [(ch, tuple(pen)) for ch in line[pos:m.start()]]
                apply_sgr(pen, m.group(1))
                pos = m.end()
            row += [(ch, tuple(pen)) for ch in line[pos:]]
            # What the capture leaves out of a row is blank.
            rows.append((row + [BLANK] * COLS)[:COLS])
        while len(rows) < self.rows:
            rows.append([BLANK] * COLS)
        return rows

    def close(self):
        self.tmux("kill-server")


def apply_sgr(pen, params):
    values = [int(v) if v else 0 for v in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            pen[:] = [-1, -1, False, False, False, False]
        elif v in (1, 4, 5, 7):
            pen[{1: 2, 4: 3, 5: 4, 7: 5}[v]] = True
        elif v in (22, 24, 25, 27):
            pen[{22: 2, 24: 3, 25: 4, 27: 5}[v]] = False
        elif 30 <= v <= 37 or 90 <= v <= 97:
            pen[0] = v - 30 if v < 90 else v - 90 + 8
        elif 40 <= v <= 47 or 100 <= v <= 107:
            pen[1] = v - 40 if v < 100 else v - 100 + 8
        elif v == 39:
            pen[0] = -1
        elif v == 49:
            pen[1] = -1
        elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            pen[0 if v == 38 else 1] = values[i + 2]
            i += 2
        i += 1


class Terminfo:
    """The strings of one terminal type, as the minimal repaint uses them."""

    def __init__(self, term):
        with open(os.devnull, "wb") as null:
            curses.setupterm(term, null.fileno())
        self.term = term

    def cap(self, name, *params):
        s = curses.tigetstr(name)
        if s is None:
            return b""
        if params:
            s = curses.tparm(s, *params)
        # On these terminals (xon) tputs sends no padding: the marks go.
        return re.sub(rb"\$<[0-9.*/]+>", b"", s)

    def attributes(self, now, to):
        """The fewest bytes from attributes `now` (None: unknown) to `to`."""
        fg, bg, bold, underline, blink, reverse = to
        modes = (bold, underline, blink, reverse)
        if now is not None and now == to:
            return b""
        out = b""
        if now is None or any(a and not b for a, b in zip(now[2:], modes)):
            if any(modes):
                sgr = curses.tigetstr("sgr")
                if sgr:
                    out += self.cap("sgr", 0, int(underline), int(reverse), int(blink), 0,
                                    int(bold), 0, 0, 0)
                else:
                    out += self.cap("sgr0")
                    for on, name in zip(modes, ("bold", "smul", "blink", "rev")):
                        out += self.cap(name) if on else b""
            else:
                out += self.cap("sgr0")
            now = (-1, -1, False, False, False, False)
        else:
            for had, on, name in zip(now[2:], modes, ("bold", "smul", "blink", "rev")):
                out += self.cap(name) if on and not had else b""
        if fg >= 0 and fg != now[0]:
            out += self.cap("setaf", fg)
        if bg >= 0 and bg != now[1]:
            out += self.cap("setab", bg)
        return out


def is_blank(cell):
    glyph, (fg, bg, bold, underline, blink, reverse) = cell
    return glyph == " " and bg <= 0 and not underline and not reverse


def minimal_repaint(info, rows, tight=False):
    """Attributes off, clear, then the runs of non-blank cells, each
    cursor-addressed, with the fewest attribute changes. Tight: a gap
    between runs of a row is crossed by the shortest of the address, a move
    to the right, or blanks (where the attributes in force leave blanks
    blank)."""
    out = info.cap("sgr0") + info.cap("clear")
    attrs = None
    for r, row in enumerate(rows):
        c = 0
        cursor = None  # the column the cursor is at, in this row
        while c < COLS:
            if is_blank(row[c]):
                c += 1
                continue
            moves = [info.cap("cup", r, c)]
            if tight and cursor is not None:
                moves.append(info.cap("cuf", c - cursor))
                if attrs is not None and not attrs[3] and not attrs[5]:
                    moves.append(b" " * (c - cursor))
            out += min(moves, key=len)
            while c < COLS and not is_blank(row[c]):
                glyph, look = row[c]
                out += info.attributes(attrs, look)
                attrs = look
                out += glyph.encode("utf-8")
                c += 1
            cursor = c
    return len(out)


def measure(program, term, quiet, rows):
    with common.scratch_dir() as work:
        host = common.copy_demo_host(work)
        common.prime_settings(program, host)
        info = Terminfo(term)
        pane = Pane(program, host, term, work, rows)
        try:
            results = []
            steps = [("first screen (start-up)", None, FIRST_SCREEN_TARGET)] + STEPS
            for name, key, target in steps:
                sent = pane.until_quiet(quiet, 0) if key is None else pane.key(key, quiet)
                cells = pane.cells()
                # Leaving must also undo the program's modes, whatever it draws.
                leaving = len(info.cap("rmkx") + info.cap("rmcup")) if key == "Q" else 0
                results.append((name, sent, minimal_repaint(info, cells) + leaving,
                                minimal_repaint(info, cells, tight=True) + leaving, target))
        finally:
            pane.close()
    return results


def main(argv):
    parser = argparse.ArgumentParser(description="bytes sent to the terminal per key")
    parser.add_argument("--binary")
    parser.add_argument("--quiet-ms", type=int, default=300,
                        help="silence that ends the output of one key (default 300)")
    parser.add_argument("--term", action="append", help="a terminal type (default: "
                        + ", ".join(TERMS) + ")")
    parser.add_argument("--rows", type=int, action="append",
                        help=f"the pane's rows, 21 or more (default {ROWS})")
    args = parser.parse_args(argv)
    program = common.binary(args.binary)
    if subprocess.run(["tmux", "-V"], capture_output=True).returncode != 0:
        sys.exit("tmux is needed")

    missed = 0
    for term in args.term or TERMS:
        # curses reads one terminal type per process: each is measured in a
        # child of its own.
        sys.stdout.flush()
        child = os.fork()
        if child == 0:
            os._exit(report(program, term, args.quiet_ms / 1000.0, args.rows or [ROWS]))
        _, status = os.waitpid(child, 0)
        missed += os.waitstatus_to_exitcode(status) != 0
    return 1 if missed else 0


def report(program, term, quiet, heights):
    """Prints the tables of one terminal type; 1 when a target is missed."""
    missed = 0
    sent_at = {}
    for rows in heights:
        results = measure(program, term, quiet, rows)
        sent_at[rows] = [(name, sent) for name, sent, _, _, _ in results]
        print(f"Bytes sent per key: demo host, {COLS} x {rows}, TERM={term}")
        print(f"{'step':26} {'bytes':>6} {'minimal':>8} {'ratio':>7}  {'target':16} "
              f"{'tight':>6} {'ratio':>6}")
        for name, sent, minimal, tight, target in results:
            ratio = sent / minimal if minimal else float("inf")
            ok = ratio <= target
            missed += not ok
            print(f"{name:26} {sent:6d} {minimal:8d} {ratio:6.2f}x  <= {target:.2f}x "
                  f"{'met   ' if ok else 'MISSED'}  {tight:6d} {sent / tight:5.2f}x")
        print(flush=True)
    if len(heights) > 1:
        print(f"Bytes sent per key at each height, TERM={term}")
        print(f"{'step':26} " + " ".join(f"{f'{COLS} x {r}':>8}" for r in heights))
        for i, (name, _) in enumerate(sent_at[heights[0]]):
            print(f"{name:26} " + " ".join(f"{sent_at[r][i][1]:8d}" for r in heights))
        totals = [sum(sent for _, sent in sent_at[r]) for r in heights]
        print(f"{'all keys':26} " + " ".join(f"{t:8d}" for t in totals))
        print(flush=True)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
