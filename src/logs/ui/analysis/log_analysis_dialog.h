// The "Log Analysis & Diagnostics Report" window (command 564): a modal dialog that analyses one
// log file on a worker thread (log_report_task.h), shows progress and lets the run be canceled,
// then shows the report in four tabs (overview with the severity breakdown, time gaps, frequency
// spikes, repeating patterns) and exports it as Markdown, HTML or plain text.
//
//   Idle --Analyze Log--> Running --done or canceled event--> Idle
//   Running --Cancel--> Running, cancel requested
//   either --Close or close box--> closed (a running worker is canceled and joined first)
//
// The exports write the copies of the renderings taken on the done event, never the task's
// result, which a second run rewrites. GUI thread only.
#pragma once

#include "logs/report/log_report.h"

struct EditorSession;

struct LogAnalysisControls {
  int window = -1;
  int path = -1, browse = -1, analyze = -1, progress = -1, cancel = -1, status = -1, panel = -1;
  int format = -1, totalLines = -1, fileSize = -1, timeRange = -1;
  int severity = -1, gaps = -1, spikes = -1, templates = -1;
  int exportMarkdown = -1, exportHtml = -1, exportText = -1, close = -1;
};

// Opens the window on the session's file (or an empty path) and returns once it has closed: 1,
// or 0 when the window could not be opened. closeWhenDone: the window closes by itself after a
// successful analysis.
int ShowLogAnalysisDialog(EditorSession* session, bool closeWhenDone);

// The open window's gadgets (window -1 when none), whether an analysis runs and the report it
// shows (tests, benchmarks).
const LogAnalysisControls& LogAnalysisGadgets();
bool LogAnalysisRunning();
const LogReportResult& LogAnalysisShownResult();
