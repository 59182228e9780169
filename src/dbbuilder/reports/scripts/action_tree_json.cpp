// Reading, writing and levelling action-tree documents (see action_tree_json.h).
#include "dbbuilder/reports/scripts/action_tree_json.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/reports/scripts/action_tree_parse.h"

namespace Dbb {

namespace {

// The kinds that carry members; every other type is read and written with id and type only.
enum class Kind {
  // Covers the markers without members, such as else, endif and loop, and also any type text the
  // table does not list.
  kBare,
  kCondition,  // if, elseif
  kSetVariable,
  kPerformScript,
  kExitScript,
  kLastError,
  kRunJavaScript,
  kGoToRecord,
  kPrompt,  // new_record, new_child_record, delete_record
  kSetField,
  kClearField,
  kFind,
  kSort,
  kGotoLayout,
  kMessage,  // show_message, confirm
  kExport,
};

// One row per spelling here, so several rows share a kind.
struct KindText {
  const char16_t* type;
  Kind kind;
};

constexpr KindText kKindTexts[] = {
    {u"if", Kind::kCondition},
    {u"elseif", Kind::kCondition},
    {u"else_if", Kind::kCondition},
    {u"set_variable", Kind::kSetVariable},
    {u"setvariable", Kind::kSetVariable},
    {u"set variable", Kind::kSetVariable},
    {u"perform_script", Kind::kPerformScript},
    {u"run_script", Kind::kPerformScript},
    {u"performscript", Kind::kPerformScript},
    {u"exit_script", Kind::kExitScript},
    {u"exitscript", Kind::kExitScript},
    {u"last_error", Kind::kLastError},
    {u"lasterror", Kind::kLastError},
    {u"run_javascript", Kind::kRunJavaScript},
    {u"javascript", Kind::kRunJavaScript},
    {u"js", Kind::kRunJavaScript},
    {u"go_to_record", Kind::kGoToRecord},
    {u"gotorecord", Kind::kGoToRecord},
    {u"new_record", Kind::kPrompt},
    {u"newrecord", Kind::kPrompt},
    {u"new_child_record", Kind::kPrompt},
    {u"newchildrecord", Kind::kPrompt},
    {u"delete_record", Kind::kPrompt},
    {u"deleterecord", Kind::kPrompt},
    {u"set_field", Kind::kSetField},
    {u"setfield", Kind::kSetField},
    {u"clear_field", Kind::kClearField},
    {u"clearfield", Kind::kClearField},
    {u"find", Kind::kFind},
    {u"sort", Kind::kSort},
    {u"goto_layout", Kind::kGotoLayout},
    {u"gotolayout", Kind::kGotoLayout},
    {u"show_message", Kind::kMessage},
    {u"showmessage", Kind::kMessage},
    {u"confirm", Kind::kMessage},
    {u"export", Kind::kExport},
};

// Ignores capitals but not surrounding spaces: "IF" is a condition, " if " is bare.
Kind KindOf(std::u16string_view type) {
  const std::u16string lower = AsciiLowerCopy(type);
  for (const KindText& k : kKindTexts)
    if (lower == k.type) return k.kind;
  return Kind::kBare;
}

// The integer reading: a number truncated toward zero, 1 for true, 0 for anything else.
int64_t IntegerReading(const ActionJson& v) { return v.is_boolean() ? (v.get<bool>() ? 1 : 0) : JsonTruncatedInt(v); }

// The pointer leads into the node and lives no longer than it. Null means the member is absent; a
// member holding JSON null still gives a pointer.
const ActionJson* Member(const ActionJson& node, const char* name) {
  const auto it = node.find(name);
  return it == node.end() ? nullptr : &*it;
}

// An absent member leaves the field as it was, which is how the defaults of a fresh step survive.
void ReadText(const ActionJson& node, const char* name, std::u16string* field) {
  if (const ActionJson* v = Member(node, name)) *field = JsonText(*v);
}

// Expects a newly made step. Fields that the kind does not use are not touched.
void ReadMembers(const ActionJson& node, Kind kind, ActionStep* s) {
  switch (kind) {
    case Kind::kBare: break;
    case Kind::kCondition:
      // The mere presence of "condition" decides: if it is there but empty, "expr" is still
      // ignored.
      if (Member(node, "condition")) ReadText(node, "condition", &s->expr);
      else ReadText(node, "expr", &s->expr);
      break;
    case Kind::kSetVariable:
      ReadText(node, "name", &s->name);
      ReadText(node, "expr", &s->expr);
      // A value that is not text is kept as integer text: 3.9 becomes "3" and true becomes "1".
      if (const ActionJson* v = Member(node, "value"))
        s->value = v->is_string() ? JsonText(*v) : FormatIntU16(IntegerReading(*v));
      break;
    case Kind::kPerformScript:
      ReadText(node, "script", &s->name);
      ReadText(node, "param_expr", &s->expr);
      ReadText(node, "parameter", &s->value);
      break;
    case Kind::kExitScript: ReadText(node, "result", &s->expr); break;
    case Kind::kLastError: ReadText(node, "target", &s->name); break;
    case Kind::kRunJavaScript: ReadText(node, "code", &s->expr); break;
    case Kind::kGoToRecord:
      ReadText(node, "target", &s->target);
      // The id is held as decimal text, so an empty value can mean that no id was given, apart
      // from an id of 0.
      if (const ActionJson* v = Member(node, "record_id")) s->value = FormatIntU16(IntegerReading(*v));
      break;
    case Kind::kPrompt:
      // Stricter than the integer reading: only the JSON value true asks for a prompt, and the
      // number 1 does not.
      if (const ActionJson* v = Member(node, "prompt")) s->prompt = v->is_boolean() && v->get<bool>() ? 1 : 0;
      break;
    case Kind::kSetField:
      ReadText(node, "field", &s->field);
      ReadText(node, "value", &s->value);
      // Both fields end up filled from whichever member exists. Value "a" alone gives "a" in both,
      // expr "b" alone gives "b" in both, and with the two present each keeps its own.
      s->expr = s->value;
      if (Member(node, "expr")) {
        ReadText(node, "expr", &s->expr);
        if (s->value.empty()) s->value = s->expr;
      }
      break;
    case Kind::kClearField: ReadText(node, "field", &s->field); break;
    case Kind::kFind: ReadText(node, "predicate", &s->expr); break;
    case Kind::kSort:
      ReadText(node, "field", &s->field);
      // Ascending has to be set here, because a new step starts with direction 0. A given
      // direction replaces it without a range check.
      s->direction = 1;
      if (const ActionJson* v = Member(node, "direction")) s->direction = IntegerReading(*v);
      break;
    case Kind::kGotoLayout: ReadText(node, "layout", &s->layout); break;
    case Kind::kMessage:
      ReadText(node, "message", &s->message);
      ReadText(node, "title", &s->title);
      break;
    case Kind::kExport:
      ReadText(node, "format", &s->format);
      ReadText(node, "path", &s->path);
      break;
  }
}

// The JSON library keeps its strings as UTF-8, while the steps hold UTF-16.
std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

// Writes one member name per field, whatever name it was read from: a condition that came in as
// "expr" goes out as "condition". Optional members are left out when empty.
void WriteMembers(const ActionStep& s, Kind kind, ActionJson* node) {
  ActionJson& n = *node;
  switch (kind) {
    case Kind::kBare: break;
    case Kind::kCondition:
      if (!s.expr.empty()) n["condition"] = U8(s.expr);
      break;
    case Kind::kSetVariable:
    case Kind::kPerformScript:
      // The two kinds differ only in member names. The expression wins over the literal, so a
      // variable with expr "a + 1" and value "5" is written with expr alone, and the 5 is not
      // saved.
      n[kind == Kind::kSetVariable ? "name" : "script"] = U8(s.name);
      if (!s.expr.empty()) n[kind == Kind::kSetVariable ? "expr" : "param_expr"] = U8(s.expr);
      else if (!s.value.empty()) n[kind == Kind::kSetVariable ? "value" : "parameter"] = U8(s.value);
      break;
    case Kind::kExitScript:
      if (!s.expr.empty()) n["result"] = U8(s.expr);
      break;
    case Kind::kLastError:
      if (!s.name.empty()) n["target"] = U8(s.name);
      break;
    case Kind::kRunJavaScript: n["code"] = U8(s.expr); break;
    case Kind::kGoToRecord:
      n["target"] = U8(s.target);
      if (!s.value.empty()) n["record_id"] = LeadingInt(std::u16string_view(s.value));
      break;
    case Kind::kPrompt: n["prompt"] = s.prompt != 0; break;
    case Kind::kSetField:
      n["field"] = U8(s.field);
      // The expression is preferred here too, and both fields shrink to the single "value" member.
      // After a change to one field alone, this choice decides which text is kept.
      n["value"] = U8(s.expr.empty() ? s.value : s.expr);
      break;
    case Kind::kClearField: n["field"] = U8(s.field); break;
    case Kind::kFind: n["predicate"] = U8(s.expr); break;
    case Kind::kSort:
      n["field"] = U8(s.field);
      n["direction"] = s.direction;
      break;
    case Kind::kGotoLayout: n["layout"] = U8(s.layout); break;
    case Kind::kMessage:
      n["message"] = U8(s.message);
      if (!s.title.empty()) n["title"] = U8(s.title);
      break;
    case Kind::kExport:
      n["format"] = U8(s.format);
      n["path"] = U8(s.path);
      break;
  }
}

// Compares exactly, so the caller passes text that is already lower case.
bool IsOneOf(const std::u16string& lower, std::initializer_list<std::u16string_view> texts) {
  for (std::u16string_view t : texts)
    if (lower == t) return true;
  return false;
}

}  // namespace

int ActionTree_FromJson(ActionStepList* list, std::u16string_view json, std::u16string* error) {
  if (error) error->clear();
  if (!list) return 0;
  // Emptied before anything is parsed: after a failure the old steps are gone and nothing is
  // selected. For the same reason the JSON text must not be a view into one of these steps.
  list->steps.clear();
  list->selected = -1;
  const std::u16string_view text = TrimSpaces(json);
  if (text.empty() || text == u"[]") return 1;
  ActionJson root;
  std::u16string message;
  if (!ParseActionTreeText(text, &root, &message)) {
    if (error) *error = message;
    return 0;
  }
  // A single object is refused here, although the compiler takes one in place of the array.
  if (!root.is_array()) {
    if (error) *error = u"Action tree must be a JSON array";
    return 0;
  }
  list->steps.reserve(root.size());
  int64_t position = 0;
  for (const ActionJson& node : root) {
    // Taken before the skip below, so a made-up id follows the array index and not the place in
    // the list. In an array of a number and then an object without id, the object becomes "step_1"
    // at position 0.
    const int64_t n = position++;
    if (!node.is_object()) continue;
    ActionStep step;
    const ActionJson* id = Member(node, "id");
    // An id that is not text, such as 5, is replaced by the made-up one as well.
    step.id = id && id->is_string() ? JsonText(*id) : u"step_" + FormatIntU16(n);
    const ActionJson* type = Member(node, "type");
    step.type = type && type->is_string() ? JsonText(*type) : u"unknown";
    ReadMembers(node, KindOf(step.type), &step);
    list->steps.push_back(std::move(step));
  }
  // Levels depend on all the steps before a given one, so they are computed once the list is
  // complete.
  ActionTree_ComputeLevels(list);
  if (!list->steps.empty()) list->selected = 0;
  return 1;
}

std::u16string ActionTree_ToJson(const ActionStepList& list) {
  try {
    ActionJson root = ActionJson::array();
    for (const ActionStep& s : list.steps) {
      ActionJson node = ActionJson::object();
      node["id"] = U8(s.id);
      node["type"] = U8(s.type);
      WriteMembers(s, KindOf(s.type), &node);
      root.push_back(std::move(node));
    }
    // Compact output with non-ASCII characters left as they are. The replace handler puts a
    // substitution character in place of invalid UTF-8, where the default handler would throw.
    return Utf8ToUtf16(root.dump(-1, ' ', false, ActionJson::error_handler_t::replace));
  } catch (const std::exception&) {
    // The same text as for an empty list, so a caller cannot tell the two apart from the result.
    return u"[]";
  }
}

// One pass with a running depth; if, set_field, else, set_field, endif get the levels 0, 1, 0, 1,
// 0. Run it again after steps are inserted, removed or moved, as the stored levels do not follow
// by themselves.
void ActionTree_ComputeLevels(ActionStepList* list) {
  if (!list) return;
  int64_t depth = 0;
  for (ActionStep& s : list->steps) {
    const std::u16string lower = AsciiLowerCopy(s.type);
    const bool opener = IsOneOf(lower, {u"if", u"loop"});
    const bool branch = IsOneOf(lower, {u"else", u"elseif", u"else_if", u"else if"});
    const bool closer = IsOneOf(lower, {u"endif", u"end_if", u"end if", u"endloop", u"end_loop", u"end loop"});
    // Branches and closers line up with their opener, one level out from the body; at depth 0 a
    // stray one stays at 0.
    s.level = (branch || closer) ? (depth > 0 ? depth - 1 : 0) : depth;
    if (opener) ++depth;
    // Any closer ends any opener, so an endloop lowers the depth of an if too. Pairing is checked
    // by the compiler, not here.
    if (closer && depth >= 1) --depth;
  }
}

}  // namespace Dbb
