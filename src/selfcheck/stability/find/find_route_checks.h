// The stability suite's find core routes: Find Next run at once, Find Next in a CSV grid (the
// current cell follows the match), the time-sliced background find of a 900-line document, a
// superseded background find that must select nothing, find and Replace All inside a line range,
// and filter-as-you-type. Each check sets the test session's find fields itself and calls what
// the find bar and the menu commands call; no window is needed.
#pragma once

struct StabilitySuiteRun;

void RunFindRouteChecks(StabilitySuiteRun& run);
