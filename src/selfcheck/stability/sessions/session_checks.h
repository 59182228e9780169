// The stability suite's session group: the life of three probe tabs (activation by index, closing
// one that is not active, closing the active one and which tab follows), right-click hit-testing
// of stream, rectangle and CSV cell selections, the context menu's enabled items in writable and
// locked views, and a file's caret and scroll given back when it is reopened. No window needed.
#pragma once

#include <cstdint>

struct EditorSession;
struct StabilitySuiteRun;
struct ContextMenuItemStates;

// The two view answers the group checks; tests plant faulty ones.
struct SessionCheckCalls {
  int (*pointInsideSelection)(EditorSession*, int64_t x, int64_t y);
  void (*contextMenuStates)(EditorSession*, ContextMenuItemStates*);
};
SessionCheckCalls ProgramSessionCheckCalls();

void RunSessionChecksWith(StabilitySuiteRun& run, const SessionCheckCalls& calls);
void RunSessionChecks(StabilitySuiteRun& run);
