#!/usr/bin/env python3
"""Checks that editor commands are named by their ids' names (core/text/command_ids.h), never by a bare
number, wherever code or a test runs, registers, enables or asks about a command. A number that names no
command (0, an unused or out-of-range id) is left alone, as are the window runtime's own tests and code,
whose menus and toolbars are not the editor's.

Usage: check-command-ids.py <project folder>. Prints every bare id found; exit status 1 when any is.
"""
import os
import re
import sys

# Calls whose argument (first, or second after a session or window) is an editor command id.
CALLS = ("ExecuteCommand", "HandleMenuCommand", "IsCommandEnabled", "IsCommandRunnable", "CommandMenuLabel",
         "CommandShortcutText", "CommandLabelWithoutEllipsis", "ReportCommandNotAvailable", "IsCommandReplayable",
         "ApplyLogLevelFilter", "NavigateLogLevel", "ListEncodingErrors", "RecordMacroCommandStep",
         "RecordMacroCommandWithText", "RunScriptMenuItem", "ShortcutToMenu", "ToolbarTooltipText",
         "RouteEditShortcutToFocusedField", "EnableToolbarButton", "SetToolbarButtonChecked")
BARE = re.compile(r"\b(" + "|".join(CALLS) + r")\((?:[^(),]+,\s*)?(\d+)\s*[,)]")
FOLDERS = ("src", "tests", "bench")
SKIPPED = ("src/platform/", "tests/platform/ui/")
IDS_HEADER = "src/core/text/command_ids.h"
ID_VALUE = re.compile(r"\b(?:Cmd|Shortcut)_\w+ = (\d+)")
SOURCE_EXT = (".h", ".cpp")


def main():
    if len(sys.argv) != 2:
        print("usage: check-command-ids.py <project folder>", file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    with open(os.path.join(root, IDS_HEADER), encoding="utf-8") as f:
        ids = {int(v) for v in ID_VALUE.findall(f.read())}
    problems = []
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel.startswith(SKIPPED):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        for m in BARE.finditer(line):
                            if int(m.group(2)) in ids:
                                problems.append(f"{rel}:{number}: {m.group(1)} is given the bare command id {m.group(2)}")
    for p in problems:
        print(p)
    if problems:
        print(f"command ids: {len(problems)} bare id(s); use the names in {IDS_HEADER}")
        return 1
    print("command ids: OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
