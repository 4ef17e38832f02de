#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The outputs for scripts and mail, end to end: `kestravo --json`,
`--json-lines` and `--report` on scratch copies of the demo host and on
hosts made here.

    python3 tools/test_export.py KESTRAVO_BINARY

- the demo host's document is valid JSON, follows docs/kestravo-log.schema.json
  and says, value by value, what the screens show for entries with every kind
  of line (the screens are read in transcript mode);
- a log full of hostile bytes gives a valid document without a byte below 0x20;
- `--json-lines` gives the document's entries, line for line, on the demo
  host and on random logs, with and without `--all-logs` and a selection;
- the selection as the command line gives it, and its bad values;
- the documents and the reports of the demo host, of the hostile log and
  of a busy log are byte for byte the checked-in ones under tests/data/;
- a closed output ends every export as it ends `cat`;
- a log without entries, a missing log, a host without settings (nothing is
  written), and no terminal at all.
"""

import itertools
import json
import os
import random
import re
import shutil
import signal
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


def lines_as_entries(output, schema):
    """The entries of --json-lines output, each line checked against the
    schema and stripped of what only a line carries."""
    entries = []
    for line in output.decode("utf-8").splitlines():
        entry = json.loads(line)
        validate(entry, schema, schema)
        assert entry.pop("version") == 2
        assert entry.pop("file") == f"NETDAT{entry['log']}.LOG"
        entries.append(entry)
    assert output == b"" or output.endswith(b"\n")
    return entries


def random_log(seed, entries):
    """A log of entries made of lines of every kind, some broken, by seed."""
    rnd = random.Random(seed)
    words = ["Connected", "Used", "Tried", "Connection Failure", "Sending", "Receiving",
             "Compression", "Total", "Local", "Dead.Net", "mail-to", "Sent", "Duplicate",
             "Added as subscriber", "Was deleted", "Successfully subscribed", "don't host it"]
    lines = []
    for _ in range(entries):
        date = rnd.choice(["11/05/96", "02/29/96", "02/30/96", "13/01/99", "01/01/00", "  /  /  "])
        time = rnd.choice(["02:10:05", "23:59:59", "24:00:00", "ab:cd:ef"])
        lines.append(f"={date} {time} {rnd.choice('TtFfX ')} {rnd.randint(0, 70000):<6} "
                     f"S:{rnd.choice(['T', ' '])}{rnd.randint(0, 9999):4}k "
                     f"R: {rnd.randint(0, 9999):4}k  14400 bps          HarborNet")
        for _ in range(rnd.randint(0, 12)):
            kind = rnd.choice("-!+123456789SRM ")
            text = " ".join(rnd.choice(words + [str(rnd.randint(0, 99999)), "@" +
                                                str(rnd.randint(0, 70000)), "'x,", "/", "."])
                            for _ in range(rnd.randint(0, 8)))
            lines.append(kind + text)
    return ("\r\n".join(lines) + "\r\n").encode()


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
                self.assertEqual(len(doc["logs"]), 1)
                self.assertEqual(doc["logs"][0]["file"], f"NETDAT{log}.LOG")
                self.assertEqual(doc["logs"][0]["path"], f"logs/NETDAT{log}.LOG")
                self.assertEqual(doc["logs"][0]["entries"], len(doc["entries"]))
                self.assertEqual(doc["logs"][0]["selected"], len(doc["entries"]))
                self.assertEqual({e["log"] for e in doc["entries"]}, {log})

    def test_each_document_is_the_checked_in_one(self):
        for log in range(3):
            with self.subTest(log=log):
                self.assertEqual(self.documents[log], checked_in(f"demo_NETDAT{log}.json"))

    def test_one_entry_with_E(self):
        status, out, _ = run(self.host, "--json", "E=4")
        self.assertEqual(status, 0)
        doc = json.loads(out)
        self.assertEqual([e["number"] for e in doc["entries"]], [4])
        self.assertEqual(doc["selection"]["entry"], 4)
        # The totals are those of the entry selected.
        self.assertEqual(doc["totals"]["sent_k"], doc["entries"][0]["sent_k"])
        self.assertEqual(len(doc["totals"]["errors"]), len(doc["entries"][0]["errors"]))

    def test_json_lines_are_the_documents_entries(self):
        for args in (["L=0"], ["L=1"], ["L=2"], ["--all-logs"], ["--all-logs", "--failed"],
                     ["--all-logs", "--errors", "--since", "1996-11-04"],
                     ["--node", "220"], ["E=3"], ["--node", "9"]):
            with self.subTest(args=args):
                status, document, err = run(self.host, "--json", *args)
                self.assertEqual((status, err), (0, b""))
                status, lines, err = run(self.host, "--json-lines", *args)
                self.assertEqual((status, err), (0, b""))
                entries = json.loads(document)["entries"]
                self.assertEqual(lines_as_entries(lines, self.schema), entries)

    def test_all_logs_are_one_timeline(self):
        status, out, err = run(self.host, "--json", "--all-logs")
        self.assertEqual((status, err), (0, b""))
        doc = json.loads(out)
        validate(doc, self.schema, self.schema)
        self.assertEqual([log["number"] for log in doc["logs"]], [2, 1, 0])
        self.assertEqual([(e["log"], e["number"]) for e in doc["entries"]],
                         [(2, 1), (2, 2), (2, 3), (1, 1), (1, 2)] + [(0, n) for n in range(1, 10)])
        stamps = [e["timestamp"] for e in doc["entries"]]
        self.assertEqual(stamps, sorted(stamps))
        totals = [self.document(log)["totals"] for log in range(3)]
        self.assertEqual(doc["totals"]["sent_k"], sum(t["sent_k"] for t in totals))
        self.assertEqual(doc["totals"]["errors"], totals[2]["errors"] + totals[1]["errors"] +
                         totals[0]["errors"])

    # The calls the README's tour calls failed, and those with errors.
    def test_failed_calls_and_calls_with_errors(self):
        status, out, _ = run(self.host, "--json", "--failed")
        self.assertEqual(status, 0)
        doc = json.loads(out)
        self.assertEqual([e["number"] for e in doc["entries"]], [3, 9])
        self.assertTrue(all(e["failed"] and e["connection"] == "" for e in doc["entries"]))
        self.assertEqual(doc["totals"]["errors"], doc["entries"][0]["errors"] +
                         doc["entries"][1]["errors"])
        for e in self.document(0)["entries"]:
            self.assertEqual(e["failed"], e["number"] in (3, 9))
            for error in e["errors"]:
                self.assertEqual(error["from"],
                                 "connection" if error["kind"] == "plain" else "message")
        status, out, _ = run(self.host, "--json", "--errors")
        self.assertEqual([e["number"] for e in json.loads(out)["entries"]], [2, 3, 4, 5, 6, 7, 9])

    def test_selection_by_time_and_node(self):
        def numbers(*args):
            status, out, err = run(self.host, "--json-lines", "--all-logs", *args)
            self.assertEqual((status, err), (0, b""))
            return [(e["log"], e["number"]) for e in lines_as_entries(out, self.schema)]
        # From a bound inclusive, until one exclusive.
        self.assertEqual(numbers("--since", "1996-11-05T04:15:40", "--until", "1996-11-05T09:05:33"),
                         [(0, 4), (0, 5)])
        self.assertEqual(numbers("--since", "1996-11-05T04:15:41", "--until", "1996-11-05T09:05:34"),
                         [(0, 5), (0, 6)])
        self.assertEqual(numbers("--until", "1996-11-04"), [(2, 1), (2, 2), (2, 3)])
        self.assertEqual(numbers("--since", "1996-11-04", "--until", "1996-11-05"), [(1, 1), (1, 2)])
        self.assertEqual(numbers("--node", "220", "--failed"), [(0, 3), (0, 9)])
        self.assertEqual(numbers("--node", "220", "--since", "1996-11-05T05:00"), [(0, 9)])
        self.assertEqual(numbers("--node", "0"), [])
        self.assertEqual(numbers("--node", "65535"), [])
        self.assertEqual(numbers("--since", "2026-01-01"), [])

    def test_typed_fields_and_timestamps(self):
        entry = self.document(0)["entries"][0]
        self.assertEqual(entry["timestamp"], "1996-11-05T02:10:05")
        self.assertEqual(entry["files"][0]["fields"],
                         {"word": "Got", "name": "NEWS1105", "extension": "ZIP"})
        self.assertEqual(entry["sub_requests"][0]["fields"], {"subtype": 2100, "node": 17})
        nodes = [s["fields"]["node"] for e in self.document(0)["entries"]
                 for s in e["sub_requests"] if not s["response"]]
        self.assertIn(17, nodes)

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


def busy_log(entries=400):
    """The log of a busy host: many short calls, made by the worst-case tool."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "NETDAT0.LOG")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_worst_case_log.py"),
                        "--short", "--entries", str(entries), "--seed", "22", path], check=True,
                       capture_output=True)
        with open(path, "rb") as f:
            return f.read()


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
        self.assertEqual((doc["logs"][0]["entries"], doc["entries"]), (0, []))
        status, out, err = run(self.host, "--json-lines")
        self.assertEqual((status, out, err), (0, b"", b""))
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

    def test_random_logs_as_lines_are_the_documents_entries(self):
        with open(SCHEMA) as f:
            schema = json.load(f)
        for seed in range(8):
            with self.subTest(seed=seed):
                for log in range(3):
                    self.write_log(random_log(seed * 3 + log, 40), log)
                for args in (["--all-logs"], ["--all-logs", "--errors", "--since", "1996-01-01"],
                             ["L=1", "--failed"]):
                    status, document, err = run(self.host, "--json", *args)
                    self.assertEqual((status, err), (0, b""))
                    doc = json.loads(document)
                    validate(doc, schema, schema)
                    status, lines, err = run(self.host, "--json-lines", *args)
                    self.assertEqual((status, err), (0, b""))
                    self.assertEqual(lines_as_entries(lines, schema), doc["entries"])

    # A wrong option: one line on standard error naming it, status 2 and
    # nothing on standard output.
    BAD_INPUTS = [
        (["--json", "--since", "yesterday"], "--since yesterday"),
        (["--json", "--since", "2026-02-30"], "--since 2026-02-30"),
        (["--report", "--until", "1996-11-05T25:00"], "--until 1996-11-05T25:00"),
        (["--json", "--until="], "--until "),
        (["--json", "--node", "65536"], "--node 65536"),
        (["--json", "--node", "-1"], "--node -1"),
        (["--json", "--node", "x"], "--node x"),
        (["--json-lines", "--report"], "--json-lines and --report"),
        (["--json", "--json-lines"], "--json and --json-lines"),
        (["--report=long"], "--report=long"),
        (["--failed"], "--failed needs"),
        (["--since", "1996-11-05"], "--since needs"),
        (["--all-logs"], "--all-logs needs"),
        (["--json", "--all-logs", "L=1"], "--all-logs and L=n"),
        (["--json", "--since"], "--since needs a value"),
        (["--json", "--node"], "--node needs a value"),
        (["--json", "--failed=yes"], "--failed takes no value"),
        (["--follow"], "--follow needs --json-lines"),
        (["--json", "--follow"], "--follow needs --json-lines"),
        (["--report", "--follow"], "--follow needs --json-lines"),
        (["--report=summary", "--follow"], "--follow needs --json-lines"),
        (["--json-lines", "--follow", "--all-logs"], "--follow and --all-logs"),
        (["--json-lines", "--report", "--follow"], "--json-lines and --report"),
        (["--json-lines", "--follow=1"], "--follow takes no value"),
    ]

    def test_bad_inputs_are_usage_errors(self):
        for args, named in self.BAD_INPUTS:
            with self.subTest(args=args):
                status, out, err = run(self.host, *args)
                self.assertEqual((status, out), (2, b""))
                self.assertEqual(err.count(b"\n"), 1, err)
                self.assertIn(named.encode(), err)

    def test_all_logs_skip_a_missing_log_and_fail_without_any(self):
        os.remove(os.path.join(self.host, "logs", "NETDAT1.LOG"))
        status, out, err = run(self.host, "--json", "--all-logs")
        self.assertEqual(status, 0)
        self.assertEqual(err, b"kestravo: skipped NETDAT1.LOG: cannot open logs/NETDAT1.LOG\n")
        self.assertEqual([log["number"] for log in json.loads(out)["logs"]], [2, 0])
        for n in (0, 2):
            os.remove(os.path.join(self.host, "logs", f"NETDAT{n}.LOG"))
        for option in ("--json", "--json-lines", "--report"):
            with self.subTest(option):
                status, out, err = run(self.host, option, "--all-logs")
                self.assertEqual((status, out), (1, b""))
                self.assertTrue(err.endswith(b"ERROR (2): Cannot open logs/NETDAT0.LOG\n"), err)

    def test_a_closed_output_ends_every_export_as_it_ends_cat(self):
        # Output enough to fill the pipe (a summary is written whole before
        # its reader could go, as a short file is by cat); log 0 is big
        # enough to be read in ranges by threads, which then do the writing.
        self.write_log(random_log(1, 3000), 1)
        self.write_log(busy_log(120000))
        for option, log in itertools.product(("--json", "--json-lines", "--report"), ("L=1", "L=0")):
            with self.subTest(option=option, log=log):
                reader = subprocess.Popen([BINARY, option, log], cwd=self.host,
                                          env=ENVIRONMENT, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                reader.stdout.read(10)
                reader.stdout.close()
                err = reader.stderr.read()
                self.assertEqual(reader.wait(timeout=60), -signal.SIGPIPE)
                self.assertEqual(err, b"")

    def test_a_busy_log_gives_the_checked_in_reports(self):
        self.write_log(busy_log())
        for args, name in ((["--report"], "busy_log_report.txt"),
                           (["--report=summary"], "busy_log_summary.txt")):
            with self.subTest(args=args):
                status, out, err = run(self.host, *args)
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out.decode("utf-8"), checked_in(name).decode("utf-8"))
                for line in out.decode("utf-8").splitlines():
                    self.assertLessEqual(len(line), 80, line)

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
        self.assertEqual(json.loads(out)["logs"][0]["path"], "elsewhere/NETDAT0.LOG")


def main():
    global BINARY
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()
