// The Visual Script Builder's state without its window: the script being edited (id, name,
// trigger binding), its step list with the selected step, the last validation failure and what
// was last loaded or saved, and the step operations the builder's buttons run.
//
// Every operation changes only the state (nothing reaches the database until Save) and levels
// the steps again (ActionTree_ComputeLevels). Positions are 0-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/scripts/action_step.h"

struct sqlite3;

namespace Dbb {

struct ScriptBuilderState {
  sqlite3* database = nullptr;
  std::u16string scriptId;  // empty for a new script until its first save
  std::u16string scriptName = u"New Script";
  std::u16string triggerBinding;
  ActionStepList steps;
  std::u16string errorText;     // message of the last failed validation, empty otherwise
  int64_t errorPosition = -1;   // the step that failure names, -1 for none
  // The step list as JSON when it was last loaded or saved (the close question compares).
  std::u16string savedBody = u"[]";
};

// The opening: the script whose id or name is the reference, when one is found (a body that
// cannot be read leaves the list empty); else a new script named by the reference, or "New
// Script" when it is empty.
void ScriptBuilder_Load(ScriptBuilderState* state, sqlite3* database, std::u16string_view reference);

// Inserts a new step of the type at the position (0 to the step count; any other position
// appends) and selects it. An empty type inserts nothing (0).
int ScriptBuilder_InsertStep(ScriptBuilderState* state, std::u16string_view type, int64_t position);
// Exchange the step with its neighbour and select it at its new place; 0 when it cannot move.
int ScriptBuilder_MoveStepUp(ScriptBuilderState* state, int64_t position);
int ScriptBuilder_MoveStepDown(ScriptBuilderState* state, int64_t position);
// Removes the step; the selection stays at the position, moves to the new last step when it fell
// off the end, -1 when the list is empty. 0 when the position is outside the list.
int ScriptBuilder_DeleteStep(ScriptBuilderState* state, int64_t position);

// 1 when the steps compile. Fills the slots (emptied and set to -1 first, each may be null) and
// the state's error text and position: the failure's message ("Validation failed" without a
// message slot) and step (-1 without a position slot); on success empty and -1.
int ScriptBuilder_Validate(ScriptBuilderState* state, std::u16string* message, int64_t* position);

// Save with the name and trigger boxes' texts: validated first, then written to _dbb_scripts
// (kind "action_tree"). The status line's text goes to *status. 1 when written: the state then
// holds the row's id, name and trigger binding and the steps count as saved.
int ScriptBuilder_Save(ScriptBuilderState* state, std::u16string_view nameBox, std::u16string_view triggerBox,
                       std::u16string* status);
// Reloads the saved script (by its id): 1 with the name, trigger binding and steps replaced; 0
// (nothing changed) for a script never saved or no longer there.
int ScriptBuilder_Revert(ScriptBuilderState* state);

// True when the steps, or the boxes' name and trigger binding, differ from what was last loaded
// or saved.
bool ScriptBuilder_HasUnsavedChanges(const ScriptBuilderState& state, std::u16string_view nameBox,
                                     std::u16string_view triggerBox);

}  // namespace Dbb
