// One step of an action tree in memory, and the step list the builder, the text view and the
// debugger window work on.
//
// An action tree is a flat sequence of steps; blocks come from marker steps ("if" … "endif",
// "loop" … "end_loop"), not from nesting. Which fields a step uses depends on its kind, taken
// from its type lower-cased (action_tree_json.h has the table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

struct ActionStep {
  std::u16string id;    // names the step to the debugger; not necessarily unique
  std::u16string type;  // exactly as read or inserted (capitals kept)
  int64_t level = 0;    // display nesting depth, from ActionTree_ComputeLevels; never below 0
  std::u16string name;  // variable (set_variable), script (perform_script), target variable (last_error)
  // condition (if, elseif), expression (set_variable), parameter expression (perform_script),
  // result (exit_script), code (run_javascript), predicate (find), value mirror (set_field)
  std::u16string expr;
  // literal (set_variable), literal parameter (perform_script), record id in decimal
  // (go_to_record), value (set_field)
  std::u16string value;
  std::u16string target;  // go_to_record: "first", "next", "prev", "last" or "by_id"
  std::u16string field;   // set_field, clear_field, sort
  std::u16string layout;  // goto_layout
  std::u16string message;  // show_message, confirm
  std::u16string title;    // show_message, confirm
  std::u16string format;   // export, such as "csv"
  std::u16string path;     // export
  int64_t prompt = 0;      // 1 to ask before acting (new_record, new_child_record, delete_record)
  int64_t direction = 0;   // sort: 1 ascending, 2 descending
};

struct ActionStepList {
  std::vector<ActionStep> steps;
  int64_t selected = -1;  // 0-based position of the selected step, -1 for none
};

}  // namespace Dbb
