// The DB Builder report windows at start-up: the preview behind the Report Viewer command and the
// save-file question of its PDF export.
#pragma once

void WireReportWindows();
