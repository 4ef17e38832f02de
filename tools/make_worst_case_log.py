#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the worst-case call log: 50 entries of about 2 MB each (about
100 MB in all), CR LF line ends, lines of every kind and of every length up
to 200 characters. With --short, the log of a busy host instead: many short
entries (by default 1,000,000), each a header, a connection line, a
statistics line and a message line.

Every line is one the parser must read to its end: a line text longer than
82 characters continues with a kind character of its own section at each
continuation point, and no continuation falls on the newline, so each entry
is read from its header to the next one. The output is the same for the
same arguments.

Usage: make_worst_case_log.py PATH [--entries N] [--megabytes M] [--seed S]
       make_worst_case_log.py PATH --short [--entries N] [--seed S]
"""

import argparse
import random

LINE_TEXT_MAX = 82       # characters a parser read takes after the kind
LONGEST_LINE = 200       # kind character and text, without the line end
CONTINUATIONS = (LINE_TEXT_MAX, 2 * LINE_TEXT_MAX + 1)  # text indexes read as kinds

CONNECTION = [
    "Connected to 'Node {n} BBS', {b}",
    "Used ZMODEM-{b}",
    "Call Tried {n} times",
    "Connection Failure after {b} seconds",
    "({c}) Sending aborted",
    "({c}) Receiving aborted",
    "({c}) Sending and Receiving failed",
    "Dialing {n}",
]
STATISTICS = [
    " Compression: {c}%",
    " Total: {n} msgs, {b}k",
    " Local: {n} msgs, {b}k",
    " Dead: {n} msgs, {b}k",
    " @{n}: {c} msgs, {b}k",
    " Received file NET{c}.ZIP",
    " Speed: {b} cps",
]
MESSAGES = [
    ("+", "NET{c}.ZIP {b}"),
    ("1", "Unknown subtype of {c} from @{n}"),
    ("2", "Cannot execute NETWRK{c}"),
    ("3", "Bad program NETWRK{c}"),
    ("4", "Unknown main type {c}"),
    ("5", "Net edit message from @{n}"),
    ("6", "Old network update {c}"),
    ("7", "Node @{n} not allowed on sub {c}"),
    ("8", "Out of memory for type {c}/{b}"),
    ("9", "Duplicate post (subtype {c})"),
    ("S", "Sub request SUB{c}, from @{n}, Tried to subscribe"),
    ("S", "Sub request SUB{c}, from @{n}, Successfully subscribed"),
    ("M", "Mail from @{n} to #{c}"),
    ("R", "Return receipt {b}"),
]
FILLER = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;'()@-/"


def header(rng, number):
    node = rng.randrange(1, 65536)
    sent, rcvd = rng.randrange(10000), rng.randrange(10000)
    return ("=%02d/%02d/93 %02d:%02d:%02d %s %6d S:%5d R:%6d" %
            (number % 12 + 1, number % 28 + 1, number % 24, number % 60, (number * 7) % 60,
             rng.choice("TFtf"), node, sent, rcvd)).ljust(66) + "TideNet"


def line(rng, kind, pattern, continuation_kinds):
    """One physical line of 1 to LONGEST_LINE characters from the pattern,
    padded with filler to a random length."""
    text = pattern.format(n=rng.randrange(1, 65536), b=rng.randrange(100000), c=rng.randrange(100))
    length = rng.randrange(0, LONGEST_LINE)  # text characters after the kind
    while length in CONTINUATIONS:          # the newline would be read as a blank line
        length = rng.randrange(0, LONGEST_LINE)
    text = (text + " " + FILLER * 3)[:length] if length > len(text) else text[:length]
    chars = list(text)
    for at in CONTINUATIONS:
        if at < len(chars):
            chars[at] = rng.choice(continuation_kinds)
    return kind + "".join(chars)


def entry(rng, number, size):
    lines = [header(rng, number)]
    budget = size - len(lines[0])

    def add(text):
        nonlocal budget
        lines.append(text)
        budget -= len(text) + 2

    # The smaller sections first, then message lines until the entry is full.
    for _ in range(max(1, size // 40000)):
        add(line(rng, "-", rng.choice(CONNECTION), "-"))
    add("")
    for _ in range(max(1, size // 40000)):
        add(line(rng, "!", rng.choice(STATISTICS), "!"))
    add("")
    message_kinds = "123456789+MSR"
    while budget > 0:
        kind, pattern = rng.choice(MESSAGES)
        add(line(rng, kind, pattern, message_kinds))
    return "\r\n".join(lines) + "\r\n"


def short_entry(rng, number):
    """A header and one line of each section: about 170 bytes."""
    lines = [header(rng, number),
             "-" + rng.choice(CONNECTION).format(n=rng.randrange(1, 65536), b=rng.randrange(100000),
                                                 c=rng.randrange(100)),
             "!" + rng.choice(STATISTICS).format(n=rng.randrange(1, 65536), b=rng.randrange(100000),
                                                 c=rng.randrange(100))]
    kind, pattern = rng.choice(MESSAGES)
    lines.append(kind + pattern.format(n=rng.randrange(1, 65536), b=rng.randrange(100000),
                                       c=rng.randrange(100)))
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("path")
    parser.add_argument("--entries", type=int, help="default 50, or 1000000 with --short")
    parser.add_argument("--short", action="store_true", help="many short entries")
    parser.add_argument("--megabytes", type=float, default=100.0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    entries = args.entries or (1000000 if args.short else 50)
    per_entry = int(args.megabytes * 1000 * 1000 / entries)
    with open(args.path, "w", newline="", encoding="ascii") as out:
        for number in range(entries):
            out.write(short_entry(rng, number) if args.short else entry(rng, number, per_entry))


if __name__ == "__main__":
    main()
