// The action-tree compiler (see action_compiler.h).
//
// Invariants of one compilation:
//  1. The block stack holds the blocks open before the current node, innermost last; an entry's
//     node is the position of the node that opened it or last continued it (elseif, else).
//  2. A block fault stops at once: nothing of the partial output is handed out.
//  3. Every emitted line ends with one LF; user texts enter only through the literal writers.
#include "dbbuilder/reports/scripts/action_compiler.h"

#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/scripts/compiler_values.h"
#include "dbbuilder/reports/scripts/js_literals.h"

namespace Dbb {

namespace {

namespace V = CompilerValues;

// The block markers come first (CompileNode tells them apart by order), kNone last.
enum class Kind {
  kIf, kElse, kElseIf, kEndIf, kLoop, kExitLoop, kEndLoop, kSetVariable, kPerformScript, kExitScript,
  kLastError, kRunJavaScript, kGoToRecord, kNewRecord, kNewChildRecord, kDuplicateRecord, kDeleteRecord,
  kSetField, kClearField, kFind, kShowAll, kSort, kGotoLayout, kShowMessage, kConfirm, kExport, kNone,
};

// Each row gives one kind its accepted spellings. They have to be lower case here, because the
// lookup lowers the node's text and never the table's.
struct KindTexts {
  Kind kind;
  std::initializer_list<std::u16string_view> types;
};

// A spelling counts only as listed: "Set Variable" becomes "set variable" and matches, while "Go
// To Record" becomes "go to record", which has no entry and ends as kNone. No text may stand under
// two kinds, since the first row that matches wins.
const KindTexts kKinds[] = {
    {Kind::kIf, {u"if"}},
    {Kind::kElse, {u"else"}},
    {Kind::kElseIf, {u"elseif", u"else_if", u"else if"}},
    {Kind::kEndIf, {u"endif", u"end_if", u"end if"}},
    {Kind::kLoop, {u"loop"}},
    {Kind::kExitLoop, {u"exitloop", u"exit_loop", u"exit loop", u"break"}},
    {Kind::kEndLoop, {u"endloop", u"end_loop", u"end loop"}},
    {Kind::kSetVariable, {u"setvariable", u"set_variable", u"set variable"}},
    {Kind::kPerformScript,
     {u"performscript", u"perform_script", u"perform script", u"runscript", u"run_script", u"run script"}},
    {Kind::kExitScript, {u"exitscript", u"exit_script", u"exit script"}},
    {Kind::kLastError, {u"lasterror", u"last_error", u"last error", u"get_last_error"}},
    {Kind::kRunJavaScript, {u"runjavascript", u"run_javascript", u"run javascript", u"javascript", u"js"}},
    {Kind::kGoToRecord, {u"gotorecord", u"goto_record", u"go_to_record"}},
    {Kind::kNewRecord, {u"newrecord", u"new_record"}},
    {Kind::kNewChildRecord, {u"newchildrecord", u"new_child_record"}},
    {Kind::kDuplicateRecord, {u"duplicaterecord", u"duplicate_record"}},
    {Kind::kDeleteRecord, {u"deleterecord", u"delete_record"}},
    {Kind::kSetField, {u"setfield", u"set_field"}},
    {Kind::kClearField, {u"clearfield", u"clear_field"}},
    {Kind::kFind, {u"find"}},
    {Kind::kShowAll, {u"showall", u"show_all"}},
    {Kind::kSort, {u"sort"}},
    {Kind::kGotoLayout, {u"gotolayout", u"goto_layout"}},
    {Kind::kShowMessage, {u"showmessage", u"show_message"}},
    {Kind::kConfirm, {u"confirm"}},
    {Kind::kExport, {u"export"}},
};

// Trims, lowers, then scans the rows in order, so " Else If " arrives as "else if" and gives
// kElseIf.
Kind KindOf(std::u16string_view type) {
  const std::u16string lower = AsciiLowerCopy(TrimSpaces(type));
  for (const KindTexts& k : kKinds)
    for (std::u16string_view t : k.types)
      if (lower == t) return k.kind;
  return Kind::kNone;
}

// An if block turns into an else block at its else marker. That separate kind is what makes a
// second else, or an elseif after the else, a fault.
enum BlockKind { kIfBlock = 1, kElseBlock = 2, kLoopBlock = 3 };

// The name points at a string literal, so it outlives the stack entry; it is kept for the message
// about a block left open at the end.
struct ActionBlock {
  int kind;
  int64_t node;
  const char16_t* name;
};

// Everything one compilation changes. The text in out may be half a block when a node fails, so it
// goes to the caller only after the whole tree and the block stack have passed.
struct Compilation {
  std::u16string out;
  std::vector<ActionBlock> blocks;
  std::u16string error;
  int64_t errorNode = -1;
  bool debug = false;

  void Line(std::u16string_view text) {
    out += text;
    out += u'\n';
  }
  // Returns false on purpose, so a check can record its fault and leave with one return statement.
  // Nothing runs after it that could overwrite the first message.
  bool Fail(std::u16string message, int64_t node) {
    error = std::move(message);
    errorNode = node;
    return false;
  }
};

std::u16string S(std::u16string_view text) { return DBB_JsStringLiteral(text); }
std::u16string N(int64_t value) { return FormatIntU16(value); }

// The tail brings its own leading space: an else at node 3 with no open if reads "Malformed action
// tree: 'else' at node 3 without preceding 'if'".
std::u16string BlockError(const char16_t* kind, int64_t node, const char16_t* tail) {
  return u"Malformed action tree: '" + std::u16string(kind) + u"' at node " + N(node) + tail;
}

// The debug line of a node (empty with debugging off).
std::u16string DebugLine(const Compilation& c, const ActionJson& node, int64_t i) {
  if (!c.debug) return {};
  // The position stands in for a node without an id or one that is not an object. A text id is
  // quoted, a number loses its fraction (2.7 gives step 2), and any other JSON value is passed as
  // a string holding its literal.
  std::u16string id = N(i);
  if (node.is_object()) {
    const auto it = node.find("id");
    if (it != node.end()) {
      if (it->is_string()) id = S(JsonText(*it));
      else if (it->is_number()) id = N(JsonTruncatedInt(*it));
      else id = S(DBB_JsonToJsLiteral(*it));
    }
  }
  return u"dbb_debug.step(" + id + u");\n";
}

std::u16string Throw(std::u16string_view message) { return u"throw new Error(" + S(message) + u");"; }

// Searches the whole stack, not just its top, because an exit usually sits in an if inside the
// loop: with loop, if on the stack the break is valid and leaves that loop.
bool HasLoop(const std::vector<ActionBlock>& blocks) {
  for (const ActionBlock& b : blocks)
    if (b.kind == kLoopBlock) return true;
  return false;
}

// A block marker: checks and moves the stack, then emits its lines. False on a block fault.
bool CompileMarker(Compilation& c, Kind kind, const ActionJson& node, int64_t i, const std::u16string& d) {
  // This points into the vector, so the push_back calls below may leave it dangling. A case that
  // pushes must not use it afterwards.
  ActionBlock* top = c.blocks.empty() ? nullptr : &c.blocks.back();
  switch (kind) {
    case Kind::kIf:
      c.blocks.push_back({kIfBlock, i, u"if"});
      // The step call goes before the if, so the debugger sees the node whether or not its
      // condition holds.
      c.out += d;
      c.Line(u"if (" + V::Condition(node) + u") {");
      return true;
    case Kind::kElse:
      if (!top || top->kind != kIfBlock) return c.Fail(BlockError(u"else", i, u" without preceding 'if'"), i);
      *top = {kElseBlock, i, u"else"};
      // Here the step call has to follow the brace. Placed before it, the call would be the last
      // statement of the previous branch and run when this branch does not.
      c.Line(u"} else {");
      c.out += d;
      return true;
    case Kind::kElseIf:
      if (!top || top->kind != kIfBlock) return c.Fail(BlockError(u"elseif", i, u" without preceding 'if'"), i);
      // The kind stays kIfBlock, so more elseif markers or one else may follow. Only the position
      // and name move on, and an unclosed block is then reported at its latest marker.
      top->node = i;
      top->name = u"elseif";
      c.Line(u"} else if (" + V::Condition(node) + u") {");
      c.out += d;
      return true;
    case Kind::kEndIf:
      if (!top || (top->kind != kIfBlock && top->kind != kElseBlock))
        return c.Fail(BlockError(u"endif", i, u" without preceding 'if'"), i);
      // One endif closes the entire chain, since elseif and else changed the existing entry
      // instead of pushing their own.
      c.blocks.pop_back();
      c.Line(u"}");
      c.out += d;
      return true;
    case Kind::kLoop:
      c.blocks.push_back({kLoopBlock, i, u"loop"});
      // The loop has no condition of its own; a break, return or throw in the body has to end it.
      // With its step call inside the braces, the loop node is reported on every pass.
      c.Line(u"while (true) {");
      c.out += d;
      return true;
    case Kind::kExitLoop:
      if (!HasLoop(c.blocks)) return c.Fail(BlockError(u"exit_loop", i, u" outside of any loop"), i);
      // The step call must come first, as nothing after the break in the same block would run.
      c.out += d;
      c.Line(u"break;");
      return true;
    case Kind::kEndLoop:
      if (!top || top->kind != kLoopBlock) return c.Fail(BlockError(u"end_loop", i, u" without preceding 'loop'"), i);
      c.blocks.pop_back();
      c.Line(u"}");
      c.out += d;
      return true;
    default: return true;
  }
}

// A statement node: its debug line, then its statement. False for a variable name that is not
// an identifier (it would be spliced into the code).
bool CompileStatement(Compilation& c, Kind kind, const ActionJson& node, int64_t i, const std::u16string& d) {
  // A refused name also hands the node's position to the caller, just as a block fault does.
  auto checkedName = [&](const std::u16string& name) {
    if (V::IsPlainVariableName(name)) return true;
    return c.Fail(u"Invalid variable name '" + name + u"' at node " + N(i), i);
  };
  c.out += d;
  switch (kind) {
    case Kind::kSetVariable: {
      const std::u16string name = V::VariableName(node);
      if (!checkedName(name)) return false;
      // With var, setting the same name twice is legal JavaScript, and a variable first set inside
      // an if or a loop is still visible after the block. A let would break both.
      c.Line(u"var " + name + u" = " + V::VariableValue(node) + u";");
      break;
    }
    case Kind::kPerformScript: {
      // The script name is quoted but the parameter is spliced in as code: a parameter of a + 1 is
      // computed when the script runs. An empty one drops the argument together with its comma.
      const std::u16string param = V::ScriptParameter(node);
      c.Line(u"db.runScript(" + S(V::ScriptName(node)) + (param.empty() ? u"" : u", " + param) + u");");
      break;
    }
    case Kind::kExitScript: {
      const std::u16string result = V::Result(node);
      // A result of spaces alone counts as none and gives a bare return.
      c.Line(TrimSpaces(result).empty() ? u"return;" : u"return " + result + u";");
      break;
    }
    case Kind::kLastError: {
      const std::u16string target = V::TargetVariable(node);
      if (target.empty()) {
        c.Line(u"db.getLastError();");
        break;
      }
      if (!checkedName(target)) return false;
      c.Line(u"var " + target + u" = db.getLastError();");
      break;
    }
    case Kind::kRunJavaScript: {
      const std::u16string code = V::Code(node);
      c.out += code;
      // Closes the user's last statement, so that a following line starting with a parenthesis is
      // not read as a call on it. Code of a() becomes a(); and empty code becomes a lone
      // semicolon; only the very last character is tested.
      if (code.empty() || (code.back() != u'\n' && code.back() != u';')) c.out += u';';
      c.out += u'\n';
      break;
    }
    case Kind::kGoToRecord: {
      const std::u16string target = V::RecordTarget(node);
      const int64_t id = V::RecordId(node);
      // A positive record id wins over the target: target "first" with id 7 goes to record 7. A
      // target of "by_id" takes this form even when the id is not positive.
      if (id > 0 || target == u"by_id") c.Line(u"db.goToRecord(" + S(u"by_id") + u", " + N(id) + u");");
      else c.Line(u"db.goToRecord(" + S(target) + u");");
      break;
    }
    case Kind::kNewRecord: c.Line(u"db.newRecord(" + DBB_JsBoolText(V::Prompt(node, false)) + u");"); break;
    case Kind::kNewChildRecord: c.Line(u"db.newChildRecord(" + DBB_JsBoolText(V::Prompt(node, false)) + u");"); break;
    case Kind::kDuplicateRecord: c.Line(u"db.duplicateRecord();"); break;
    case Kind::kDeleteRecord: c.Line(u"db.deleteRecord(" + DBB_JsBoolText(V::Prompt(node, true)) + u");"); break;
    // The value is quoted as well, so 1 + 1 reaches setField as those characters and not as 2.
    case Kind::kSetField: c.Line(u"db.setField(" + S(V::Field(node)) + u", " + S(V::FieldValue(node)) + u");"); break;
    case Kind::kClearField: c.Line(u"db.clearField(" + S(V::Field(node)) + u");"); break;
    case Kind::kFind: {
      const std::u16string params = V::FindParams(node);
      c.Line(u"db.find(" + S(V::Predicate(node)) + (params.empty() ? u"" : u", " + params) + u");");
      break;
    }
    case Kind::kShowAll: c.Line(u"db.showAll();"); break;
    case Kind::kSort: c.Line(u"db.sort(" + S(V::SortField(node)) + u", " + N(V::SortDirection(node)) + u");"); break;
    case Kind::kGotoLayout: c.Line(u"db.goToLayout(" + S(V::Layout(node)) + u");"); break;
    case Kind::kShowMessage:
      c.Line(u"app.showMessage(" + S(V::Message(node)) + u", " + S(V::Title(node, u"Message")) + u");");
      break;
    case Kind::kConfirm:
      c.Line(u"app.confirm(" + S(V::Message(node)) + u", " + S(V::Title(node, u"Confirm")) + u");");
      break;
    case Kind::kExport: c.Line(u"db.export(" + S(V::ExportFormat(node)) + u", " + S(V::ExportPath(node)) + u");"); break;
    // Reached for kNone. The error rises only if the script gets to this statement, so an unknown
    // action in a branch not taken does no harm to the rest.
    default: c.Line(Throw(u"unsupported action: " + DBB_JsonToJsLiteral(node))); break;
  }
  return true;
}

bool CompileNode(Compilation& c, const ActionJson& node, int64_t i) {
  const std::u16string d = DebugLine(c, node, i);
  // A node that is no object still takes its place in the output, and the statements before it run
  // as usual.
  if (!node.is_object()) {
    c.out += d;
    c.Line(Throw(u"unsupported action: " + DBB_JsonToJsLiteral(node)));
    return true;
  }
  const auto type = node.find("type");
  if (type == node.end() || !type->is_string()) {
    c.out += d;
    c.Line(Throw(u"unsupported action: missing type: " + DBB_JsonToJsLiteral(node)));
    return true;
  }
  const Kind kind = KindOf(JsonText(*type));
  // Relies on the order of the enumerators: a new block marker has to be placed before kEndLoop,
  // or it would be compiled as a statement and leave the stack untouched.
  if (kind <= Kind::kEndLoop) return CompileMarker(c, kind, node, i, d);
  return CompileStatement(c, kind, node, i, d);
}

bool CompileTree(Compilation& c, const ActionJson& root) {
  if (root.is_object()) return CompileNode(c, root, 0);
  // Counts each array element, whatever its JSON type, so a reported node is its index in the
  // array. A lone object counts as node 0.
  int64_t i = 0;
  for (const ActionJson& node : root)
    if (!CompileNode(c, node, i++)) return false;
  return true;
}

}  // namespace

int DBB_CompileActionTreeToJS(std::u16string_view tree, std::u16string* out, std::u16string* error, int debug,
                              int* errorNode) {
  if (!out) {
    if (error) *error = u"Output string pointer is null";
    return 0;
  }
  // Cleared before the tree is read, so the tree must not be a view into this same string.
  out->clear();
  if (error) error->clear();
  if (errorNode) *errorNode = -1;
  const std::u16string_view text = TrimSpaces(tree);
  if (text.empty() || text == u"[]") return 1;

  Compilation c;
  c.debug = debug != 0;
  ActionJson root;
  bool ok = ParseActionTreeText(text, &root, &c.error);
  if (ok && !root.is_array() && !root.is_object()) {
    c.error = u"Action tree must be a JSON array";
    ok = false;
  }
  ok = ok && CompileTree(c, root);
  // Only the innermost open block is named: a loop at node 0 holding an if at node 2, both
  // unclosed, reports the if at node 2.
  if (ok && !c.blocks.empty()) {
    const ActionBlock& open = c.blocks.back();
    ok = c.Fail(u"Malformed action tree: unclosed '" + std::u16string(open.name) + u"' at node " + N(open.node),
                open.node);
  }
  if (!ok) {
    if (error) *error = c.error;
    if (errorNode) *errorNode = int(c.errorNode);
    return 0;
  }
  *out = std::move(c.out);
  return 1;
}

int DBB_ValidateActionTree(std::u16string_view tree, std::u16string* error, int* errorNode) {
  // The compiler refuses a null output, so the text is built here and dropped. Debug lines have no
  // influence on the verdict.
  std::u16string scratch;
  return DBB_CompileActionTreeToJS(tree, &scratch, error, 0, errorNode);
}

}  // namespace Dbb
