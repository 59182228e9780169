// Step lines and the JavaScript preview (see script_text.h).
#include "dbbuilder/reports/scripts/script_text.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/action_tree_json.h"

namespace Dbb {

namespace {

constexpr size_t kCodePreviewCharacters = 30;

// The first `count` characters; a surrogate pair counts as one and is never split.
std::u16string_view FirstCharacters(std::u16string_view text, size_t count) {
  size_t end = 0;
  for (size_t n = 0; n < count && end < text.size(); ++n)
    end += (IsHighSurrogate(text[end]) && end + 1 < text.size() && IsLowSurrogate(text[end + 1])) ? 2 : 1;
  return text.substr(0, end);
}

std::u16string Bracketed(std::u16string_view label, std::u16string_view inside) {
  return std::u16string(label) + u" [" + std::u16string(inside) + u"]";
}

std::u16string StepText(const ActionStep& s) {
  const std::u16string t = AsciiLowerCopy(s.type);
  if (t == u"if") return u"If (" + s.expr + u")";
  if (t == u"else") return u"Else";
  if (t == u"elseif" || t == u"else_if") return u"Else If (" + s.expr + u")";
  if (t == u"endif" || t == u"end_if") return u"End If";
  if (t == u"loop") return u"Loop";
  if (t == u"exit_loop" || t == u"exitloop") return u"Exit Loop";
  if (t == u"end_loop" || t == u"endloop") return u"End Loop";
  if (t == u"set_variable") return Bracketed(u"Set Variable", s.name + u" = " + (s.expr.empty() ? s.value : s.expr));
  if (t == u"perform_script") return Bracketed(u"Perform Script", s.name);
  if (t == u"exit_script") return Bracketed(u"Exit Script", s.expr);
  if (t == u"last_error") return Bracketed(u"Get Last Error", s.name);
  if (t == u"run_javascript") return u"JavaScript: " + std::u16string(FirstCharacters(s.expr, kCodePreviewCharacters));
  if (t == u"go_to_record") return Bracketed(u"Go to Record", s.target);
  if (t == u"new_record") return u"New Record";
  if (t == u"new_child_record") return u"New Child Record";
  if (t == u"duplicate_record") return u"Duplicate Record";
  if (t == u"delete_record") return u"Delete Record";
  if (t == u"set_field") return Bracketed(u"Set Field", s.field + u" = " + s.value);
  if (t == u"clear_field") return Bracketed(u"Clear Field", s.field);
  if (t == u"find") return Bracketed(u"Find Records", s.expr);
  if (t == u"show_all") return u"Show All Records";
  if (t == u"sort") return Bracketed(u"Sort Records", s.field + (s.direction == 2 ? u" DESC" : u" ASC"));
  if (t == u"goto_layout") return Bracketed(u"Go to Layout", s.layout);
  if (t == u"show_message") return Bracketed(u"Show Custom Dialog", s.message);
  if (t == u"confirm") return Bracketed(u"Confirm Dialog", s.message);
  if (t == u"export") return Bracketed(u"Export Records", s.format + u" -> " + s.path);
  return s.type;
}

}  // namespace

std::u16string ActionTree_ToText(const ActionStep& step) {
  const size_t indent = step.level > 0 ? size_t(step.level) * 4 : 0;
  return std::u16string(indent, u' ') + StepText(step);
}

std::u16string ActionTree_StepListLine(const ActionStep& step, int64_t position, int64_t errorPosition,
                                       std::u16string_view errorText) {
  std::u16string line = FormatIntU16(position + 1) + u". " + ActionTree_ToText(step);
  if (errorPosition >= 0 && errorPosition == position) line += u"  << [ERROR: " + std::u16string(errorText) + u"]";
  return line;
}

std::u16string ActionTree_PreviewJs(const ActionStepList& list, int debug) {
  const std::u16string json = ActionTree_ToJson(list);
  if (json.empty() || json == u"[]" || json == u"null") return u"// (Empty script - no steps)";
  std::u16string code, error;
  if (DBB_CompileActionTreeToJS(json, &code, &error, debug, nullptr)) return code;
  return u"// Compilation error:\n// " + error;
}

}  // namespace Dbb
