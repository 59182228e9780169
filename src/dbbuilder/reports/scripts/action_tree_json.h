// The action-tree document as the Visual Script Builder reads and writes it.
//
// Stored format (the body of "action_tree" rows in _dbb_scripts and the action_tree member of
// layout widgets; files written by other versions rely on it): one compact JSON array, one object
// per step with "id" and "type" and the members of its kind. Elements that are not objects are
// skipped when reading; a node without a string "id" is named "step_" and its position (counting
// every element); a node without a string "type" is "unknown". Members of the wrong JSON type read
// as defaults; nothing but unparsable text, a non-array document and the limits of
// action_tree_parse.h fails.
//
// The compiler (action_compiler.h) accepts a wider set of type texts and member names than this
// reader; the two share only the parser.
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/reports/scripts/action_step.h"

namespace Dbb {

// Replaces the list's content with the steps of the text; 1 on success, 0 with the error text in
// *error (when given) and an empty list with no selection.
int ActionTree_FromJson(ActionStepList* list, std::u16string_view json, std::u16string* error);
// The compact JSON text of the list; "[]" for an empty list (and for one that cannot be written).
std::u16string ActionTree_ToJson(const ActionStepList& list);
// Sets the display level of every step. Unbalanced trees still get levels, never below 0.
void ActionTree_ComputeLevels(ActionStepList* list);

}  // namespace Dbb
