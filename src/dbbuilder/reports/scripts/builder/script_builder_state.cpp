// The Visual Script Builder's state and step operations (see script_builder_state.h).
#include "dbbuilder/reports/scripts/builder/script_builder_state.h"

#include <algorithm>
#include <random>
#include <utility>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/action_tree_json.h"
#include "dbbuilder/reports/scripts/script_storage.h"

namespace Dbb {

namespace {

// Signed, so that it compares directly with positions that may be negative, and so that Count - 1
// is -1 for an empty list instead of wrapping around.
int64_t Count(const ScriptBuilderState& state) { return int64_t(state.steps.steps.size()); }

std::u16string NewStepId() {
  // One generator per thread, seeded on that thread's first use, so calls need no lock.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> draw(0, 999999);
  return u"step_" + FormatIntU16(draw(random));
}

ActionStep NewStep(std::u16string_view type) {
  ActionStep step;
  step.id = NewStepId();
  step.type = std::u16string(type);
  step.direction = 1;
  // The lower-cased copy serves only to choose the defaults; the step keeps the type as it was
  // passed. Types without a branch get just the id, the type and direction 1, which the inspector
  // shows as ASC.
  const std::u16string t = AsciiLowerCopy(type);
  if (t == u"set_variable") {
    step.name = u"$var";
    step.value = u"0";
  } else if (t == u"if" || t == u"elseif") {
    step.expr = u"true";
  } else if (t == u"go_to_record") {
    step.target = u"next";
  } else if (t == u"new_record" || t == u"delete_record") {
    step.prompt = 1;
  } else if (t == u"show_message") {
    step.message = u"Hello from script";
    step.title = u"Notice";
  } else if (t == u"export") {
    step.format = u"csv";
  }
  return step;
}

// The record's name, binding and body into the state; a body that cannot be read is no steps.
void TakeRecord(ScriptBuilderState* state, const DbbScriptRecord& record) {
  state->scriptId = record.script_id;
  state->scriptName = record.script_name;
  state->triggerBinding = record.trigger_binding;
  // The error text is not wanted here: on failure the reader empties the list, which is the wanted
  // result for an unreadable body.
  ActionTree_FromJson(&state->steps, record.body, nullptr);
  ActionTree_ComputeLevels(&state->steps);
  state->errorText.clear();
  state->errorPosition = -1;
  // Taken from the list just read and not from record.body, so a body with other spacing or
  // skipped elements does not count as an unsaved change right after loading.
  state->savedBody = ActionTree_ToJson(state->steps);
}

// Does no range check; both callers make sure that from and to lie inside the list.
bool Swap(ScriptBuilderState* state, int64_t from, int64_t to) {
  std::vector<ActionStep>& steps = state->steps.steps;
  std::swap(steps[size_t(from)], steps[size_t(to)]);
  state->steps.selected = to;
  ActionTree_ComputeLevels(&state->steps);
  return true;
}

}  // namespace

void ScriptBuilder_Load(ScriptBuilderState* state, sqlite3* database, std::u16string_view reference) {
  *state = ScriptBuilderState{};
  // Set after the reset, which also clears the connection. The reset comes before the reference is
  // read, so the reference must not be a view into this state's own strings.
  state->database = database;
  DbbScriptRecord record;
  // An empty reference or a null database skips the lookup, and the reference then serves as the
  // name of a new script. One made only of blanks leaves the default name.
  if (!reference.empty() && database && DBB_LoadScript(database, reference, &record)) {
    TakeRecord(state, record);
  } else if (!TrimBlanks(reference).empty()) {
    state->scriptName = std::u16string(reference);
  }
  if (state->scriptName.empty()) state->scriptName = u"New Script";
}

int ScriptBuilder_InsertStep(ScriptBuilderState* state, std::u16string_view type, int64_t position) {
  if (type.empty()) return 0;
  std::vector<ActionStep>& steps = state->steps.steps;
  // Brought into range before the insert, since the same value becomes the iterator offset and the
  // selection: with 3 steps, both -1 and 7 become 3, which appends.
  if (position < 0 || position > Count(*state)) position = Count(*state);
  steps.insert(steps.begin() + position, NewStep(type));
  state->steps.selected = position;
  ActionTree_ComputeLevels(&state->steps);
  return 1;
}

int ScriptBuilder_MoveStepUp(ScriptBuilderState* state, int64_t position) {
  // Position 0 has no neighbour above it, so the lower bound is 1.
  if (position < 1 || position >= Count(*state)) return 0;
  return Swap(state, position, position - 1) ? 1 : 0;
}

int ScriptBuilder_MoveStepDown(ScriptBuilderState* state, int64_t position) {
  // With an empty list the right side is -1, so every position is refused.
  if (position < 0 || position >= Count(*state) - 1) return 0;
  return Swap(state, position, position + 1) ? 1 : 0;
}

int ScriptBuilder_DeleteStep(ScriptBuilderState* state, int64_t position) {
  if (position < 0 || position >= Count(*state)) return 0;
  state->steps.steps.erase(state->steps.steps.begin() + position);
  // Count is taken after the erase: deleting position 2 of 3 steps leaves 2, and min(2, 1) selects
  // the new last step. Deleting position 0 keeps 0, now the step that followed.
  state->steps.selected = state->steps.steps.empty() ? -1 : std::min(position, Count(*state) - 1);
  ActionTree_ComputeLevels(&state->steps);
  return 1;
}

int ScriptBuilder_Validate(ScriptBuilderState* state, std::u16string* message, int64_t* position) {
  if (message) message->clear();
  if (position) *position = -1;
  std::u16string error;
  int node = -1;
  // Checks the JSON text of the list, the same text that Save stores, and not the step records
  // themselves.
  if (DBB_ValidateActionTree(ActionTree_ToJson(state->steps), &error, &node)) {
    state->errorText.clear();
    state->errorPosition = -1;
    return 1;
  }
  if (message) *message = error;
  if (position) *position = node;
  // The state's copy depends on the slots passed, so a caller that wants the real message and step
  // kept in the state must pass both, as Save does.
  state->errorText = message ? error : std::u16string(u"Validation failed");
  state->errorPosition = position ? node : -1;
  return 0;
}

int ScriptBuilder_Save(ScriptBuilderState* state, std::u16string_view nameBox, std::u16string_view triggerBox,
                       std::u16string* status) {
  std::u16string message;
  int64_t position = -1;
  // Positions are 0-based and the status line counts from 1, so a failure at position 2 is
  // reported as step 3.
  if (!ScriptBuilder_Validate(state, &message, &position)) {
    *status = u"Cannot save: syntax error at step " + FormatIntU16(position + 1) + u": " + message;
    return 0;
  }
  DbbScriptRecord record;
  record.script_id = state->scriptId;
  record.script_name = std::u16string(TrimBlanks(nameBox));
  record.trigger_binding = std::u16string(TrimBlanks(triggerBox));
  record.kind = u"action_tree";
  record.body = ActionTree_ToJson(state->steps);
  std::u16string error;
  // The record is passed by pointer and read back afterwards: the id, the names and the time shown
  // in the status come from it. When saving fails, the state's id, names and savedBody stay as
  // they were.
  if (!DBB_SaveScript(state->database, &record, &error)) {
    *status = u"Save Error: " + error;
    return 0;
  }
  state->scriptId = record.script_id;
  state->scriptName = record.script_name;
  state->triggerBinding = record.trigger_binding;
  // From here on ScriptBuilder_HasUnsavedChanges compares with the body just written.
  state->savedBody = record.body;
  *status = u"Saved successfully at " + record.modified_at;
  return 1;
}

int ScriptBuilder_Revert(ScriptBuilderState* state) {
  if (state->scriptId.empty() || !state->database) return 0;
  DbbScriptRecord record;
  // Loads into a local record, so a failed load leaves the state untouched.
  if (!DBB_LoadScript(state->database, state->scriptId, &record)) return 0;
  // Remembered because TakeRecord replaces the whole list. Selection 4 becomes -1 when the
  // reloaded script has 3 steps; selection 1 stays.
  const int64_t selected = state->steps.selected;
  TakeRecord(state, record);
  state->steps.selected = selected < Count(*state) ? selected : -1;
  return 1;
}

bool ScriptBuilder_HasUnsavedChanges(const ScriptBuilderState& state, std::u16string_view nameBox,
                                     std::u16string_view triggerBox) {
  // Names are compared without their outer blanks, as Save trims them too. Steps are compared as
  // JSON text, so moving a step down and back up leaves nothing to save.
  return TrimBlanks(nameBox) != TrimBlanks(state.scriptName) ||
         TrimBlanks(triggerBox) != TrimBlanks(state.triggerBinding) || ActionTree_ToJson(state.steps) != state.savedBody;
}

}  // namespace Dbb
