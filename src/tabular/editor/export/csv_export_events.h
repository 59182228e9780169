// A tab's export job reports back here from the core's dispatch: its progress while it writes,
// then its end (written, canceled or failed), after which the job is freed. GUI thread.
#pragma once

#include <functional>

struct CsvExportJob;

// Takes the export's three kinds (start-up; an export starting registers them again, for runs
// without the start-up wiring). An event counts only for the job its session still runs; any
// other is freed without a word.
void RegisterCsvExportEvents();

// Start-up fills it: a job written in full is remembered for "Copy Last Export as CLI Command".
inline std::function<void(CsvExportJob&)> G_RememberLastExportSlot;
