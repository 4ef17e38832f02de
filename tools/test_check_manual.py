#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Tests of the manual and usage comparison on small texts shaped like the
usage text and like groff's plain-text rendering of the manual."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manual  # noqa: E402

USAGE = """Usage: kestravo [CONFIG | C] [L=n | LOG=n]
       kestravo --help

Options (in upper or lower case):
  CONFIG, C      setup: read the host's files
                 and write KESTRAVO.DAT anew
  L=n, LOG=n     open log n
  --help         show this text and exit

Keys:
  Q        quit
  [  ]     previous / next entry
A cursor key arrives as 0 and its scan code: PgDn (81) acts as Q, and
Left (75) as K, which does nothing.

Files:
  KESTRAVO.DAT   the settings
  NETDATn.LOG    the call logs
"""

MANUAL = """NAME
       kestravo - viewer

DESCRIPTION
       Shows logs.

SYNOPSIS
       kestravo [C|CONFIG] [L=n|LOG=n]
       kestravo --help

OPTIONS
       C, CONFIG
              Run setup.

       L=n, LOG=n
              Open log n.

       --help Print the usage.

KEYS
   Entry view
       Q      Quit.

       [      Previous entry.

       ]      Next entry.

   Cursor and function keys
       A  key  without a character of its own: PgDn acts as Q and quits; the
       others do nothing.

FILES
       KESTRAVO.DAT
              The settings.

       NETDATn.LOG
              The logs, in the log directory.

EXIT STATUS
       0      After Q.

BUGS
       Report them.

AUTHORS
       The developers.

COPYRIGHT
       Copyright 2026.

SEE ALSO
       less(1)

Kestravo 1.001                    2026-12-23                       KESTRAVO(1)
"""


class Compare(unittest.TestCase):
    def test_agreeing_texts(self):
        self.assertEqual(check_manual.compare(USAGE, MANUAL), [])

    def test_each_disagreement_is_reported(self):
        # (name, text changed, old, new, expected problem)
        cases = [
            ("option missing from the synopsis", "manual", "[L=n|LOG=n]", "",
             "option L=n of the usage text is not in the SYNOPSIS"),
            ("option only in the synopsis", "manual", "[C|CONFIG]", "[C|CONFIG] [X=n]",
             "option X=n of the SYNOPSIS is not in the usage text"),
            ("option not described", "manual", "--help Print", "-h Print",
             "option --help is not described under OPTIONS"),
            ("key not described", "manual", "       ]      Next entry.\n", "",
             "key ] of the usage text is not described under KEYS"),
            ("key only in the manual", "manual", "       Q      Quit.\n",
             "       Q      Quit.\n\n       T      Totals.\n",
             "key T of the manual is not in the usage text"),
            ("scan key the manual leaves out", "manual", "PgDn acts as Q", "PgDn quits",
             "the manual does not say that PgDn acts as Q"),
            ("scan code of another character", "usage", "PgDn (81)", "PgDn (82)",
             "usage text: PgDn (82) cannot act as Q"),
            ("file not described", "usage", "  NETDATn.LOG", "  STATUS.DAT ",
             "file STATUS.DAT is not described under FILES"),
            ("a placeholder run into a file name", "manual", "       NETDATn.LOG\n",
             "       logdirNETDATn.LOG\n",
             "logdirNETDATn.LOG: a word runs into the file name NETDATn.LOG"),
            ("section missing", "manual", "SEE ALSO\n       less(1)\n", "",
             "the manual page has no SEE ALSO section"),
            ("no date", "manual", "2026-12-23", "          ",
             "the manual page's footer has no date"),
        ]
        for name, which, old, new, expected in cases:
            usage, manual = USAGE, MANUAL
            if which == "usage":
                self.assertIn(old, usage)
                usage = usage.replace(old, new)
            else:
                self.assertIn(old, manual)
                manual = manual.replace(old, new)
            with self.subTest(name):
                self.assertIn(expected, check_manual.compare(usage, manual))

    def test_a_usage_text_without_options_or_keys_is_a_problem(self):
        self.assertIn("the usage text lists no options or no keys",
                      check_manual.compare("Usage: kestravo\n", MANUAL))


if __name__ == "__main__":
    unittest.main()
