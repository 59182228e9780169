// The values the action-tree compiler reads from a node: each one from its list of member names
// (the first that is present wins, whatever its type), with the kind's default for members that
// are absent or of an unusable type. Texts are UTF-16; the caller decides how each one enters the
// output (string literal, identifier or JavaScript).
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/reports/scripts/action_tree_parse.h"

namespace Dbb::CompilerValues {

std::u16string Condition(const ActionJson& node);        // COND: a JavaScript expression
std::u16string VariableName(const ActionJson& node);     // VAR, "$" rule applied (not yet checked)
std::u16string VariableValue(const ActionJson& node);    // EXPR: a JavaScript expression
std::u16string ScriptName(const ActionJson& node);       // SCRIPT
std::u16string ScriptParameter(const ActionJson& node);  // PARAM: JavaScript, empty for none
std::u16string Result(const ActionJson& node);           // RESULT: JavaScript, empty for none
std::u16string TargetVariable(const ActionJson& node);   // TARGETVAR, empty for none
std::u16string Code(const ActionJson& node);             // CODE
std::u16string RecordTarget(const ActionJson& node);     // TARGET
int64_t RecordId(const ActionJson& node);                // RECID
bool Prompt(const ActionJson& node, bool fallback);      // PROMPT
std::u16string Field(const ActionJson& node);            // FIELD
std::u16string FieldValue(const ActionJson& node);       // VALUE
std::u16string Predicate(const ActionJson& node);        // PRED
std::u16string FindParams(const ActionJson& node);       // PARAMS: a literal, empty for none
std::u16string SortField(const ActionJson& node);        // SORTFIELD
int64_t SortDirection(const ActionJson& node);           // DIR
std::u16string Layout(const ActionJson& node);           // LAYOUT
std::u16string Message(const ActionJson& node);          // MSG
std::u16string Title(const ActionJson& node, const char16_t* fallback);  // TITLE
std::u16string ExportFormat(const ActionJson& node);     // FORMAT: "json" or "csv"
std::u16string ExportPath(const ActionJson& node);       // PATH

// Whether the text is a plain identifier that starts with "$": [$A-Za-z_][$A-Za-z0-9_]*.
bool IsPlainVariableName(std::u16string_view name);

}  // namespace Dbb::CompilerValues
