// The Visual Script Builder's step inspector as data: by the selected step's type, the header,
// the two labels and which member of the step each of the two boxes edits.
//
// Every kind that writes members to its JSON gets boxes for them, so nothing the user types is
// dropped at Save; kinds without members edit the step's value and expression.
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/reports/scripts/action_step.h"
#include "dbbuilder/reports/scripts/builder/script_builder_state.h"

namespace Dbb {

struct ScriptInspectorView {
  std::u16string header;       // "Action: " + the stored type, or "No step selected"
  bool hasStep = false;        // false: both boxes empty and disabled, the labels keep their texts
  std::u16string firstLabel, firstText;
  std::u16string secondLabel, secondText;
  bool firstEnabled = false, secondEnabled = false;
};

// What the inspector shows for the step (null: none selected).
ScriptInspectorView ScriptBuilder_InspectorView(const ActionStep* step);
// The selected step of the state, or null.
ActionStep* ScriptBuilder_SelectedStep(ScriptBuilderState* state);
// The two box texts, as typed, into the selected step's members by its type; 0 when no step is
// selected. The steps are levelled again.
int ScriptBuilder_ApplyInspector(ScriptBuilderState* state, std::u16string_view first, std::u16string_view second);

}  // namespace Dbb
