// The files named on the editor's command line, opened once the main window and the first session
// exist: the bare file argument (with --encoding and --view) and the --tail file with live tail,
// at once or, while its open still runs in the background, from the main loop's timer. GUI thread.
#pragma once

#include <string>

struct CliOptions;

inline std::string G_TailPath;       // copied from the options after the parser ran
inline int G_PendingTailStart = 0;   // live tail waits for the background open

void SetOpenEncoding(int encoding);
void OpenCommandLineFile(CliOptions& options);
void OpenTailFile(CliOptions& options);
// Timer 2's step: once no background operation runs, live tail for the pending tail file.
void RunPendingTailStart();
