// The step inspector's rows (see script_builder_inspector.h).
#include "dbbuilder/reports/scripts/builder/script_builder_inspector.h"

#include <vector>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/scripts/action_tree_json.h"

namespace Dbb {

namespace {

// One box: how it reads the step and how a typed text is stored. A box without `read` is empty
// and disabled.
struct InspectorBox {
  // The label is shown even when the box has no functions, which lets a row use it as a plain
  // note, as the second box of "if" does.
  const char16_t* label;
  std::u16string (*read)(const ActionStep&);
  // Null together with read in the boxes that edit nothing; callers test each pointer before the
  // call.
  void (*write)(ActionStep&, std::u16string_view);
};

struct InspectorRow {
  // Views of string literals, so they stay valid for as long as the table does.
  std::vector<std::u16string_view> types;  // lower-cased, exact; empty: every other type
  InspectorBox first, second;
};

std::u16string Text(std::u16string_view text) { return std::u16string(text); }

// A box that edits one text member as typed.
template <std::u16string ActionStep::*Member>
std::u16string ReadMember(const ActionStep& s) {
  // The member is a template argument, so each instance is an ordinary function that fits the
  // plain function pointers of InspectorBox; a lambda capturing the member would not convert.
  return s.*Member;
}
template <std::u16string ActionStep::*Member>
void WriteMember(ActionStep& s, std::u16string_view t) {
  s.*Member = Text(t);
}
template <std::u16string ActionStep::*Member>
constexpr InspectorBox Box(const char16_t* label) {
  return {label, &ReadMember<Member>, &WriteMember<Member>};
}

constexpr InspectorBox kNoBox{u"", nullptr, nullptr};

// "DESC" (any case, blanks around ignored) sorts descending; anything else ascending.
const InspectorBox kDirectionBox{
    u"Direction (ASC/DESC):", [](const ActionStep& s) { return Text(s.direction == 2 ? u"DESC" : u"ASC"); },
    [](ActionStep& s, std::u16string_view t) { s.direction = AsciiLowerCopy(TrimBlanks(t)) == u"desc" ? 2 : 1; }};
// "1" asks first; anything else does not.
const InspectorBox kPromptBox{u"Ask first (1/0):", [](const ActionStep& s) { return Text(s.prompt ? u"1" : u"0"); },
                              [](ActionStep& s, std::u16string_view t) { s.prompt = TrimBlanks(t) == u"1" ? 1 : 0; }};

// Pairs step types with their two boxes. The row without types must stay last, because RowFor
// falls back to the last row. The value box of set_field writes both value and expr, so the two
// members agree after an edit.
const std::vector<InspectorRow>& Rows() {
  static const std::vector<InspectorRow> rows = {
      {{u"set_variable"}, Box<&ActionStep::name>(u"Variable Name:"), Box<&ActionStep::expr>(u"Value Expression:")},
      {{u"if", u"elseif"},
       Box<&ActionStep::expr>(u"Condition Expression:"),
       {u"(Expression evaluated as boolean)", nullptr, nullptr}},
      {{u"perform_script"}, Box<&ActionStep::name>(u"Script Name:"), Box<&ActionStep::expr>(u"Parameter Expr:")},
      {{u"set_field"},
       Box<&ActionStep::field>(u"Field Name:"),
       {u"Value:", [](const ActionStep& s) { return s.value; },
        [](ActionStep& s, std::u16string_view t) { s.value = s.expr = Text(t); }}},
      {{u"go_to_record"}, Box<&ActionStep::target>(u"Target (first/next/prev/last):"),
       Box<&ActionStep::value>(u"Record ID (if by_id):")},
      {{u"show_message", u"confirm"}, Box<&ActionStep::message>(u"Message Text:"), Box<&ActionStep::title>(u"Dialog Title:")},
      {{u"clear_field"}, Box<&ActionStep::field>(u"Field Name:"), kNoBox},
      {{u"sort"}, Box<&ActionStep::field>(u"Field Name:"), kDirectionBox},
      {{u"goto_layout"}, Box<&ActionStep::layout>(u"Layout Name:"), kNoBox},
      {{u"export"}, Box<&ActionStep::format>(u"Format (csv/json):"), Box<&ActionStep::path>(u"File Path:")},
      {{u"last_error"}, Box<&ActionStep::name>(u"Target Variable:"), kNoBox},
      {{u"new_record", u"new_child_record", u"delete_record"}, kPromptBox, kNoBox},
      {{}, Box<&ActionStep::value>(u"Value / Parameter:"), Box<&ActionStep::expr>(u"Expression / Formula:")},
  };
  return rows;
}

// Compares a lower-cased copy, so a stored type "Sort" finds the "sort" row while the step keeps
// its own spelling. The row without types cannot match in the loop and is reached only through the
// fallback. The reference points into the static table.
const InspectorRow& RowFor(const ActionStep& step) {
  const std::u16string type = AsciiLowerCopy(step.type);
  for (const InspectorRow& row : Rows())
    for (std::u16string_view t : row.types)
      if (t == type) return row;
  return Rows().back();
}

}  // namespace

// Picks the row with RowFor, as ScriptBuilder_ApplyInspector does, so a text shown in a box goes
// back to the member it was read from.
ScriptInspectorView ScriptBuilder_InspectorView(const ActionStep* step) {
  ScriptInspectorView view;
  if (!step) {
    view.header = u"No step selected";
    return view;
  }
  const InspectorRow& row = RowFor(*step);
  view.header = u"Action: " + step->type;
  view.hasStep = true;
  view.firstLabel = row.first.label;
  view.secondLabel = row.second.label;
  // A box counts as enabled exactly when it can read; the other boxes keep their label and an
  // empty text.
  view.firstEnabled = row.first.read != nullptr;
  view.secondEnabled = row.second.read != nullptr;
  if (row.first.read) view.firstText = row.first.read(*step);
  if (row.second.read) view.secondText = row.second.read(*step);
  return view;
}

ActionStep* ScriptBuilder_SelectedStep(ScriptBuilderState* state) {
  const int64_t selected = state->steps.selected;
  // Covers both no selection (-1) and a selection past the end of the list. The returned pointer
  // refers into the vector, so it must not be kept across an insert or a delete.
  if (selected < 0 || size_t(selected) >= state->steps.steps.size()) return nullptr;
  return &state->steps.steps[size_t(selected)];
}

int ScriptBuilder_ApplyInspector(ScriptBuilderState* state, std::u16string_view first, std::u16string_view second) {
  ActionStep* step = ScriptBuilder_SelectedStep(state);
  if (!step) return 0;
  // The row is chosen once, before the writes. For a "sort" step, the texts "Price" and " desc "
  // set field to "Price" and direction to 2, while "down" as the second text sets direction to 1.
  const InspectorRow& row = RowFor(*step);
  // A box without a writer drops its text, so callers may pass whatever the disabled box holds.
  if (row.first.write) row.first.write(*step, first);
  if (row.second.write) row.second.write(*step, second);
  ActionTree_ComputeLevels(&state->steps);
  return 1;
}

}  // namespace Dbb
