#!/usr/bin/env python3
"""The slot-direction checker must refuse a slot filled with code its caller links (also a
library's own function that the library fills its own slot with, whatever that function calls),
keep a slot whose filler is above its caller, and keep its list of known downward slots exact."""
import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

# Two libraries: high links low. A slot table in each, both filled from the program's start-up.
TREE = {
    "src/low/CMakeLists.txt": "quorvex_library(low DEPS quorvex_base)\n",
    "src/high/CMakeLists.txt": "quorvex_library(high SUBFOLDERS sub DEPS\n  quorvex_low)\n",
    "src/app/CMakeLists.txt": "quorvex_library(app DEPS quorvex_high quorvex_low)\n",
    "src/low/low_tools.h": "#pragma once\nint LowCount(int x);\nvoid LowReset();\ninline int G_LowFlag = 0;\n",
    "src/high/sub/high_tools.h": ("#pragma once\nvoid HighRepaint();\nvoid HighRefresh();\n"
                                  "inline int G_HighShown = 0;\n"),
    "src/low/low_slots.h": ("#pragma once\n#include <functional>\nstruct LowSlots {\n"
                            "  std::function<void()> repaint;\n  std::function<void()> both;\n  std::function<void()> record;\n};\ninline LowSlots G_LowSlots;\n"),
    "src/high/high_slots.h": ("#pragma once\n#include <functional>\nstruct HighSlots {\n"
                              "  std::function<int(int)> count;\n  std::function<void()> reset;\n"
                              "  std::function<void()> forward;\n  std::function<int()> flag;\n"
                              "  std::function<void()> refresh;\n};\n"
                              "inline HighSlots G_HighSlots;\n"
                              "inline std::function<int(int)> G_HighCountSlot;\n"),
}
WIRING = ("#include \"high/high_slots.h\"\n#include \"low/low_slots.h\"\n"
          "namespace {\nvoid Both() {\n  LowReset();\n  HighRepaint();\n}\n}  // namespace\n"
          "void Wire() {\n  G_LowSlots.repaint = HighRepaint;  // up: low does not link high\n"
          "  G_LowSlots.both = Both;  // one upward call keeps it\n"
          "  G_LowSlots.shown = [] { return G_HighShown; };  // up: a value of high\n  HighSlots& h = G_HighSlots;\n"
          "  h.forward = [] { G_LowSlots.repaint(); };  // a forward is not followed\n%s}\n")
DOWN_COUNT = "  h.count = [](int x) { return LowCount(x) + 1; };\n"
DOWN_RESET = "  G_HighSlots.reset = &LowReset;\n"
DOWN_GLOBAL = "  G_HighCountSlot = LowCount;\n"
DOWN_VALUE = "  h.flag = [] { return G_LowFlag; };\n"
# A fill that reads a record of high through high's accessor object: upward, like a call of high.
UP_ACCESSOR = "  G_LowSlots.record = [] { LowReset(); HighRecordOf(1); };\n"
HIGH_ACCESSOR = ("#pragma once\ntemplate <typename T, const char* Name>\nstruct Accessor {\n"
                 "  T operator()(T x) const { return x; }\n};\ninline constexpr char kHighRecord[] = \"high.record\";\n"
                 "inline constexpr Accessor<int, kHighRecord> HighRecordOf{};\n")


# The high library fills its own slot with its own function, whose body calls a slot and a
# function of a library high does not link: high could call HighRefresh directly.
OWN_FILL = ("#include \"high/high_slots.h\"\n#include \"high/sub/high_tools.h\"\n"
            "void HighRefresh() {\n  G_LowSlots.repaint();\n  AppOnly();\n}\n"
            "void RegisterHigh() { G_HighSlots.refresh = HighRefresh; }\n")
# The same function filled from the program's start-up, above high: still high's own code.
OWN_FILL_FROM_APP = ("#include \"high/high_slots.h\"\nvoid HighRefresh() {\n  G_LowSlots.repaint();\n}\n"
                     "void RegisterHigh() { G_HighSlots.refresh = HighRefresh; }\n")


# High fills low's slot with a function of its own whose body calls only low but keeps high's own
# state (a static of a helper, a variable of the file): the caller cannot reach that state, so the
# slot is upward however the body is read.
KEEPS_STATE = ("#include \"low/low_slots.h\"\n#include \"low/low_tools.h\"\n"
               "namespace {\nstruct Store {\n  int depth = 0;\n};\n"
               "Store& S() {\n  static Store store;\n  return store;\n}\n"
               "}  // namespace\nint HighStore() {\n  LowReset();\n  return S().depth;\n}\n"
               "void RegisterStore() { G_LowSlots.record = [] { HighStore(); }; }\n")
KEEPS_FILE_STATE = ("#include \"low/low_slots.h\"\n#include \"low/low_tools.h\"\n"
                    "namespace {\nint g_depth = 0;\n}  // namespace\n"
                    "int HighStore() {\n  LowReset();\n  return g_depth;\n}\n"
                    "void RegisterStore() { G_LowSlots.record = [] { HighStore(); }; }\n")
STORE_DECLARED = {"src/high/sub/high_store.h": "#pragma once\nint HighStore();\n"}
# A header of the program declaring a procedure pointer that returns a standard string, and a fill
# that makes such a string: the standard library's names are nobody's functions, so the fill that
# calls only low is still downward.
STD_NAME_FILL = "  h.count = [](int x) { return LowCount(x + int(std::u16string(u\"x\").size())); };\n"
STD_NAME_HEADER = {"src/app/app_text.h":
                   "#pragma once\n#include <string>\ninline std::u16string (*G_AppText)() = nullptr;\n"}


def run(extra_fills, listed, extra_files=None):
    with tempfile.TemporaryDirectory() as root:
        files = dict(TREE)
        files["src/app/app_only.h"] = "#pragma once\nvoid AppOnly();\n"
        files.update(extra_files or {})
        files["src/app/wiring.cpp"] = WIRING % extra_fills
        files["tests/layering/known_downward_slots.txt"] = "# known\n" + "".join(k + "\n" for k in listed)
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, CHECKER, os.path.join(root, "src")], capture_output=True, text=True)


CASES = [
    # (fills added, listed slots, exit status, texts the report holds)
    ("", [], 0, []),
    (DOWN_COUNT, [], 1, ["HighSlots.count", "LowCount", "quorvex_low"]),
    (DOWN_RESET, [], 1, ["HighSlots.reset", "LowReset"]),
    (DOWN_GLOBAL, [], 1, ["G_HighCountSlot"]),
    (DOWN_VALUE, [], 1, ["HighSlots.flag", "G_LowFlag"]),
    (DOWN_COUNT + DOWN_RESET, ["HighSlots.count", "HighSlots.reset"], 0, []),
    (DOWN_COUNT, ["HighSlots.count", "LowSlots.both"], 1, ["LowSlots.both is listed", "no longer downward"]),
    ("", ["HighSlots.gone"], 1, ["HighSlots.gone is listed", "filled nowhere"]),
    ("", [], 1, ["src/high/sub/high_refresh.cpp:7: HighSlots.refresh", "HighRefresh from quorvex_high"],
     {"src/high/sub/high_refresh.cpp": OWN_FILL}),
    ("", ["HighSlots.refresh"], 0, [], {"src/high/sub/high_refresh.cpp": OWN_FILL}),
    ("", [], 0, [], {"src/app/high_refresh.cpp": OWN_FILL_FROM_APP}),
    (UP_ACCESSOR, [], 0, [], {"src/high/sub/high_record.h": HIGH_ACCESSOR}),
    ("", [], 0, [], {"src/high/sub/high_store.cpp": KEEPS_STATE, **STORE_DECLARED}),
    ("", [], 0, [], {"src/high/sub/high_store.cpp": KEEPS_FILE_STATE, **STORE_DECLARED}),
    (STD_NAME_FILL, [], 1, ["HighSlots.count", "LowCount from quorvex_low"], STD_NAME_HEADER),
]

failures = 0
for fills, listed, status, texts, *extra in CASES:
    r = run(fills, listed, extra[0] if extra else None)
    if r.returncode != status or any(t not in r.stdout for t in texts):
        print(f"case {fills.strip() or '(none)'} listed {listed}: status {r.returncode}, wanted {status}\n{r.stdout}{r.stderr}")
        failures += 1
print("FAILED" if failures else "OK")
sys.exit(1 if failures else 0)
