// The app, form, globals and debug callbacks; see host_app_callbacks.h.
#include "dbbuilder/reports/scripts/host/host_app_callbacks.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

// Lets a script show boxes, act on the form it runs in, use global variables and reach the debug
// step. The form callbacks first ask whether the run's handle is live and answer -2 or a marker
// text when it is not. Both boxes go through shared helpers that need a window and stop the run's
// clock while the user decides. Work on forms, views and windows passes through the optional
// function pointers of G_DbbFormScript, so each is tested before it is called. The column lookups
// near the end also serve the field and sort callbacks.
DbbScriptHost* H(void* host) { return static_cast<DbbScriptHost*>(host); }
std::u16string U(const char* text) { return text ? Utf8ToUtf16(text) : std::u16string(); }

// A box waits for the user, who may take longer than the run's limit: the clock stops meanwhile.
template <typename Box>
auto WithClockPaused(DbbScriptHost* host, Box&& box) {
  // A run without a context has no clock to stop, yet its box is still shown. The two numbers
  // filled in by the pause must be handed back unchanged to the resume.
  JsHostContext* context = host ? host->context : nullptr;
  uint64_t elapsed = 0, limit = 0;
  if (context) JsHostPauseClock(context, &elapsed, &limit);
  auto answer = box();
  if (context) JsHostResumeClock(context, elapsed, limit);
  return answer;
}

std::string RealJson(double value) {
  // JSON has no spelling for NaN or an infinity.
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  // to_chars gives the shortest text that reads back as the same double and ignores the locale, so
  // 0.1 stays 0.1. It writes no terminating zero, which is why the end pointer gives the length.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

void DbbHostShowBox(DbbScriptHost* host, const std::u16string& title, const std::u16string& text, int icon) {
  if (!DbbHostWindow(host) || !G_DbbMessageBox) return;
  WithClockPaused(host, [&] {
    G_DbbMessageBox(title, text, icon);
    // WithClockPaused keeps the box's answer in a variable, so the lambda must return something.
    return 0;
  });
}

int DbbHostAppShowMessage(void* host, const char* title, const char* message) {
  DbbHostShowBox(H(host), title ? U(title) : u"Message", U(message), DbbIcon_Information);
  return 0;
}

bool DbbHostAsk(DbbScriptHost* host, const std::u16string& title, const std::u16string& text) {
  // A question that cannot be put counts as No, so the deletes and exports that depend on it do
  // not go ahead.
  if (!DbbHostWindow(host) || !G_DbbAskYesNo) return false;
  return WithClockPaused(host, [&] { return G_DbbAskYesNo(title, text); });
}

int DbbHostAppConfirm(void* host, const char* title, const char* message) {
  return DbbHostAsk(H(host), title ? U(title) : u"Confirm", U(message)) ? 1 : 0;
}

const char* DbbHostFormGetName(void* host) {
  static std::string answer;
  answer.clear();
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return answer.assign("__STALE_CONTEXT__").c_str();
  std::u16string name = h->layoutName;
  // The run's own layout name, which db.goToLayout sets, comes first, then the form's, then the
  // table's name.
  if (name.empty() && h->form && G_DbbFormScript.formLayoutName) name = G_DbbFormScript.formLayoutName(h->form);
  if (name.empty()) name = h->tableSource->DbbTableSource_TableName();
  return answer.assign(Utf16ToUtf8(name)).c_str();
}

int DbbHostFormRefresh(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  if (h->form) {
    if (G_DbbFormScript.formLoadRecord) G_DbbFormScript.formLoadRecord(h->form, DbbHostCurrentRow(h));
  } else if (h->view && G_DbbFormScript.viewDraw) {
    G_DbbFormScript.viewDraw(h->view);
  }
  return 1;
}

int DbbHostFormSetFocus(void* host, const char* field) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  const int64_t column = field ? DbbHostFindColumn(h, U(field)) : -1;
  if (column < 0) return -1;
  // The answers step down by cause: -2 for a dead handle, -1 for a null or unknown field, 0 when
  // the column exists but could not get the focus.
  if (!h->form || !G_DbbFormScript.formFocusColumn) return 0;
  return G_DbbFormScript.formFocusColumn(h->form, column) == 1 ? 1 : 0;
}

int DbbHostFormClose(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  const int64_t window = DbbHostWindow(h);
  if (window && G_DbbFormScript.closeWindow) G_DbbFormScript.closeWindow(window);
  // The run is marked inactive even when there was no window to close.
  h->active = 0;
  return 1;
}

std::string DbbGlobalAsJson(const GlobalVar& g) {
  // The null flag wins over the type, so a variable without a value answers null whatever type it
  // carries.
  if (g.isNull) return "null";
  if (g.type == u"bool") return g.intValue ? "true" : "false";
  if (g.type == u"integer") return std::to_string(g.intValue);
  if (g.type == u"real") return RealJson(g.realValue);
  // Types other than the three above answer as a quoted string. The replace handler puts a
  // substitute character for invalid UTF-8, where the default handler would throw out of the
  // callback.
  return nlohmann::json(Utf16ToUtf8(g.textValue)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* DbbHostGlobalsGet(void* /*host*/, const char* name) {
  static std::string answer;
  // A missing name, an unknown variable and one without a value all answer null; globals.has tells
  // an unknown variable from an empty one.
  answer = "null";
  GlobalVar g;
  if (name && GetGlobalVar(U(name), &g)) answer = DbbGlobalAsJson(g);
  return answer.c_str();
}

int DbbHostGlobalsSet(void* /*host*/, const char* name, const char* value, const char* typeName) {
  if (!name) return 0;
  const std::u16string n = NormalizeGlobalName(U(name));
  if (n.empty()) return 0;
  std::u16string type = typeName ? AsciiLowerCopy(TrimSpaces(U(typeName))) : u"text";
  GlobalVar existing;
  // An existing variable keeps its persistent setting when a script assigns to it; a new one
  // starts with 0.
  const int64_t persistent = GetGlobalVar(n, &existing) ? existing.persistent : 0;
  // The type name "null" is a request to drop the value, not a type to store: the variable becomes
  // a text variable without a value, and the value argument is ignored.
  if (type == u"null") return SetGlobalVarNull(n, u"text", persistent);
  if (!IsValidGlobalType(type)) type = u"text";
  return SetGlobalVar(n, U(value), type, persistent);
}

int DbbHostGlobalsHas(void* /*host*/, const char* name) { return name && GlobalVarExists(U(name)) ? 1 : 0; }

int DbbHostDebugStep(void* host, const char* nodeId) {
  DbbDebugStepProc hook = DBB_DebugStepHook();
  // Without an installed hook a step answers 0 at once; the hook gets an empty id rather than a
  // null one.
  return hook ? hook(H(host), nodeId ? nodeId : "") : 0;
}

int64_t DbbColumnNamed(DbbTableSource* source, std::u16string_view name) {
  const std::u16string wanted = AsciiLowerCopy(name);
  const int64_t count = DbbTableSource_ColumnCount(source);
  for (int64_t c = 0; c < count; ++c) {
    DbbColumn column;
    if (source->DbbTableSource_GetColumn(c, &column) && AsciiLowerCopy(column.Name) == wanted) return c;
  }
  return -1;
}

int64_t DbbHostFindColumn(const DbbScriptHost* host, std::u16string_view name) {
  if (!host || !host->tableSource) return -1;
  std::u16string_view n = TrimSpaces(name);
  // The size test keeps a lone quote from counting as its own closing partner. One pair goes, and
  // what was inside is not trimmed again: [Name] becomes Name, while "[Name]" in double quotes
  // becomes [Name].
  if (n.size() >= 2 && ((n.front() == u'"' && n.back() == u'"') || (n.front() == u'\'' && n.back() == u'\'') ||
                        (n.front() == u'[' && n.back() == u']')))
    n = n.substr(1, n.size() - 2);
  return DbbColumnNamed(host->tableSource, n);
}

}  // namespace Dbb
