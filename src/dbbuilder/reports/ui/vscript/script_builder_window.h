// The Visual Script Builder window: the action catalog, the step list and its JavaScript view in
// two tabs, the step inspector, and Save, Revert, Check Syntax and Copy Code. It runs as a modal
// dialog of the DB Builder window that opened it; the state and its step operations are the
// engine's (scripts/builder/script_builder_state.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/reports/scripts/builder/script_builder_state.h"

struct sqlite3;

namespace Dbb {

struct ScriptBuilderWindow {
  ScriptBuilderState state;
  int window = -1;
  int64_t parent = 0;
  int nameLabel = -1, nameBox = -1, triggerLabel = -1, triggerBox = -1, save = -1, revert = -1;
  int catalogLabel = -1, catalog = -1, insert = -1;
  int panel = -1, stepList = -1, debugCheck = -1, copyCode = -1, jsView = -1;
  int moveUp = -1, moveDown = -1, deleteStep = -1, checkSyntax = -1;
  int inspectorLabel = -1, inspector = -1, inspectorHeader = -1, firstLabel = -1, firstBox = -1, secondLabel = -1,
      secondBox = -1, apply = -1;
  int statusLine = -1, close = -1;
  // What the lists show (their providers read these).
  std::vector<std::u16string> stepLines;
  std::vector<std::u16string> catalogLines;
};

// Opens the builder on the script whose id or name is the reference (a new script when none
// matches; "New Script" for an empty reference) and handles it until it closes: 1, or 0 when its
// window does not open.
int DBB_ScriptBuilderDialog(int64_t parent, sqlite3* database, const std::u16string& reference);
// The builder whose loop runs (tests drive it through its gadgets); null when none.
ScriptBuilderWindow* ScriptBuilder_Running();

// The first size for a work area in logical pixels (0 or less: 1920 x 1080).
void ScriptBuilder_WindowSize(int workWidth, int workHeight, int* width, int* height);

// Creates the gadgets in an open window (the state already filled); the dialog calls it, and so
// do the benchmark and tests that work on a builder without its loop.
void ScriptBuilder_CreateGadgets(ScriptBuilderWindow* w);
void ScriptBuilder_LayoutGadgets(ScriptBuilderWindow* w, int width, int height);
// The step list's lines with the error marker, the selection, then the JavaScript view.
void ScriptBuilder_RefreshStepList(ScriptBuilderWindow* w);
// The JavaScript preview, with the debug stepping calls when the check box is ticked.
void ScriptBuilder_RefreshJsView(ScriptBuilderWindow* w);
void ScriptBuilder_RefreshInspector(ScriptBuilderWindow* w);

}  // namespace Dbb
