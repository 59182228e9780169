// Registration of the Log Analysis and Correlate Logs dialogs as commands 564 and 572.
#pragma once

void WireLogAnalysisDialogs();
