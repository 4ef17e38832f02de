#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the manual page and `kestravo --help` agree.

    python3 tools/check_manual.py KESTRAVO_BINARY [docs/kestravo.1]

- the options of the usage text are those of the manual's SYNOPSIS, and each
  is described under OPTIONS;
- the command keys of the usage text are the keys described under KEYS;
- each cursor or function key the usage text names with its scan code acts
  as the character of that code, and the manual says the same of every one
  that acts as a command key;
- the files of the usage text are described under FILES, and no word runs
  into one of their names in plain text (as "datadirSTATUS.DAT" would);
- the page has the sections a distribution expects (BUGS, AUTHORS,
  COPYRIGHT, SEE ALSO) and its date in the footer.

Exit status 0 when they agree, 1 with the differences, 77 (skipped) when
groff is missing or the program prints no usage text.
"""

import os
import re
import shutil
import subprocess
import sys

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def usage_sections(text):
    """The usage text's blocks, keyed by their heading ("Options", "Keys",
    "Files"); the lines of each block up to the next blank line or heading."""
    sections = {}
    current = None
    for line in text.splitlines():
        # A heading is one or two words and a colon ("Keys:", "Exit status:"),
        # with a remark in parentheses perhaps.
        heading = re.match(r"^([A-Z]\w*(?: \w+)?)(?: \([^)]*\))?:\s*(.*)$", line)
        if heading and not line.startswith(" "):
            current = heading.group(1)
            sections[current] = [heading.group(2)] if heading.group(2) else []
        elif not line.strip():
            current = None
        elif current:
            sections[current].append(line)
    return sections


def first_column(lines, gap=2):
    """The words of the first column (up to a run of `gap` blanks) of each
    line indented by two; deeper lines continue a description."""
    words = []
    for line in lines:
        if re.match(r"^  \S", line):
            column = re.split(r"\s{%d,}" % gap, line.strip())[0]
            words.extend(w for w in re.split(r"[,\s]+", column) if w)
    return words


def usage_facts(text):
    sections = usage_sections(text)
    options = first_column(sections.get("Options", []))
    key_lines = sections.get("Keys", [])
    # Keys may share a line ("[  ]"), so their column ends at three blanks.
    keys = first_column(key_lines, gap=3)
    prose = " ".join(line.strip() for line in key_lines if not line.startswith("  "))
    scan_keys = re.findall(r"([A-Z][\w]*) \((\d+)\)(?: acts)? as (\S)(?=[,. ])", prose)
    files = first_column(sections.get("Files", []))
    return options, keys, scan_keys, [f for f in files if "." in f]


def manual_sections(text):
    sections = {}
    current = None
    for line in text.splitlines():
        if line and not line[0].isspace():
            current = line.strip()
            sections[current] = []
        elif current:
            sections[current].append(line)
    return {name: "\n".join(lines) for name, lines in sections.items()}


def has_word(text, word):
    return re.search(r"(?<![\w=-])" + re.escape(word) + r"(?![\w=-])", text) is not None


EXPECTED_SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "BUGS",
                     "AUTHORS", "COPYRIGHT", "SEE ALSO")


def compare(usage, manual):
    options, keys, scan_keys, files = usage_facts(usage)
    sections = manual_sections(manual)
    problems = []
    if not options or not keys:
        problems.append("the usage text lists no options or no keys")

    synopsis = {w for w in re.split(r"[\[\]|\s]+", sections.get("SYNOPSIS", "")) if w}
    synopsis.discard("kestravo")
    for word in sorted(set(options) - synopsis):
        problems.append(f"option {word} of the usage text is not in the SYNOPSIS")
    for word in sorted(synopsis - set(options)):
        problems.append(f"option {word} of the SYNOPSIS is not in the usage text")
    for word in options:
        if not has_word(sections.get("OPTIONS", ""), word):
            problems.append(f"option {word} is not described under OPTIONS")

    key_text = sections.get("KEYS", "")
    # The tagged paragraphs of the entry view's key list: the key alone, then
    # its description.
    entry_view = re.split(r"^ {3}\S", key_text.split("Entry view", 1)[-1], flags=re.M)[0]
    manual_keys = set(re.findall(r"^ {7}(\S) {2,}\S", entry_view, re.M))
    for key in sorted(set(keys) - manual_keys):
        problems.append(f"key {key} of the usage text is not described under KEYS")
    for key in sorted(manual_keys - set(keys)):
        problems.append(f"key {key} of the manual is not in the usage text")

    manual_scan = dict(re.findall(r"\b([A-Z]\w*) (?:acts )?as (\S)(?=[ ,.])",
                                  " ".join(key_text.split())))
    for name, code, char in scan_keys:
        if chr(int(code)) != char:
            problems.append(f"usage text: {name} ({code}) cannot act as {char}")
        if char in keys and manual_scan.get(name) != char:
            problems.append(f"the manual does not say that {name} acts as {char}")

    for name in files:
        if not has_word(sections.get("FILES", ""), name):
            problems.append(f"file {name} is not described under FILES")
        for glued in sorted(set(re.findall(r"\w+" + re.escape(name), manual))):
            problems.append(f"{glued}: a word runs into the file name {name}")

    for section in EXPECTED_SECTIONS:
        if section not in sections:
            problems.append(f"the manual page has no {section} section")
    footer = [line for line in manual.splitlines() if line.strip()][-1:]
    if not footer or not re.search(r"\b\d{4}-\d{2}-\d{2}\b", footer[0]):
        problems.append("the manual page's footer has no date")
    return problems


def main(argv):
    if len(argv) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    binary = argv[0]
    page = argv[1] if len(argv) == 2 else os.path.join(ROOT, "docs", "kestravo.1")
    groff = shutil.which("groff")
    if not groff:
        print("groff not found: skipped")
        return SKIP
    usage = subprocess.run([binary, "--help"], stdin=subprocess.DEVNULL, capture_output=True,
                           text=True)
    if usage.returncode != 0 or "Usage:" not in usage.stdout:
        print("the program prints no usage text: skipped")
        return SKIP
    manual = subprocess.run([groff, "-man", "-Tascii", "-P-c", "-P-b", "-P-u", page],
                            capture_output=True, text=True, check=True).stdout
    problems = compare(usage.stdout, manual)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print("the manual page and --help agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
