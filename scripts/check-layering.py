#!/usr/bin/env python3
"""Checks the include layering of src/ and prints every violation.

Rules:
  - Qt headers are included only under platform/ui.
  - The JavaScript engine's headers are included only under scripting/host.
  - platform/ includes nothing from core or a feature folder; platform/os nothing from platform/ui.
  - core/ includes nothing from a feature folder, and its folders are layered bottom up:
    text <- buffer <- archive <- work <- files <- document (a folder includes only itself and those
    below it).
  - The window runtime (platform/ui) is included only by platform/ui, view, shell, icons, the
    window folders of features (<feature>/ui/), the post-window self-checks and main.cpp: engines,
    the command line and the pre-window checks link no window code.
  - The data engines sit above the core and tabular and below the shell: tabular includes nothing of
    logs, sql or datagrids; logs and sql, side by side, include nothing of each other; datagrids
    (the record grids, which read through the engine) may include sql but not logs; none of the
    three includes the shell, the command line, scripting or the program's start-up (app).
  - The engines (search outside search/editor and search/ui, tabular outside tabular/editor and
    tabular/ui, logs, sql, datagrids, cli, scripting, dbbuilder, filemanager; their ui/ folders aside) include
    nothing of the editor's view: neither view/ nor search/editor/ or tabular/editor/, the tools
    that drive it. So the command line never loads the view. view/state/ (the view's per-tab records,
    on the core alone) is not the view's code: engines may include it, and it includes nothing but
    the core.
Project includes are written relative to src/ ("core/text_utf.h"); relative "../" includes are
resolved before the check. Exit status 1 when anything is wrong.
"""
import os
import re
import sys

FEATURES = {"view", "shell", "search", "tabular", "logs", "sql", "datagrids", "scripting", "cli", "dbbuilder",
            "filemanager", "icons", "selfcheck", "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r'^(Qt[A-Za-z]*/)?(Q[A-Z]\w*|Qt[A-Z]\w*)(\.h)?$|^q[a-z0-9_]+\.h$')
JS_HEADER = re.compile(r'^(jsapi\.h|jsfriendapi\.h|js-config\.h|js/|mozilla/)')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc")
CORE_FOLDERS = ["text", "buffer", "archive", "work", "files", "document"]
# Who may include platform/ui headers (paths relative to src/).
UI_FOLDERS = ("platform/ui/", "view/", "shell/", "icons/")
UI_FILES = {"main.cpp", "selfcheck/frame/post_window_modes.cpp", "selfcheck/bench/probe_window.cpp",
            "selfcheck/bench/probe_window.h", "selfcheck/shell/menu_dump_source.cpp", "selfcheck/view/markdown_ui_smoke.cpp",
            "selfcheck/stability/runner/suite_window.cpp", "selfcheck/tabular/csv_cell_edit_check.cpp"}


# The engines, and the view-bound folders they must not include (paths relative to src/).
ENGINE_FOLDERS = ("search/", "logs/", "sql/", "datagrids/", "tabular/", "cli/", "scripting/", "dbbuilder/",
                  "filemanager/")
# The data engines' direction: each folder and the top folders it must not include.
ABOVE_THE_DATA_ENGINES = {"shell", "cli", "scripting", "app"}
MUST_NOT_INCLUDE = {
    "tabular": {"logs", "sql", "datagrids"},
    "logs": {"sql", "datagrids"} | ABOVE_THE_DATA_ENGINES,
    "sql": {"logs", "datagrids"} | ABOVE_THE_DATA_ENGINES,
    "datagrids": {"logs"} | ABOVE_THE_DATA_ENGINES,
}
VIEW_BOUND = ("view/", "search/editor/", "tabular/editor/")
# The view's per-tab records, on the core alone: engines may reach them.
VIEW_RECORDS = "view/state/"


def is_engine(rel_file):
    if not rel_file.startswith(ENGINE_FOLDERS) or rel_file.startswith(VIEW_BOUND):
        return False
    return "/ui/" not in rel_file


def may_use_window_runtime(rel_file):
    if rel_file.startswith(UI_FOLDERS) or rel_file in UI_FILES:
        return True
    return "/ui/" in rel_file


def core_folder(rel):
    parts = rel.split("/")
    if len(parts) >= 3 and parts[0] == "core" and parts[1] in CORE_FOLDERS:
        return parts[1]
    return None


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
        if top in MUST_NOT_INCLUDE.get(rel_file.split("/", 1)[0], ()):
            problems.append(f"{where}: {rel_file.split('/', 1)[0]}/ must not depend on {top}/, which sits above it"
                            " or beside it")
        if target.startswith("platform/ui/") and not may_use_window_runtime(rel_file):
            problems.append(f"{where}: only window code may include the window runtime")
        if rel_file.startswith(VIEW_RECORDS) and top in FEATURES and not target.startswith(VIEW_RECORDS):
            problems.append(f"{where}: the view's records depend on the core alone")
        if target.startswith(VIEW_BOUND) and not target.startswith(VIEW_RECORDS) and is_engine(rel_file):
            problems.append(f"{where}: an engine must not depend on the editor's view")
        if rel_file.startswith("core/") and top == "core":
            mine, theirs = core_folder(rel_file), core_folder(target)
            if mine is None or theirs is None:
                problems.append(f"{where}: core files live in one of the folders {', '.join(CORE_FOLDERS)}")
            elif CORE_FOLDERS.index(theirs) > CORE_FOLDERS.index(mine):
                problems.append(f"{where}: core/{mine}/ must not depend on core/{theirs}/, which sits above it")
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
