// Two groups of the stability suite that lay out and drive the main window's own code in a window
// of the suite when the program has none yet:
//  - the find bar's layout at 1000 and 800 pixels wide: where its controls land, no overlaps, the
//    third row of check boxes at the narrow width and the SQL bar and editor moving down with it;
//  - the main window's message helper (HandleWindowSizeAndScroll) fed five messages with recording
//    probes in place of its procedures (status -1 when no window with two bars could be had).
#pragma once

#include <cstdint>

struct StabilitySuiteRun;

void RunFindBarLayoutChecks(StabilitySuiteRun& run);
void RunMainWindowHandlerChecks(StabilitySuiteRun& run);

// The probes the handler group hands the helper, and what they recorded.
struct WindowHandlerProbes {
  int sizeCalls = 0, sizeWindow = 0, sizeWidth = 0, sizeHeight = 0;
  int fillCalls = 0, fillWindow = 0;
  int64_t fillFirst = 0;
  int fillAnswer = 0;  // what the fill probe answers
  int scrollCalls = 0, scrollGadget = 0, scrollPane = 0, scrollPosition = -2;
};
inline WindowHandlerProbes G_WindowHandlerProbes;
// Counters and recordings back to 0, the scroll position to -2 (the fill answer stays).
void ResetTestProbes();
int TestProbeRecordArgs3(int window, int width, int height, int64_t second);
int TestProbeRecordArgs2(int window, int64_t first);
int TestProbeRecordScroll(int gadget, int pane, int position);
