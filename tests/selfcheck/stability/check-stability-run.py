#!/usr/bin/env python3
"""Runs `quorvex --stability-tests` and judges its report.

    check-stability-run.py [--display] <quorvex>

Offscreen by default; with --display on the display the environment names (a real X server).

Every group is built and every check must hold: any failure line fails the run, a group's
"<name> checks: not built." line included (a group that lost its body), and the program must
exit 0. The report must hold the fifteen status lines in their order, each PASS, the build line
and the telemetry line with at least two cancel samples and a p95 of at most 500 ms, and no
scratch folder of the suite may be left in the temp folder. A window opens on every platform
this runs on, so a group skipped for want of one (SKIP_NO_UI) fails the run; the one skip taken
is the display scale group's on an unscaled display (SKIP_SCALE_1X), where the scaled run
covers it.
"""
import glob
import os
import re
import subprocess
import sys

STATUS = ["encoding_io_status", "find_replace_status", "filter_status", "csv_status", "live_tail_status",
          "json_status", "diff_status", "macro_status", "menu_dispatch_status", "syntax_status",
          "scrollbar_overview_status", "split_scroll_layout_status", "vscroll_behavior_status",
          "main_window_handler_status", "dpi_layout_status"]


def unscaled():
    try:
        return float(os.environ.get("QT_SCALE_FACTOR", "1") or "1") == 1.0
    except ValueError:
        return True


def main():
    args = sys.argv[1:]
    display = args[:1] == ["--display"]
    program = args[-1]
    env = dict(os.environ)
    if display:
        env.pop("QT_QPA_PLATFORM", None)
        if not env.get("DISPLAY"):
            print("--display: no DISPLAY to run on")
            return 1
    else:
        env["QT_QPA_PLATFORM"] = "offscreen"
    run = subprocess.run([program, "--stability-tests"], capture_output=True, env=env, timeout=600)
    out = run.stdout.decode("utf-8", "replace")
    problems = []
    lines = out.replace("\r\n", "\n").split("\n")
    if "mode=stability-tests" not in lines or "details:" not in lines:
        problems.append("no report")
    else:
        details = lines[lines.index("details:") + 1:]
        first_status = next((i for i, l in enumerate(details) if l.startswith(STATUS[0] + "=")), None)
        if first_status is None:
            problems.append("no status lines")
        else:
            failures = [l for l in details[:first_status] if l.strip()]
            problems += ["failure: " + l for l in failures]
            statuses = details[first_status:first_status + 15]
            names = [l.split("=")[0] for l in statuses]
            if names != STATUS:
                problems.append("status lines out of order: %s" % names)
            # Every group passes; the display scale group may skip on an unscaled display.
            problems += ["group failed: " + l for l in statuses
                         if not (l.endswith("=PASS") or
                                 (l == "dpi_layout_status=SKIP_SCALE_1X" and unscaled()))]
            build = details[first_status + 15] if len(details) > first_status + 15 else ""
            if not re.fullmatch(r"Build: compiler_unicode=1, regex_supported=[01]", build):
                problems.append("build line: " + build)
            telemetry = details[first_status + 16] if len(details) > first_status + 16 else ""
            m = re.match(r"Telemetry: cancel_samples=(\d+), cancel_p95_ms=(-?\d+), ", telemetry)
            if not m or int(m.group(1)) < 2 or int(m.group(2)) > 500:
                problems.append("telemetry line: " + telemetry)
    if run.returncode != 0:
        problems.append("the run failed (exit %d)" % run.returncode)
    if "DEBUG: Starting stability tests..." not in lines or "DEBUG: Stability tests finished." not in lines:
        problems.append("the DEBUG lines around the report are missing")
    temp = os.environ.get("TMPDIR", "/tmp")
    left = glob.glob(os.path.join(temp, "**", "quorvex_stability_suite_*"), recursive=True)
    if left:
        problems.append("scratch folders left: %s" % left)
    if problems:
        print(out)
        print("\n".join(problems))
        return 1
    print("stability report as expected (exit %d)" % run.returncode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
