#!/usr/bin/env python3
"""Checks that every include in src/ stays on its own floor or goes down.

The folders of src/ are floors, bottom up:
    platform < store < context, finder_extension, widgets < notewindow, scriptbrowser < browser < shell
A file includes only its own folder and the floors below it; folders on one floor do not include
each other. What a lower floor needs from a higher one is handed to it, never included.

Usage: check-floors.py [SRC_DIR]   (default: the src/ beside this script's folder)
Prints one line per offending include, as FILE:LINE: ..., and exits 1 if there is any.
"""

import os
import re
import sys

FLOORS = [
    ["platform"],
    ["store"],
    ["context", "finder_extension", "widgets"],
    ["notewindow", "scriptbrowser"],
    ["browser"],
    ["shell"],
]
LEVEL = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def included_folder(src, including_file, target):
    """The folder of src/ that an include names, or None for a header from outside src/."""
    first = target.split("/", 1)[0]
    if "/" in target and first in LEVEL:
        return first
    # A path relative to the including file (a moc file, "../x/y.h").
    resolved = os.path.normpath(os.path.join(os.path.dirname(including_file), target))
    rel = os.path.relpath(resolved, src)
    if rel.startswith("..") or not os.path.exists(resolved):
        return None
    return rel.split(os.sep, 1)[0]


def check(src):
    faults = []
    for folder in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, folder)) and folder not in LEVEL:
            faults.append(f"{os.path.relpath(os.path.join(src, folder))}: the folder has no floor; give it one in this script")
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            shown = os.path.relpath(path)
            own = os.path.relpath(path, src).split(os.sep, 1)[0]
            if own not in LEVEL:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = included_folder(src, path, match.group(1))
                    if target is None or target == own:
                        continue
                    if target not in LEVEL:
                        faults.append(f"{shown}:{number}: includes \"{match.group(1)}\" from {target}/, which has no floor")
                    elif LEVEL[target] >= LEVEL[own]:
                        where = "on the same floor as" if LEVEL[target] == LEVEL[own] else "above"
                        faults.append(f"{shown}:{number}: includes \"{match.group(1)}\": {target}/ is {where} {own}/")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print(f"check-floors: {src} is not a folder", file=sys.stderr)
        return 2
    faults = check(src)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-floors: {len(faults)} include(s) run up a floor or across one", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
