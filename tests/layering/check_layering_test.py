#!/usr/bin/env python3
"""The layering checker must reject each kind of violation and accept a clean tree."""
import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

CASES = [
    # (file under src/, its text, violation expected)
    ("core/text/a.cpp", '#include "core/text/b.h"\n#include <vector>\n', False),
    ("core/document/d.cpp", '#include "core/text/a.h"\n#include "core/files/f.h"\n', False),
    ("tabular/ui/combo.cpp", '#include "platform/ui/gadgets/ui_gadgets.h"\n', False),
    ("main.cpp", '#include "platform/ui/input/ui_events.h"\n', False),
    ("platform/ui/w.cpp", "#include <QWidget>\n#include <QtGui/QImage>\n", False),
    ("scripting/host/js.cpp", "#include <jsapi.h>\n#include <js/Initialization.h>\n", False),
    ("view/v.cpp", '#include "core/a.h"\n#include "platform/ui/runtime.h"\n', False),
    ("search/editor/find/f.cpp", '#include "view/carets/selections.h"\n#include "search/diff/line_diff.h"\n', False),
    ("search/ui/w.cpp", '#include "view/paint/draw_list.h"\n#include "search/editor/find/f.h"\n', False),
    ("tabular/ui/grid.cpp", '#include "view/grid/grid_columns.h"\n', False),
    ("tabular/editor/grid/g.cpp", '#include "view/rows/display_rows.h"\n#include "tabular/grid/csv_row_fields.h"\n', False),
    ("app/tabular/tabular_wiring.cpp", '#include "tabular/editor/rows/csv_view_resets.h"\n', False),
    ("shell/window/w.cpp", '#include "view/wiring/view_calls.h"\n', False),
    ("scripting/editor_host/h.cpp", '#include "view/state/rect_selection_state.h"\n', False),
    ("datagrids/parquet/p.cpp", '#include "sql/engine/duckdb_api.h"\n#include "tabular/fields/csv_fields.h"\n', False),
    ("shell/s.cpp", '#include "logs/log_levels.h"\n#include "sql/run/sql_run.h"\n', False),
    ("core/text/bad.cpp", "#include <QString>\n", True),
    ("core/text/bad.cpp", '#include "core/document/session/editor_session.h"\n', True),
    ("core/buffer/bad.cpp", '#include "core/work/background_op.h"\n', True),
    ("core/bad.cpp", '#include "core/text/a.h"\n', True),
    ("tabular/bad.cpp", '#include "platform/ui/gadgets/ui_gadgets.h"\n', True),
    ("cli/bad.cpp", '#include "platform/ui/input/ui_events.h"\n', True),
    ("dbbuilder/data/bad.cpp", '#include "platform/ui/drawing/ui_drawing.h"\n', True),
    ("view/bad.cpp", "#include <QtWidgets/QWidget>\n", True),
    ("tabular/bad.cpp", "  #  include <qglobal.h>\n", True),
    ("core/files/bad.cpp", '#include "tabular/csv.h"\n', True),
    ("core/sub/bad.cpp", '#include "../../shell/main_window.h"\n', True),
    ("platform/os/bad.cpp", '#include "core/text/text_utf.h"\n', True),
    ("platform/ui/bad.cpp", '#include "view/canvas.h"\n', True),
    ("platform/os/bad.cpp", '#include "platform/ui/runtime.h"\n', True),
    ("scripting/bad.cpp", "#include <jsapi.h>\n", True),
    ("cli/bad.cpp", "#include <mozilla/Utf8.h>\n", True),
    ("search/diff/bad.cpp", '#include "view/open/session_utilities.h"\n', True),
    ("search/bad.cpp", '#include "search/editor/find/find_engine.h"\n', True),
    ("logs/bad.cpp", '#include "view/open/session_utilities.h"\n', True),
    ("view/state/bad.h", '#include "view/rows/display_rows.h"\n', True),
    ("tabular/bad.cpp", '#include "sql/engine/duckdb_api.h"\n', True),
    ("sql/bad.cpp", '#include "logs/log_levels.h"\n', True),
    ("logs/bad.cpp", '#include "sql/engine/duckdb_api.h"\n', True),
    ("datagrids/bad.cpp", '#include "logs/log_levels.h"\n', True),
    ("sql/ui/bad.cpp", '#include "shell/window/main_window.h"\n', True),
    ("datagrids/json/bad.cpp", '#include "cli/cli_public.h"\n', True),
    ("cli/bad.cpp", '#include "view/rows/display_rows.h"\n', True),
    ("tabular/bad.cpp", '#include "../view/wiring/view_calls.h"\n', True),
    ("tabular/grid/bad.cpp", '#include "tabular/editor/grid/csv_table_mode.h"\n', True),
    ("cli/bad.cpp", '#include "tabular/editor/rows/csv_projections.h"\n', True),
    ("dbbuilder/data/bad.cpp", '#include "search/editor/results/search_results.h"\n', True),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files:
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


failures = 0
clean = [(rel, text) for rel, text, bad in CASES if not bad]
r = run(clean)
if r.returncode != 0:
    print("clean tree rejected:\n" + r.stdout)
    failures += 1
for rel, text, bad in CASES:
    if not bad:
        continue
    r = run(clean + [(rel, text)])
    if r.returncode != 1 or rel not in r.stdout:
        print(f"violation not reported: {rel}: {text.strip()}\n{r.stdout}")
        failures += 1
print("FAILED" if failures else "OK")
sys.exit(1 if failures else 0)
