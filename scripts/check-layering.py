#!/usr/bin/env python3
"""Checks the include layering of src/ and prints every violation.

Rules:
  - Qt headers are included only under platform/ui.
  - The JavaScript engine's headers are included only under scripting/host.
  - platform/ includes nothing from core or a feature folder; platform/os nothing from platform/ui.
  - core/ includes nothing from a feature folder.
Project includes are written relative to src/ ("core/text_utf.h"); relative "../" includes are
resolved before the check. Exit status 1 when anything is wrong.
"""
import os
import re
import sys

FEATURES = {"view", "shell", "search", "tabular", "logtools", "scripting", "cli", "dbbuilder",
            "filemanager", "icons", "selfcheck"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r'^(Qt[A-Za-z]*/)?(Q[A-Z]\w*|Qt[A-Z]\w*)(\.h)?$|^q[a-z0-9_]+\.h$')
JS_HEADER = re.compile(r'^(jsapi\.h|jsfriendapi\.h|js-config\.h|js/|mozilla/)')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc")


def resolve(src_root, file_path, name):
    if name.startswith("."):
        full = os.path.normpath(os.path.join(os.path.dirname(file_path), name))
        rel = os.path.relpath(full, src_root)
        return None if rel.startswith("..") else rel.replace(os.sep, "/")
    return name


def check_file(src_root, path):
    rel_file = os.path.relpath(path, src_root).replace(os.sep, "/")
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    problems = []
    for m in INCLUDE.finditer(text):
        name = m.group(2).strip()
        line = text.count("\n", 0, m.start()) + 1
        where = f"{rel_file}:{line}: includes {m.group(1)}{name}"
        if QT_HEADER.match(name) and not rel_file.startswith("platform/ui/"):
            problems.append(f"{where}, a Qt header outside platform/ui")
        if JS_HEADER.match(name) and not rel_file.startswith("scripting/host/"):
            problems.append(f"{where}, a JavaScript engine header outside scripting/host")
        target = resolve(src_root, path, name)
        if target is None:
            continue
        top = target.split("/", 1)[0]
        if rel_file.startswith("platform/"):
            if top == "core" or top in FEATURES:
                problems.append(f"{where}: platform code must not depend on {top}/")
            if rel_file.startswith("platform/os/") and target.startswith("platform/ui/"):
                problems.append(f"{where}: platform/os must not depend on platform/ui")
        elif rel_file.startswith("core/") and top in FEATURES:
            problems.append(f"{where}: core must not depend on the feature folder {top}/")
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check-layering.py <src folder>", file=sys.stderr)
        return 2
    src_root = os.path.abspath(sys.argv[1])
    problems = []
    for folder, _, files in os.walk(src_root):
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                problems += check_file(src_root, os.path.join(folder, name))
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} violation(s)")
        return 1
    print("layering: OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
