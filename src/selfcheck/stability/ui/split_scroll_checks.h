// Three groups of the stability suite over the editor's panes and bars:
//  - split layout: where the main window puts the two vertical bars alone, in a vertical and in
//    a horizontal split (before the program's window exists, in the main window opened hidden
//    with its controls for the group; skipped, with the reason in the debug log, only when no
//    window can open; a window without the controls fails the group);
//  - vertical bar behaviour: the bar's own press, drag, page and jump code and the panes' clamps
//    on an 800-line document, the secondary pane on its own, the overview's resolution (in a
//    window of its own when there is no main window);
//  - display scale: client sizes in logical units at a scale above 1, and the row and width
//    formulas at 100 %, 250 % and the display's own scale.
#pragma once

struct StabilitySuiteRun;

void RunSplitLayoutChecks(StabilitySuiteRun& run);
void RunVScrollBehaviorChecks(StabilitySuiteRun& run);
void RunDpiLayoutChecks(StabilitySuiteRun& run);
