// The DB Builder report windows at start-up: the preview behind the Report Viewer command and the
// save-file question of its PDF export, the script debugger, and the Report Designer command
// (the Label Designer for a table whose stored report is a label sheet).
#pragma once

void WireReportWindows();
