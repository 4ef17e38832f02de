#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The demo host shows every screen: runs the program in transcript mode on a
scratch copy of demo/ and looks for the lines that each kind of log line
makes on its screen.

    python3 tools/test_demo_screens.py KESTRAVO_BINARY

Exit status 77 (skipped) when the program writes no transcript pages.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = None

# The keys of one run: entry 1 with its node pages, files and sub requests;
# the totals view with its sub requests, errors (two pauses: after the 20th
# line and at the end) and files; then log 2 and its second entry; log 1.
KEYS = b"MMF R TR E  F S2\n]S1\nQ"

# (what the demo host shows, lines that must stand on one screen)
EXPECTED = [
    ("a call to a node", ["Analysis of NETDAT0.LOG entry number 1:", "   To  : @1 (HarborNet)",
                          "   Protocol Used: Zmodem", "            Compression: 38%"]),
    ("a call from a node", ["Analysis of NETDAT2.LOG entry number 2:",
                            "   From: @6502 (HarborNet)", "            Received   : -1k"]),
    ("an amount the host did not tally", ["Analysis of NETDAT2.LOG entry number 1:",
                                          "            Sent       : -1k"]),
    ("a direction in lower case", ["Analysis of NETDAT1.LOG entry number 1:",
                                   "   To  : @1 (HarborNet)"]),
    ("the entry's labels", ["(More Nodes)", "(Files Received)", "(Sub Requests)",
                            "Command (Q,?,[,],G,L,T,R,M,F,S):"]),
    ("the third node page with the dead-net line and a node above 32767",
     ["     @40000             DEAD.NET", "   Messages: 3       Messages: 2",
      "   Size    : 6k      Size    : 4k"]),
    ("the files screen", ["Files Received:", "    Got NEWS1105.ZIP",
                          "   Got mail from Group or Net Coordinator.", "   Sent sub info"]),
    ("the sub requests of an entry", ["Requests for your sub(s):",
                                      "    Sub Type 2100 - Added @17 as a subscriber.",
                                      "    Sub Type 2100 - Removed @6502 from sub."]),
    ("the totals", ["Totals for NETDAT0.LOG", "            Sent       : 90k",
                    "(Sub Requests)  (More Nodes)  (Files Received)  (Errors Recieved)"]),
    ("every kind of sub request and response",
     ["Requests for your sub(s):",
      "    Sub Type 2100 - @1034 tried to re-subscribe!",
      "    Sub Type 5150 - @220 Tried to subscribe, but this sub is not REQuestable!",
      "    Sub Type 3000 - @220  tried to add/drop, but you don't host this sub!",
      "Responses to your request(s):",
      "    Sub Type 4800 - Successfully subscribed to sub.",
      "    Sub Type 3900 - Was un-subscribed from sub.",
      "Unknown Response Type"]),
    # The list is longer than the screen, so its heading has scrolled away
    # at the pause after the twentieth line.
    ("every kind of error, first page",
     ["    Unknown Subtype 77 from @1034", "    Tried 3 times, no carrier",
      "    Connection Failure", "    Sending Data Error: Line Noise",
      "    Couldn't run DE27.EXE", "    Bad DE40.EXE", "    Receiving Data Error: Bad Password",
      "    Unknown message type 212", "    Unwanted Netedit message",
      "    Outdated network update",
      "    Sending Data Error:     Receiving Data Error: No Network",
      "    Sending Data Error: Unknown Error", "    Did not allow @6502 to post on 2100",
      "    Out of Memory for type 2/15", "    Duplicate Post(s) on subtype 2100"]),
    ("a pause after the twentieth error line",
     ["    Duplicate Post(s) on subtype 5150\nHit a key...\n"
      "    Duplicate Post(s) on subtype 3000\n"]),
    ("the files of the whole log", ["Files Received:", "    Got QNEWS45.ZIP"]),
]


def run_tour():
    with tempfile.TemporaryDirectory(prefix="kestravo-demo-screens-") as work:
        host = os.path.join(work, "demo")
        shutil.copytree(os.path.join(ROOT, "demo"), host)
        result = subprocess.run([BINARY], cwd=host, input=KEYS, capture_output=True, timeout=60)
    pages = result.stdout.decode("utf-8", "replace").split("\f\n")
    return result.returncode, [page for page in pages if page.strip()]


class DemoHostScreens(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.pages = run_tour()

    def test_the_run_ends_in_order(self):
        self.assertEqual(self.status, 0)
        self.assertIn("     Thank you for using Kestravo 1.001.\n", self.pages[-1])

    def test_every_screen_is_shown(self):
        for name, lines in EXPECTED:
            with self.subTest(name):
                self.assertTrue(any(all(line in page for line in lines) for page in self.pages),
                                f"no screen shows all of {lines}")


def main():
    global BINARY
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    probe = subprocess.run([BINARY], input=b"", capture_output=True, timeout=60,
                           cwd=tempfile.gettempdir())
    if b"\f\n" not in probe.stdout:
        print("the program writes no transcript pages: skipped")
        sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
