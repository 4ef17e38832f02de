#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the demo host (demo/) from its readable description.

The description (tools/demo_host.txt by default) says what happened on the
host: one `host` line, then per log a `log N` line followed by its calls. A
call starts with a `call` line (the header of the entry) and goes on with one
indented line per event. This script writes every event as the host's network
software writes it into the call log, so the layout of each log line lives in
one table here (LINE_TEMPLATES), next to the rules by which the viewer reads it
back.

    python3 tools/make_demo.py                 # rewrite demo/ in the checkout
    python3 tools/make_demo.py --out DIR       # write the host into DIR
    python3 tools/make_demo.py --check demo    # exit 1 when demo/ is stale

Description syntax (blank lines and lines starting with '#' are ignored):

    host logdir=logs/ datadir=data/ version=38 [name=TEXT] [sysop=TEXT]
    log N [eof-mark]
    call MM/DD/YY HH:MM:SS to|from|DIRCHAR NODE sent K|T received K|T bps N net NAME
      EVENT ARGS...

`sent T` / `received T` write the header's marker in place of the amount.
`DIRCHAR` is written as it stands (for example `t` or `f`). `eof-mark` ends
the log file with a Ctrl-Z byte. The events and the lines they make are listed
in LINE_TEMPLATES; each belongs to the connection, statistics or message
section of its entry, and the sections are written in that order, each one
that has lines followed by a blank line (the last of them separates the entry
from the next).
"""

import argparse
import filecmp
import os
import shlex
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DESCRIPTION = os.path.join(ROOT, "tools", "demo_host.txt")
DEFAULT_OUT = os.path.join(ROOT, "demo")

CONFIG_SIZE = 285
CONFIG_NAME_AT, CONFIG_NAME_SIZE = 0, 21
CONFIG_SYSOP_AT, CONFIG_SYSOP_SIZE = 21, 21
CONFIG_LOGDIR_AT, CONFIG_DATADIR_AT, CONFIG_DIR_SIZE = 123, 204, 81
STATUS_SIZE = 104
STATUS_VERSION_AT = 102

# What the viewer reads of a log line: its kind character, then at most 82
# characters of text, newline included. Longer lines would run on as a new line.
MAX_LINE_TEXT = 82
# A files-received text keeps 20 characters, newline included.
MAX_FILE_TEXT = 20
MAX_NETWORK = 20

CONNECTION, STATISTICS, MESSAGE = range(3)

# event: (section, number of arguments or None for "the rest", template).
# The line texts are laid out so that the viewer's splitting rules cut out
# the intended fields; the comments say what each one yields.
LINE_TEMPLATES = {
    # connection text: after the apostrophe, less the closing "'" and newline
    "connected": (CONNECTION, None, "-Connected at {bps} '{0}'"),
    # protocol: the word after "Used", less its comma
    "protocol": (CONNECTION, 2, "-Used {0}, {1} cps"),
    # error text: from the capital T of "Tried" to the end of the line
    "tried": (CONNECTION, 1, "-Tried {0} times, no carrier"),
    "failure": (CONNECTION, 0, "-Connection Failure, line dropped"),
    # the code in parentheses at the start picks the reason
    "sending": (CONNECTION, 1, "-({0}) Error Sending packet"),
    "receiving": (CONNECTION, 1, "-({0}) Error Receiving packet"),
    "sending-receiving": (CONNECTION, 1, "-({0}) Sending/Receiving aborted"),
    "compression": (STATISTICS, 1, "!Compression: {0}%"),
    "total": (STATISTICS, 2, "!Total: {0} msgs, {1}k"),
    "local": (STATISTICS, 2, "!Local: {0} msgs, {1}k"),
    "dead": (STATISTICS, 2, "!Dead.Net: {0} msgs, {1}k"),
    "node": (STATISTICS, 3, "! @{0}: {1} msgs, {2}k"),
    # passed over by the viewer
    "received-file": (STATISTICS, 1, "!Received file {0}"),
    "file": (MESSAGE, 1, "+Got {0}"),
    "coordinator-mail": (MESSAGE, 0, "+Got mail-to sysop"),
    "sent-sub-info": (MESSAGE, 1, "+Sent {0}"),
    # subtype: fourth word; node: after the at-sign
    "unknown-subtype": (MESSAGE, 2, "1 Unknown message subtype {0} from @{1}"),
    # handler name: between the e of "de" and the next e
    "could-not-run": (MESSAGE, 1, "2 Could not run de{0}exe"),
    "bad-program": (MESSAGE, 1, "3 Bad checksum in de{0}exe"),
    # type: fourth word
    "unknown-type": (MESSAGE, 1, "4 Unknown message type {0}"),
    "netedit": (MESSAGE, 1, "5 Unwanted netedit message from @{0}"),
    "outdated-update": (MESSAGE, 1, "6 Outdated network update {0} ignored"),
    # node: after the at-sign; sub: fifth word after the node
    "not-allowed": (MESSAGE, 2, "7 Post from @{0} not allowed on sub {1}"),
    # type: sixth word, may hold a '/'
    "out-of-memory": (MESSAGE, 1, "8 Out of memory for type {0}"),
    # subtype: the number after "subtype" inside the parentheses
    "duplicate": (MESSAGE, 1, "9 Duplicate post (subtype {0}) dropped"),
    # sub requests of other nodes: sub type before the comma, node after '@'
    "sub-not-requestable": (MESSAGE, 2,
                            "S Sub request {0}, from @{1} - Tried to subscribe, not requestable"),
    "sub-added": (MESSAGE, 2, "S Sub request {0}, from @{1} - Added as subscriber"),
    "sub-deleted": (MESSAGE, 2, "S Sub request {0}, from @{1} - Was deleted from sub"),
    "sub-already": (MESSAGE, 2, "S Sub request {0}, from @{1} - Was already subscribed"),
    "sub-not-hosted": (MESSAGE, 2, "S Sub request {0}, from @{1} - Tried to add/drop, we don't host it"),
    # responses to this host's own requests
    "sub-subscribed": (MESSAGE, 2, "S Sub request {0}, to @{1} - Successfully subscribed"),
    "sub-unsubscribed": (MESSAGE, 2, "S Sub request {0}, to @{1} - Was unsubscribed"),
    "sub-refused": (MESSAGE, 2, "S Sub request {0}, to @{1} - Request refused by host"),
    # passed over by the viewer
    "mail": (MESSAGE, None, "M {0}"),
    "route": (MESSAGE, None, "R {0}"),
}

DIRECTIONS = {"to": "T", "from": "F"}


class DescriptionError(Exception):
    pass


def header_line(date, time, direction, node, sent, received, bps, network):
    """The entry's first line. The viewer reads it by position: date at 1,
    time at 10, direction at 19, node at 21 (6 wide), the sent label at 27-30
    (a 'T' at 30 marks the amount), the amount at 31-34, the received label at
    35-39 (a 'T' at 39 marks it), its amount at 40-43, the network from 66."""
    if len(date) != 8 or len(time) != 8:
        raise DescriptionError(f"date and time take 8 characters: {date!r} {time!r}")
    if len(direction) != 1:
        raise DescriptionError(f"direction is one character: {direction!r}")
    node_text = str(node)
    if not node_text.isdigit() or len(node_text) > 6:
        raise DescriptionError(f"node must be a number of up to 6 digits: {node!r}")
    if len(network) > MAX_NETWORK:
        raise DescriptionError(f"network name over {MAX_NETWORK} characters: {network!r}")

    def amount(label, value):
        if value == "T":
            return label + "T" + " " * 4
        if not str(value).isdigit() or int(value) > 9999:
            raise DescriptionError(f"amount must be 0..9999 or T: {value!r}")
        return label + " " + f"{int(value):>4}"

    line = "=" + date + " " + time + " " + direction + " " + f"{node_text:<6}"
    line += amount(" S:", sent)
    line += ("k" if sent != "T" else " ") + amount(" R:", received)
    line += "k" if received != "T" else " "
    line += f"  {bps} bps".ljust(66 - len(line)) if bps else " " * (66 - len(line))
    if len(line) != 66:
        raise DescriptionError(f"bps figure too wide: {bps!r}")
    return line + network


def event_line(event, args, call):
    if event not in LINE_TEMPLATES:
        raise DescriptionError(f"unknown event {event!r}")
    section, count, template = LINE_TEMPLATES[event]
    if count is None:
        if not args:
            raise DescriptionError(f"{event} needs a text")
        args = [" ".join(args)]
    elif len(args) != count:
        raise DescriptionError(f"{event} takes {count} argument(s), got {len(args)}")
    line = template.format(*args, bps=call["bps"] or "2400")
    # The text after the kind character, with its newline, is len(line) long.
    if len(line) > MAX_LINE_TEXT:
        raise DescriptionError(f"line text over {MAX_LINE_TEXT} characters: {line!r}")
    if line.startswith("+") and len(line) > MAX_FILE_TEXT:
        raise DescriptionError(f"files-received text over {MAX_FILE_TEXT} characters: {line!r}")
    return section, line


def parse_call(words):
    # call DATE TIME DIR NODE sent K received K bps N net NAME
    if len(words) < 5:
        raise DescriptionError("call needs date, time, direction and node")
    date, time, direction, node = words[1:5]
    fields = {"sent": "0", "received": "0", "bps": "", "net": ""}
    rest = words[5:]
    if len(rest) % 2:
        raise DescriptionError("call fields come in pairs: name value")
    for key, value in zip(rest[::2], rest[1::2]):
        if key not in fields:
            raise DescriptionError(f"unknown call field {key!r}")
        fields[key] = value
    return {
        "header": header_line(date, time, DIRECTIONS.get(direction, direction), node,
                              fields["sent"], fields["received"], fields["bps"], fields["net"]),
        "bps": fields["bps"],
        "sections": ([], [], []),
    }


def parse_description(text):
    host = None
    logs = {}
    current_log = None
    call = None
    for number, raw in enumerate(text.splitlines(), 1):
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            continue
        try:
            words = shlex.split(stripped)
            keyword = words[0]
            if keyword == "host":
                host = dict(w.split("=", 1) for w in words[1:])
            elif keyword == "log":
                current_log = int(words[1])
                if current_log not in (0, 1, 2) or current_log in logs:
                    raise DescriptionError(f"log {current_log} is not 0..2 or appears twice")
                logs[current_log] = {"calls": [], "eof_mark": "eof-mark" in words[2:]}
                call = None
            elif keyword == "call":
                if current_log is None:
                    raise DescriptionError("call before any log line")
                call = parse_call(words)
                logs[current_log]["calls"].append(call)
            else:
                if call is None:
                    raise DescriptionError("event before any call line")
                section, line = event_line(keyword, words[1:], call)
                call["sections"][section].append(line)
        except (DescriptionError, ValueError, IndexError) as e:
            raise DescriptionError(f"line {number}: {e}") from None
    if host is None:
        raise DescriptionError("no host line")
    for key in ("logdir", "datadir", "version"):
        if key not in host:
            raise DescriptionError(f"host line lacks {key}=")
    return host, logs


def fixed_text(text, size):
    data = text.encode("ascii")
    if len(data) >= size:
        raise DescriptionError(f"{text!r} does not fit {size - 1} characters")
    return data + b"\0" * (size - len(data))


def config_dat(host):
    record = bytearray(CONFIG_SIZE)
    record[CONFIG_NAME_AT:CONFIG_NAME_AT + CONFIG_NAME_SIZE] = fixed_text(host.get("name", ""),
                                                                          CONFIG_NAME_SIZE)
    record[CONFIG_SYSOP_AT:CONFIG_SYSOP_AT + CONFIG_SYSOP_SIZE] = fixed_text(host.get("sysop", ""),
                                                                             CONFIG_SYSOP_SIZE)
    record[CONFIG_LOGDIR_AT:CONFIG_LOGDIR_AT + CONFIG_DIR_SIZE] = fixed_text(host["logdir"],
                                                                             CONFIG_DIR_SIZE)
    record[CONFIG_DATADIR_AT:CONFIG_DATADIR_AT + CONFIG_DIR_SIZE] = fixed_text(host["datadir"],
                                                                               CONFIG_DIR_SIZE)
    return bytes(record)


def status_dat(host):
    version = int(host["version"])
    if not 0 <= version <= 0xFFFF:
        raise DescriptionError(f"version {version} is not a 16-bit number")
    record = bytearray(STATUS_SIZE)
    record[STATUS_VERSION_AT:STATUS_VERSION_AT + 2] = version.to_bytes(2, "little")
    return bytes(record)


def log_bytes(log):
    lines = []
    for call in log["calls"]:
        lines.append(call["header"])
        for section in call["sections"]:
            if section:
                lines.extend(section)
                lines.append("")
    data = "".join(line + "\r\n" for line in lines).encode("ascii")
    if log["eof_mark"]:
        data += b"\x1a"
    return data


def host_files(description_text):
    """Maps each file of the host, relative to its directory, to its bytes."""
    host, logs = parse_description(description_text)
    files = {
        "CONFIG.DAT": config_dat(host),
        os.path.join(host["datadir"], "STATUS.DAT"): status_dat(host),
    }
    for number in (0, 1, 2):
        if number not in logs:
            raise DescriptionError(f"log {number} is not described")
        files[os.path.join(host["logdir"], f"NETDAT{number}.LOG")] = log_bytes(logs[number])
    return {os.path.normpath(name): data for name, data in files.items()}


def write_host(files, out):
    for name, data in files.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path) or out, exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def files_under(directory):
    found = set()
    for base, _, names in os.walk(directory):
        for name in names:
            found.add(os.path.relpath(os.path.join(base, name), directory))
    return found


# The viewer's own settings file, made by its first run in the host
# directory: not part of the host, and not a difference.
SETTINGS_FILE = "KESTRAVO.DAT"


def check_host(files, directory):
    """Regenerates the host into a scratch directory and compares it with
    `directory`, file by file. Returns the list of differences."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="kestravo-demo-") as scratch:
        write_host(files, scratch)
        expected = files_under(scratch)
        present = files_under(directory) if os.path.isdir(directory) else set()
        present.discard(SETTINGS_FILE)
        for name in sorted(expected - present):
            problems.append(f"missing: {name}")
        for name in sorted(present - expected):
            problems.append(f"not made by the generator: {name}")
        for name in sorted(expected & present):
            if not filecmp.cmp(os.path.join(scratch, name), os.path.join(directory, name),
                               shallow=False):
                problems.append(f"differs: {name}")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", default=DEFAULT_DESCRIPTION)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--out", help="directory to write the host into (default: demo/)")
    group.add_argument("--check", metavar="DIR", help="compare DIR with a fresh build")
    args = parser.parse_args(argv)

    with open(args.description, encoding="ascii") as f:
        try:
            files = host_files(f.read())
        except DescriptionError as e:
            print(f"{args.description}: {e}", file=sys.stderr)
            return 2
    if args.check:
        problems = check_host(files, args.check)
        for problem in problems:
            print(f"{args.check}: {problem}", file=sys.stderr)
        if problems:
            print("regenerate with: python3 tools/make_demo.py", file=sys.stderr)
            return 1
        print(f"{args.check}: up to date with {os.path.basename(args.description)}")
        return 0
    write_host(files, args.out or DEFAULT_OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
