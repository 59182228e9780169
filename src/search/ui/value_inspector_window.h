// The Smart Value Inspector (Shift+F2): explains the current CSV cell of a session in table
// mode, else its selected text, else its caret line (trimmed), in a modal window owned by the
// main window (window 1). Six tabs (Overview, JWT Claims, JSON Tree, Decoded, Timestamp, Raw
// Value) show what the analysis (search/inspect/value_inspector.h) found, the recommended one selected;
// "Copy Raw Value" and "Copy Decoded Value" copy and leave the window open; "Close (Esc)", Esc
// and the close box end it.
//
// While it is open the main window takes no input, but the program goes on: events of other
// windows, timers and worker events are handed to the main loop's routing (the slot below), a
// close request of the main window waits until the inspector has closed. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/input/ui_events.h"

struct EditorSession;
struct InspectorResult;
struct JsonValue;

struct InspectorWindowSlots {
  // The main loop's handling of one event that is not the inspector's. Empty: such events wait
  // in the queue's order until the window closes (worker events) or are dropped.
  std::function<void(const Ui::UiEvent& event)> routeOtherEvent;
};
inline InspectorWindowSlots G_InspectorWindowSlots;
// Called once the window is shown, before its loop runs (tests drive it from here).
inline std::function<void(int window)> G_InspectorOpenedForTest;

// The tabs, in order; the panel's state is the shown one.
enum InspectorTab : int { kInspectorOverview = 0, kInspectorClaims, kInspectorJsonTree, kInspectorDecoded,
                          kInspectorTimestamp, kInspectorRaw };
// Longer selections are analysed up to this many characters.
inline constexpr int64_t kInspectorMaxValueChars = 1 << 20;

// 1 after the window was shown and closed, or at once after the analysis when there is no main
// window; 0 without a session or when the window cannot be opened.
int ShowSmartValueInspector(EditorSession* session);
// The value the inspector explains, with its origin (row, column, column name, CSV-cell flag)
// stored in the result.
std::u16string ChooseInspectorValue(EditorSession* session, InspectorResult& where);
// Adds the value's outline under the label to a tree gadget (Ui::TreeGadget).
void FillJsonInspectorTree(int tree, const JsonValue& value, const std::u16string& label, int depth);
