#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Tests of the demo host generator: the header layout the viewer reads by
position, the host records, the description checks and the --check mode."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo  # noqa: E402

HOST = "host logdir=logs/ datadir=data/ version=38\n"
MINIMAL = HOST + "log 0\ncall 01/02/96 03:04:05 to 7 sent 1 received 2 net Net\nlog 1\nlog 2\n"


class HeaderLayout(unittest.TestCase):
    def test_fields_stand_where_the_viewer_reads_them(self):
        # (arguments, {offset: expected text at that offset})
        cases = [
            (("11/05/96", "02:10:05", "T", 40000, "45", "212", "14400", "HarborNet"),
             {1: "11/05/96", 10: "02:10:05", 19: "T", 21: "40000 ", 31: "  45", 40: " 212",
              66: "HarborNet"}),
            (("11/05/96", "02:10:05", "F", 1, "9999", "0", "", "N"),
             {19: "F", 21: "1     ", 31: "9999", 40: "   0", 66: "N"}),
        ]
        for args, expected in cases:
            line = make_demo.header_line(*args)
            with self.subTest(args=args):
                self.assertEqual(line[0], "=")
                for offset, text in expected.items():
                    self.assertEqual(line[offset:offset + len(text)], text, f"offset {offset}")
                self.assertNotEqual(line[30], "T")
                self.assertNotEqual(line[39], "T")
                self.assertEqual(len(line), 66 + len(args[-1]))

    def test_marked_amounts_put_T_at_the_end_of_their_label(self):
        cases = [("T", "5", 30, 39), ("5", "T", 39, 30), ("T", "T", None, None)]
        for sent, received, marked, unmarked in cases:
            line = make_demo.header_line("01/02/96", "03:04:05", "T", 7, sent, received, "", "N")
            with self.subTest(sent=sent, received=received):
                if marked is None:
                    self.assertEqual((line[30], line[39]), ("T", "T"))
                else:
                    self.assertEqual(line[marked], "T")
                    self.assertNotEqual(line[unmarked], "T")
                self.assertEqual(line[66:], "N")

    def test_values_that_do_not_fit_their_field_are_refused(self):
        cases = [
            ("1/2/96", "03:04:05", "T", 7, "1", "1", "", "N"),
            ("01/02/96", "03:04:05", "TO", 7, "1", "1", "", "N"),
            ("01/02/96", "03:04:05", "T", 1234567, "1", "1", "", "N"),
            ("01/02/96", "03:04:05", "T", 7, "10000", "1", "", "N"),
            ("01/02/96", "03:04:05", "T", 7, "1", "-1", "", "N"),
            ("01/02/96", "03:04:05", "T", 7, "1", "1", "", "N" * 21),
            ("01/02/96", "03:04:05", "T", 7, "1", "1", "9" * 20, "N"),
        ]
        for args in cases:
            with self.subTest(args=args), self.assertRaises(make_demo.DescriptionError):
                make_demo.header_line(*args)


class HostRecords(unittest.TestCase):
    def test_config_and_status_prefixes(self):
        files = make_demo.host_files(MINIMAL)
        config = files["CONFIG.DAT"]
        self.assertEqual(len(config), 285)
        self.assertEqual(config[123:129], b"logs/\0")
        self.assertEqual(config[204:210], b"data/\0")
        status = files[os.path.join("data", "STATUS.DAT")]
        self.assertEqual(len(status), 104)
        self.assertEqual(int.from_bytes(status[102:104], "little"), 38)

    def test_logs_are_dos_text_and_sections_are_separated(self):
        text = (HOST + "log 0 eof-mark\n"
                "call 01/02/96 03:04:05 to 7 sent 1 received 2 net Net\n"
                "  file A.ZIP\n  protocol Zmodem 900\n  total 3 4\n"
                "call 01/02/96 04:04:05 from 8 net Net\nlog 1\nlog 2\n")
        log = make_demo.host_files(text)[os.path.join("logs", "NETDAT0.LOG")]
        self.assertTrue(log.endswith(b"\r\n\x1a"))
        lines = log[:-1].decode().split("\r\n")
        # Events are grouped by section whatever their order in the description.
        self.assertEqual([line[:1] for line in lines],
                         ["=", "-", "", "!", "", "+", "", "=", ""])
        self.assertNotIn(b"\n", log.replace(b"\r\n", b""))

    def test_description_errors_name_their_line(self):
        cases = [
            ("unknown event", HOST + "log 0\ncall 01/02/96 03:04:05 to 7\n  bogus 1\n", "line 4"),
            ("wrong argument count", HOST + "log 0\ncall 01/02/96 03:04:05 to 7\n  total 1\n",
             "line 4"),
            ("file text over 20", HOST + "log 0\ncall 01/02/96 03:04:05 to 7\n"
             "  file VERYLONGNAME.ZIP\n", "line 4"),
            ("event before call", HOST + "log 0\n  total 1 2\n", "line 3"),
            ("log out of range", HOST + "log 3\n", "line 2"),
            ("missing log", HOST + "log 0\nlog 1\n", "log 2"),
            ("no host", "log 0\nlog 1\nlog 2\n", "host"),
        ]
        for name, text, where in cases:
            with self.subTest(name), self.assertRaises(make_demo.DescriptionError) as caught:
                make_demo.host_files(text)
            self.assertIn(where, str(caught.exception))


class CheckMode(unittest.TestCase):
    def setUp(self):
        self.files = make_demo.host_files(MINIMAL)
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        make_demo.write_host(self.files, self.dir)

    def tearDown(self):
        self.scratch.cleanup()

    def test_fresh_host_passes_also_after_a_run_left_its_settings(self):
        self.assertEqual(make_demo.check_host(self.files, self.dir), [])
        with open(os.path.join(self.dir, "KESTRAVO.DAT"), "w") as f:
            f.write("\nlogs/\n38\n")
        self.assertEqual(make_demo.check_host(self.files, self.dir), [])

    def test_changed_missing_and_extra_files_are_reported(self):
        log = os.path.join(self.dir, "logs", "NETDAT0.LOG")
        with open(log, "r+b") as f:
            f.write(b"+")
        os.remove(os.path.join(self.dir, "logs", "NETDAT2.LOG"))
        with open(os.path.join(self.dir, "logs", "NETDAT3.LOG"), "w") as f:
            f.write("=\n")
        self.assertEqual(make_demo.check_host(self.files, self.dir), [
            f"missing: {os.path.join('logs', 'NETDAT2.LOG')}",
            f"not made by the generator: {os.path.join('logs', 'NETDAT3.LOG')}",
            f"differs: {os.path.join('logs', 'NETDAT0.LOG')}",
        ])


class ShippedDescription(unittest.TestCase):
    def test_every_event_kind_is_used(self):
        # The demo host is meant to show every screen and every coded text.
        with open(make_demo.DEFAULT_DESCRIPTION) as f:
            used = {line.split()[0] for line in f if line.startswith("  ")}
        self.assertEqual(set(make_demo.LINE_TEMPLATES) - used, set())


if __name__ == "__main__":
    unittest.main()
