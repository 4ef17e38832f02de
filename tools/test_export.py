#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The outputs for scripts and mail, end to end: `kestravo --json` and
`kestravo --report` on scratch copies of the demo host and on hosts made
here.

    python3 tools/test_export.py KESTRAVO_BINARY

- the demo host's document is valid JSON, follows docs/kestravo-log.schema.json
  and says, value by value, what the screens show for entries with every kind
  of line (the screens are read in transcript mode);
- a log full of hostile bytes gives a valid document without a byte below 0x20;
- the documents and the reports of the demo host and of the hostile log are
  byte for byte the checked-in ones under tests/data/;
- a log without entries, a missing log, a host without settings (nothing is
  written), and no terminal at all.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCHEMA = os.path.join(ROOT, "docs", "kestravo-log.schema.json")
DATA = os.path.join(ROOT, "tests", "data")
EXPECTED_REPORT = os.path.join(DATA, "demo_report.txt")
BINARY = None

# No terminal: no TERM, standard input from /dev/null, a UTF-8 locale.
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "TERM"}
ENVIRONMENT["LC_ALL"] = "C.UTF-8"


def run(host, *args, keys=None):
    """The program's status, standard output and standard error."""
    result = subprocess.run([BINARY, *args], cwd=host, capture_output=True, timeout=120,
                            env=ENVIRONMENT,
                            stdin=subprocess.DEVNULL if keys is None else None,
                            input=keys)
    return result.returncode, result.stdout, result.stderr


def snapshot(directory):
    """Every file under the directory with its bytes."""
    files = {}
    for base, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, directory)] = f.read()
    return files


# A validator for the part of JSON Schema the schema uses.
def validate(value, schema, root, path="$"):
    if "$ref" in schema:
        target = root
        for part in schema["$ref"].lstrip("#/").split("/"):
            target = target[part]
        validate(value, target, root, path)
    for sub in schema.get("allOf", []):
        validate(value, sub, root, path)
    if "oneOf" in schema:
        matches = 0
        for sub in schema["oneOf"]:
            try:
                validate(value, sub, root, path)
                matches += 1
            except AssertionError:
                pass
        assert matches == 1, f"{path}: {value!r} matches {matches} of oneOf"
    if "const" in schema:
        assert value == schema["const"], f"{path}: {value!r} is not {schema['const']!r}"
    if "enum" in schema:
        assert value in schema["enum"], f"{path}: {value!r} not in {schema['enum']}"
    kind = schema.get("type")
    if kind is not None:
        checks = {"object": lambda v: isinstance(v, dict), "array": lambda v: isinstance(v, list),
                  "string": lambda v: isinstance(v, str), "boolean": lambda v: isinstance(v, bool),
                  "null": lambda v: v is None,
                  "integer": lambda v: isinstance(v, int) and not isinstance(v, bool)}
        assert checks[kind](value), f"{path}: {value!r} is not of type {kind}"
    if "minimum" in schema:
        assert value >= schema["minimum"], f"{path}: {value} below {schema['minimum']}"
    if "maximum" in schema:
        assert value <= schema["maximum"], f"{path}: {value} above {schema['maximum']}"
    if isinstance(value, dict):
        for name in schema.get("required", []):
            assert name in value, f"{path}: {name} missing"
        properties = schema.get("properties", {})
        extra = schema.get("additionalProperties", True)
        for name, member in value.items():
            if name in properties:
                validate(member, properties[name], root, f"{path}.{name}")
            elif extra is False:
                raise AssertionError(f"{path}: unexpected member {name}")
            elif isinstance(extra, dict):
                validate(member, extra, root, f"{path}.{name}")
    if isinstance(value, list):
        if "maxItems" in schema:
            assert len(value) <= schema["maxItems"], f"{path}: more than {schema['maxItems']}"
        if "items" in schema:
            for i, item in enumerate(value):
                validate(item, schema["items"], root, f"{path}[{i}]")


def checked_in(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def pages_of(output):
    return [page.split("\n") for page in output.decode("utf-8").split("\f\n") if page.strip()]


class DemoHost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="kestravo-export-")
        cls.host = os.path.join(cls.work.name, "demo")
        shutil.copytree(os.path.join(ROOT, "demo"), cls.host)
        with open(SCHEMA) as f:
            cls.schema = json.load(f)
        cls.documents = {}
        for log in range(3):
            status, out, err = run(cls.host, "--json", f"L={log}")
            assert status == 0, err
            cls.documents[log] = out

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def document(self, log):
        return json.loads(self.documents[log].decode("utf-8"))

    def screens(self, log, entry, keys):
        """The transcript pages of the viewer started on this entry."""
        status, out, _ = run(self.host, f"L={log}", f"E={entry}", keys=keys)
        self.assertEqual(status, 0)
        return pages_of(out)

    def test_each_log_is_one_valid_document_of_its_schema(self):
        for log in range(3):
            with self.subTest(log=log):
                raw = self.documents[log]
                self.assertEqual(raw.count(b"\n"), 1)
                self.assertTrue(raw.endswith(b"}\n"))
                doc = self.document(log)
                validate(doc, self.schema, self.schema)
                self.assertEqual(doc["log"]["file"], f"NETDAT{log}.LOG")
                self.assertEqual(doc["log"]["path"], f"logs/NETDAT{log}.LOG")
                self.assertEqual(doc["log"]["entries"], len(doc["entries"]))

    def test_each_document_is_the_checked_in_one(self):
        for log in range(3):
            with self.subTest(log=log):
                self.assertEqual(self.documents[log], checked_in(f"demo_NETDAT{log}.json"))

    def test_one_entry_with_E(self):
        status, out, _ = run(self.host, "--json", "E=4")
        self.assertEqual(status, 0)
        doc = json.loads(out)
        self.assertEqual([e["number"] for e in doc["entries"]], [4])
        self.assertEqual(doc["totals"], self.document(0)["totals"])

    # Entries with every kind of line: nodes over three pages, every kind of
    # file, error, duplicate post, sub request and response, both directions,
    # a lower-case direction, and amounts the host did not tally.
    ENTRIES = [(0, 1), (0, 2), (0, 4), (0, 5), (0, 6), (1, 1), (2, 1), (2, 2), (2, 3)]

    def test_entries_say_what_their_screens_show(self):
        for log, number in self.ENTRIES:
            with self.subTest(log=log, entry=number):
                entry = self.document(log)["entries"][number - 1]
                self.assertEqual(entry["number"], number)
                self.check_summary(entry, self.screens(log, number, b"")[0])
                self.check_nodes(entry, log, number)
                self.check_files(entry, self.detail_screen(log, number, b"F"))
                self.check_errors(entry, self.detail_screen(log, number, b"E"))
                self.check_subrequests(entry, self.detail_screen(log, number, b"R"))

    def detail_screen(self, log, number, key):
        pages = self.screens(log, number, key)
        # Offered: the detail screen waits at its end; not offered: the entry again.
        return pages[1] if "Hit a key..." in "\n".join(pages[1]) else []

    def check_summary(self, entry, screen):
        left = [line[:44].rstrip() for line in screen]
        text = "\n".join(screen)
        direction = {"to": "To  ", "from": "From"}.get(entry["direction"])
        if direction:
            self.assertIn(f"   {direction}: @{entry['node']} ({entry['network']})"[:44].rstrip(),
                          left)
        else:
            self.assertFalse(re.search(r"^   (To  |From):", text, re.M))
        for label, value in (("Date", "date"), ("Time", "time"), ("Connection", "connection"),
                             ("Protocol Used", "protocol")):
            self.assertIn(f"   {label}: {entry[value]}"[:44].rstrip(), left)

        def shown(amount):
            return -1 if amount is None else amount

        row = {m.group(1).strip(): m.group(2)
               for line in screen for m in re.finditer(r"(\w[\w ]*?)\s*: (-?\d+[k%]?)", line)}
        self.assertEqual(row["Sent"], f"{shown(entry['sent_k'])}k")
        self.assertEqual(row["Received"], f"{shown(entry['received_k'])}k")
        self.assertEqual(row["Compression"], f"{entry['compression_percent']}%")
        totals_rows = [line for line in screen if line.startswith("            Messages")]
        self.assertEqual(totals_rows, [f"            Messages   : {entry['total_messages']}"])
        self.assertIn(f"            Size       : {entry['total_size_k']}k", screen)
        self.assertRegex(text, rf"Messages: {entry['local_messages']}\b")
        self.assertRegex(text, rf"Size    : {entry['local_size_k']}k")
        for name in ("sent_k", "received_k"):
            self.assertEqual(entry[name] is None, name in entry["not_tallied"])

    def check_nodes(self, entry, log, number):
        shown = []
        pages = self.screens(log, number, b"M" * (len(entry["nodes"]) // 4))
        for page in pages:
            if not page[0].startswith("Analysis of"):
                continue
            labels = re.findall(r"@\d+|DEAD\.NET", page[15] if len(page) > 15 else "")
            messages = re.findall(r"Messages: (\d+)", page[16] if len(page) > 16 else "")
            sizes = re.findall(r"Size    : (\d+)k", page[17] if len(page) > 17 else "")
            shown.extend(zip(labels, map(int, messages), map(int, sizes)))
        expected = [("DEAD.NET" if n["dead_net"] else f"@{n['node']}", n["messages"], n["size_k"])
                    for n in entry["nodes"]]
        self.assertEqual(shown[:len(expected)], expected)
        for n in entry["nodes"]:
            self.assertEqual(n["dead_net"], n["node"] == 0)

    def check_files(self, entry, screen):
        if not entry["files"]:
            self.assertEqual(screen, [])
            return
        start = screen.index("Files Received:") + 1
        self.assertEqual([line.strip() for line in screen[start:start + len(entry["files"])]],
                         [f["text"] for f in entry["files"]])

    def check_errors(self, entry, screen):
        if not entry["errors"] and not entry["duplicate_subtypes"]:
            self.assertEqual(screen, [])
            return
        # A plain text without its line end is followed on its line by the
        # next item: look for each item in order in the text of the screen.
        text = "\n".join(screen[screen.index("Errors:") + 1:])
        at = 0
        items = [e["text"] for e in entry["errors"] if e["kind"] != "unknown_code"]
        items += [f"Duplicate Post(s) on subtype {s}" for s in entry["duplicate_subtypes"]]
        for item in items:
            found = text.find("    " + item, at)
            self.assertGreaterEqual(found, 0, f"{item!r} not shown after {text[:at]!r}")
            at = found + 4 + len(item)
        for e in entry["errors"]:
            self.assertEqual(e["kind"] == "plain", not e["raw"].startswith("-"))

    def check_subrequests(self, entry, screen):
        if not entry["sub_requests"]:
            self.assertEqual(screen, [])
            return
        requests = screen.index("Requests for your sub(s):")
        responses = screen.index("Responses to your request(s):")

        def line(item):
            return item["text"] if item["kind"].startswith("unknown") else "    " + item["text"]

        self.assertEqual(screen[requests + 1:responses],
                         [line(s) for s in entry["sub_requests"] if not s["response"]])
        shown = [line(s) for s in entry["sub_requests"] if s["response"]]
        pairs = screen[responses + 1:responses + 1 + 2 * len(shown)]
        self.assertEqual(pairs[1::2], shown)
        self.assertEqual(pairs[0::2], [s["raw"] for s in entry["sub_requests"] if s["response"]])

    def test_totals_say_what_the_totals_view_shows(self):
        for log in range(3):
            with self.subTest(log=log):
                totals = self.document(log)["totals"]
                screen = self.screens(log, 1, b"T")[1]
                self.assertEqual(screen[0], f"Totals for NETDAT{log}.LOG")
                self.assertIn(f"            Sent       : {totals['sent_k']}k", "\n".join(screen))
                self.assertIn(f"            Received   : {totals['received_k']}k",
                              "\n".join(screen))
                self.assertIn(f"            Size       : {totals['total_size_k']}k", screen)
                requests = self.screens(log, 1, b"TR")
                if totals["sub_requests"]:
                    page = requests[2]
                    self.assertEqual(page[0], str(len(totals["sub_requests"])))
                    # Requests first, then responses, as the screen lists them.
                    ordered = sorted(totals["sub_requests"], key=lambda s: s["response"])
                    decoded = [s["text"] if s["kind"].startswith("unknown") else "    " + s["text"]
                               for s in ordered]
                    shown = [l for l in page[2:] if l and not l.startswith(("Responses", "Hit"))]
                    self.assertEqual(shown, [d for d in decoded if d])

    def test_the_report_is_the_checked_in_text(self):
        status, out, err = run(self.host, "--report")
        self.assertEqual((status, err), (0, b""))
        with open(EXPECTED_REPORT, "rb") as f:
            self.assertEqual(out.decode("utf-8"), f.read().decode("utf-8"))
        for line in out.decode("utf-8").splitlines():
            self.assertLessEqual(len(line), 80, line)

    def test_the_report_uses_ascii_stand_ins_outside_a_utf8_locale(self):
        env = dict(ENVIRONMENT, LC_ALL="C")
        result = subprocess.run([BINARY, "--report", "L=2"], cwd=self.host, env=env,
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(all(b < 0x80 for b in result.stdout))


# Bytes no text may pass on: ESC sequences, a C1 control, BEL, DEL, the
# console's own colour escapes (0x06, 0x02), printf directives, quotes,
# backslashes and bytes 0x80-0xFF.
HOSTILE = b"\x1b[2J\x9b1m\x07\x85%n%s\"q\\\x7f\xe9\xff\x01\x06G\x02"
# What the screen's glyph table makes of them.
HOSTILE_GLYPHS = "\u2190[2J\u00a21m\u2022\u00e0%n%s\"q\\\u2302\u0398\u00a0\u263a\u2660G\u263b"


def hostile_log():
    """One entry with every kind of line, each carrying the hostile bytes, a
    NUL in a line, then a Ctrl-Z and bytes after it."""
    h = HOSTILE
    lines = [b"=01/02/93 12:34:56 T  65535 S:   12k R:T   34k" + b" " * 20 + h[:20],
             b"-Connected at 9600 '" + h + b"', x",
             b"-Used " + h,
             b"-Tried " + h,
             b"-(3) Sending " + h,
             b"",
             b"!Compression: 5%",
             b"! @12: 3 msgs, 4k",
             b"",
             b"+" + h[:19],
             b"+A\x00B.ZIP",
             b"1 a b c @" + h + b"@x",
             b"2 e" + h + b"e",
             b"4 a b c " + h,
             b"7 @" + h + b" a b c d " + h,
             b"8 a b c d " + h + b"/" + h,
             b"9 Duplicate post (subtype 7)",
             b"S Sub request " + h + b", from @12, Added as subscriber",
             b"S Sub request " + h + b", Successfully subscribed"]
    return b"\r\n".join(lines) + b"\r\n\x1a" + h


def control_free(value):
    """No character of any text of the document is a control."""
    if isinstance(value, dict):
        return all(control_free(v) for v in value.values())
    if isinstance(value, list):
        return all(control_free(v) for v in value)
    if isinstance(value, str):
        return all(ord(c) >= 0x20 and not 0x7F <= ord(c) <= 0x9F for c in value)
    return True


class MadeHosts(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="kestravo-export-")
        self.host = os.path.join(self.work.name, "host")
        shutil.copytree(os.path.join(ROOT, "demo"), self.host)

    def tearDown(self):
        self.work.cleanup()

    def write_log(self, data, log=0):
        with open(os.path.join(self.host, "logs", f"NETDAT{log}.LOG"), "wb") as f:
            f.write(data)

    def test_a_hostile_log_gives_a_valid_document_of_glyphs(self):
        self.write_log(hostile_log())
        status, out, err = run(self.host, "--json")
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, checked_in("hostile_log.json"))
        self.assertTrue(out.endswith(b"\n"))
        self.assertEqual([b for b in out[:-1] if b < 0x20], [])
        doc = json.loads(out.decode("utf-8", "strict"))
        with open(SCHEMA) as f:
            schema = json.load(f)
        validate(doc, schema, schema)
        self.assertTrue(control_free(doc))
        entry = doc["entries"][0]
        self.assertEqual(entry["node"], 65535)
        self.assertEqual(entry["not_tallied"], ["received_k"])
        self.assertEqual(entry["network"], HOSTILE_GLYPHS[:20])
        self.assertEqual(entry["protocol"], HOSTILE_GLYPHS[:20])  # cut to its field
        errors = {e["kind"]: e for e in entry["errors"]}
        self.assertEqual([e["raw"] for e in entry["errors"] if e["kind"] == "plain"],
                         ["Tried " + HOSTILE_GLYPHS, "Sending Data Error: Line Noise"])
        self.assertEqual(errors["unknown_message_type"]["fields"]["type"], HOSTILE_GLYPHS)
        self.assertEqual(errors["unknown_message_type"]["text"],
                         "Unknown message type " + HOSTILE_GLYPHS)
        self.assertTrue({"plain", "unknown_subtype", "program_not_run", "post_not_allowed",
                         "out_of_memory"} <= set(errors))
        self.assertEqual([f["raw"] for f in entry["files"]], [HOSTILE_GLYPHS[:19], "A"])
        self.assertEqual([s["kind"] for s in entry["sub_requests"]], ["added", "subscribed"])
        self.assertEqual(entry["duplicate_subtypes"], [7])

    def test_a_hostile_log_gives_a_report_of_glyphs(self):
        self.write_log(hostile_log())
        status, out, err = run(self.host, "--report")
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, checked_in("hostile_log_report.txt"))
        self.assertEqual([b for b in out if b < 0x20 and b != 0x0A], [])
        for line in out.decode("utf-8", "strict").splitlines():
            self.assertLessEqual(len(line), 80, line)

    def test_a_log_without_entries(self):
        self.write_log(b"")
        status, out, err = run(self.host, "--json")
        self.assertEqual((status, err), (0, b""))
        doc = json.loads(out)
        self.assertEqual((doc["log"]["entries"], doc["entries"]), (0, []))
        self.assertEqual(doc["totals"]["sent_k"], 0)
        status, out, err = run(self.host, "--report")
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out.startswith(b"Call log NETDAT0.LOG (logs/NETDAT0.LOG): 0 calls\n"))

    def test_a_missing_log_is_error_2_with_nothing_on_standard_output(self):
        os.remove(os.path.join(self.host, "logs", "NETDAT1.LOG"))
        for option in ("--json", "--report"):
            with self.subTest(option):
                status, out, err = run(self.host, option, "L=1")
                self.assertEqual(status, 1)
                self.assertEqual(out, b"")
                self.assertEqual(err, b"ERROR (2): Cannot open logs/NETDAT1.LOG\n")

    def test_a_missing_host_file_is_its_fatal_error(self):
        os.remove(os.path.join(self.host, "data", "STATUS.DAT"))
        status, out, err = run(self.host, "--json")
        self.assertEqual((status, out), (1, b""))
        self.assertEqual(err, b"ERROR (4): Cannot open data/STATUS.DAT\n")
        os.remove(os.path.join(self.host, "CONFIG.DAT"))
        status, out, err = run(self.host, "--report")
        self.assertEqual((status, out, err), (1, b"", b"ERROR (3): Cannot open CONFIG.DAT\n"))

    def test_a_host_elsewhere_with_dir(self):
        _, inside, _ = run(self.host, "--json", "L=2")
        for dir_option in (["--dir", self.host], ["--dir=" + self.host]):
            with self.subTest(dir_option[0]):
                status, out, err = run(self.work.name, "--json", "L=2", *dir_option)
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out, inside)
        status, out, err = run(self.work.name, "--report", "--dir", "missing")
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"missing", err)

    def test_nothing_is_written_with_or_without_settings(self):
        before = snapshot(self.host)
        for args in (["--json"], ["--report"], ["--json", "C"], ["--report", "CONFIG"]):
            with self.subTest(args=args):
                status, _, err = run(self.host, *args)
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(snapshot(self.host), before)
        # With a settings file, its log directory is the one read.
        os.rename(os.path.join(self.host, "logs"), os.path.join(self.host, "elsewhere"))
        with open(os.path.join(self.host, "KESTRAVO.DAT"), "w") as f:
            f.write("\nelsewhere/\n38\n")
        status, out, _ = run(self.host, "--json")
        self.assertEqual(status, 0)
        self.assertEqual(json.loads(out)["log"]["path"], "elsewhere/NETDAT0.LOG")


def main():
    global BINARY
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()
