#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every source file of the tree names its licence in an SPDX
line among its first two lines (after a #! line, if it has one).

    python3 tools/check_licence_lines.py [ROOT]

Prints each file that lacks it and exits 1, or exits 0 when none does.
"""

import os
import sys

TAG = "SPDX-License-Identifier: MIT"
FOLDERS = ("src", "tests", "bench", "tools", "fuzz", "cmake", ".ci")
TOP_FILES = ("CMakeLists.txt", "Makefile")
SUFFIXES = (".cc", ".h", ".py", ".sh", ".cmake")
# Inputs and expected outputs, not sources.
DATA = (os.path.join("fuzz", "corpus"), os.path.join("fuzz", "regressions"),
        os.path.join("tests", "data"))


def is_source(relative):
    name = os.path.basename(relative)
    if relative.startswith(DATA):
        return False
    return (name.endswith(SUFFIXES) or name in TOP_FILES
            or relative.startswith(".ci" + os.sep))


def sources(root):
    for top in TOP_FILES:
        if os.path.isfile(os.path.join(root, top)):
            yield top
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d != "__pycache__"]
            for name in files:
                relative = os.path.relpath(os.path.join(base, name), root)
                if is_source(relative):
                    yield relative


def names_licence(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        head = [f.readline() for _ in range(2)]
    if head[0].startswith("#!"):
        head = head[1:]
    return any(TAG in line for line in head)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    missing = sorted(p for p in sources(root) if not names_licence(os.path.join(root, p)))
    for path in missing:
        print(f"{path}: no '{TAG}' line at the top")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
