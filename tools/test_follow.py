#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`kestravo --json-lines --follow` end to end, on a scratch copy of the demo
host whose log is appended to, renamed and written anew while it runs.

    python3 tools/test_follow.py KESTRAVO_BINARY

After every way the log changes, the last line of each number is the
entry as `--json-lines` writes it from the log now; the revisions count the
lines of a number before; the logs the follow read before a rotation are
those `--json-lines` gives of the renamed log. A termination signal ends
it with 128 + n, a closed output with SIGPIPE; a selection and L=n apply.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_export  # noqa: E402  (its host runner and its random logs)
from test_export import random_log  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUIET = 2.0  # seconds the log stands still before its last entry is written
with open(test_export.SCHEMA) as schema_file:
    SCHEMA = json.load(schema_file)


def entries_of(data):
    """A log's bytes cut into its entries (each from its '=' line on)."""
    return [part for part in re.split(rb"(?<=\r\n)(?==)", data) if part]


class Follow:
    """A running follow: its lines as they come."""

    def __init__(self, host, *args):
        self.proc = subprocess.Popen([test_export.BINARY, "--json-lines", "--follow", *args],
                                     cwd=host, env=test_export.ENVIRONMENT,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.lines = []
        self.pending = b""

    def read_for(self, seconds):
        """Takes the lines that come within `seconds`."""
        deadline = time.monotonic() + seconds
        fd = self.proc.stdout.fileno()
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                return
            data = os.read(fd, 1 << 16)
            if not data:
                return
            self.pending += data
            *whole, self.pending = self.pending.split(b"\n")
            for line in whole:
                entry = json.loads(line)
                test_export.validate(entry, SCHEMA, SCHEMA)
                self.lines.append(entry)

    def read_until(self, count, seconds=10):
        """Takes lines until there are `count`, or `seconds` have passed."""
        deadline = time.monotonic() + seconds
        while len(self.lines) < count and time.monotonic() < deadline:
            self.read_for(min(0.1, deadline - time.monotonic()))

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        status = self.proc.wait(timeout=10)
        self.read_for(0.1)
        self.proc.stdout.close()
        self.proc.stderr.close()
        return status


def last_of_each(testcase, lines, since=0):
    """Each number's last line without its revision, of the lines from
    `since` on, after checking that every revision counts the lines of its
    number before."""
    count, last = {}, {}
    for at, line in enumerate(lines):
        number = line["number"]
        testcase.assertEqual(line.get("revision", 0), count.get(number, 0), line)
        count[number] = count.get(number, 0) + 1
        entry = dict(line)
        entry.pop("revision", None)
        if at >= since:
            last[number] = entry
    return last


class Followed(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="kestravo-follow-")
        self.host = os.path.join(self.work.name, "host")
        shutil.copytree(os.path.join(ROOT, "demo"), self.host)
        self.follows = []

    def tearDown(self):
        for follow in self.follows:
            if follow.proc.poll() is None:
                follow.stop(signal.SIGKILL)
        self.work.cleanup()

    def log_path(self, n=0):
        return os.path.join(self.host, "logs", f"NETDAT{n}.LOG")

    def append(self, data, n=0):
        with open(self.log_path(n), "ab") as f:
            f.write(data)

    def follow(self, *args):
        follow = Follow(self.host, *args)
        self.follows.append(follow)
        return follow

    def json_lines(self, *args):
        status, out, err = test_export.run(self.host, "--json-lines", *args)
        self.assertEqual((status, err), (0, b""))
        return [json.loads(line) for line in out.decode("utf-8").splitlines()]

    def assert_holds_the_log(self, lines, *args, since=0):
        """The lines from `since` on (where the file followed last was
        started) hold the log now, number for number."""
        last = last_of_each(self, lines, since)
        now = self.json_lines(*args)
        self.assertEqual(sorted(last), [e["number"] for e in now])
        for entry in now:
            self.assertEqual(last[entry["number"]], entry)

    def test_the_entries_there_are_then_those_appended(self):
        follow = self.follow()
        before = self.json_lines()
        follow.read_until(len(before))
        self.assertEqual(follow.lines, before)
        more = entries_of(random_log(7, 5))
        self.append(b"".join(more[:3]) + more[3][:20])  # the fourth within its header
        follow.read_until(len(before) + 3)
        self.assertEqual(len(follow.lines), len(before) + 3)
        self.append(more[3][20:] + more[4])
        follow.read_for(QUIET + 1)
        self.assert_holds_the_log(follow.lines)
        self.assertFalse(any("revision" in line for line in follow.lines))
        self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_an_entry_line_by_line_with_pauses_is_written_again_whole(self):
        follow = self.follow()
        follow.read_for(0.5)
        lines = random_log(3, 1).split(b"\r\n")[:4]
        for line in lines:
            self.append(line + b"\r\n")
            follow.read_for(QUIET + 0.6)
        self.assert_holds_the_log(follow.lines)
        revised = [line for line in follow.lines if "revision" in line]
        self.assertGreaterEqual(len(revised), 1)
        self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_a_rotation_reads_the_old_file_to_its_end_then_the_new_one(self):
        follow = self.follow()
        old_count = len(self.json_lines())
        follow.read_until(old_count)
        # The host's nightly rotation: an append just before it, then the
        # logs renamed and a new NETDAT0 begun.
        self.append(random_log(11, 1))
        for n in (1, 0):
            os.replace(self.log_path(n), self.log_path(n + 1))
        with open(self.log_path(0), "wb") as f:
            f.write(random_log(12, 2))
        follow.read_for(QUIET + 1.5)
        self.append(random_log(13, 2))
        follow.read_for(QUIET + 1.5)
        old = [dict(e, log=0, file="NETDAT0.LOG") for e in self.json_lines("L=1")]
        self.assertEqual(len(old), old_count + 1)
        self.assertEqual(follow.lines[:len(old)], old)
        # Then the new file from its start: each number written before
        # carries its next revision.
        new = follow.lines[len(old):]
        self.assertEqual([e["number"] for e in new], [1, 2, 3, 4])
        self.assertEqual([e.get("revision", 0) for e in new], [1, 1, 1, 1])
        self.assert_holds_the_log(follow.lines, since=len(old))
        self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_a_file_cut_or_written_anew_is_written_again_from_its_start(self):
        for change in ("cut", "same size"):
            with self.subTest(change):
                with open(self.log_path(0), "wb") as f:
                    f.write(random_log(20, 4))
                follow = self.follow()
                follow.read_until(4)
                if change == "cut":
                    with open(self.log_path(0), "r+b") as f:
                        f.truncate(len(entries_of(random_log(20, 4))[0]) + 10)
                else:
                    size = os.path.getsize(self.log_path(0))
                    data = random_log(21, 8)[:size - 2] + b"\r\n"
                    with open(self.log_path(0), "r+b") as f:
                        f.write(data)
                    os.utime(self.log_path(0), (time.time() + 5, time.time() + 5))
                follow.read_for(QUIET + 1.5)
                self.assertGreater(len(follow.lines), 4)
                self.assert_holds_the_log(follow.lines, since=4)
                self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_bad_growth_loses_and_doubles_nothing(self):
        growths = {
            # Bytes of every value but Ctrl-Z, which ends the log.
            "garbage": bytes((k * 7919 + k // 13) % 256 for k in range(20000)).replace(
                b"\x1a", b"\x1b") + b"\r\n",
            "a block of zero bytes": b"\0" * 65536 + b"\r\n",
            "a line longer than any entry": b"y" * (1 << 20) + b"\r\n",
        }
        for name, growth in growths.items():
            with self.subTest(name):
                follow = self.follow()
                follow.read_for(0.5)
                self.append(growth + random_log(30, 2))
                follow.read_for(QUIET + 1)
                self.assert_holds_the_log(follow.lines)
                self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_an_entry_a_byte_at_a_time(self):
        follow = self.follow()
        follow.read_for(0.5)
        for byte in random_log(40, 2)[:300]:
            self.append(bytes([byte]))
            time.sleep(0.004)
        self.append(b"\r\n")
        follow.read_for(QUIET + 1)
        self.assert_holds_the_log(follow.lines)
        self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_a_selection_and_another_log(self):
        call = (b"=11/05/96 02:10:05 T %-6dS:   45k R:  212k  14400 bps          "
                b"HarborNet\r\n-Connected at 14400 'CONNECT 14400'\r\n\r\n")
        with open(self.log_path(1), "wb") as f:
            f.write(random_log(50, 3) + call % 220)
        follow = self.follow("L=1", "--node", "220")
        before = self.json_lines("L=1", "--node", "220")
        follow.read_until(len(before))
        self.assertEqual(follow.lines, before)
        for node in (220, 7, 220):
            self.append(call % node, 1)
        follow.read_for(QUIET + 1)
        self.assertTrue(all(line["node"] == 220 for line in follow.lines))
        self.assertGreater(len(follow.lines), len(before))
        self.assert_holds_the_log(follow.lines, "L=1", "--node", "220")
        self.assertEqual(follow.stop(), 128 + signal.SIGTERM)

    def test_a_termination_signal_ends_it_with_128_and_its_number(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig=sig.name):
                follow = self.follow()
                follow.read_for(0.3)
                self.assertEqual(follow.stop(sig), 128 + sig)
                self.assertEqual(follow.proc.stderr.closed, True)

    def test_a_signal_ends_it_while_its_reader_keeps_it_waiting(self):
        # More lines than the pipe takes, none of them read.
        with open(self.log_path(0), "wb") as f:
            f.write(random_log(1, 3000))
        follow = self.follow()
        time.sleep(1)
        self.assertIsNone(follow.proc.poll())
        follow.proc.send_signal(signal.SIGTERM)
        self.assertEqual(follow.proc.wait(timeout=10), 128 + signal.SIGTERM)
        self.assertEqual(follow.proc.stderr.read(), b"")
        follow.stop()

    def test_a_closed_output_ends_it_at_the_next_line(self):
        follow = self.follow()
        follow.read_for(0.3)
        follow.proc.stdout.close()
        self.append(random_log(60, 2))
        self.assertEqual(follow.proc.wait(timeout=10), -signal.SIGPIPE)
        follow.proc.stderr.close()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    test_export.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()
