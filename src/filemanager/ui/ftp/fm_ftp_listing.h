// Remote folder listings of the two panels, each on a worker of its own: the panel shows "busy"
// and the status line "Listing <folder>…" while the window keeps painting; the worker only lists
// through the panel's session and posts Event_FtpListingDone, and the loop hands the answer to
// FinishPanelLoad. A panel is busy from the start to the answer, so nothing else touches its
// session meanwhile (a load, a connect, a disconnect and an operation all refuse a busy panel).
// GUI thread only, except the workers.
#pragma once

#include <cstdint>
#include <string>

// Posted by a listing's worker when its answer is ready (carries no data).
inline constexpr int Event_FtpListingDone = 0x1001d;

// Starts listing the display URL `path` through panel p's session; false when the panel has no
// session or a listing of it still runs.
bool StartRemoteListing(int64_t p, const std::string& path, const std::string& selectName);
// The answers that arrived go to FinishPanelLoad (the panel leaves "busy" first).
void FinishRemoteListings();
bool RemoteListingRunning(int64_t p);
// The window is closing: running listings are asked to stop and joined (a request waiting on a
// server ends within about a second); their answers are dropped.
void StopRemoteListings();
