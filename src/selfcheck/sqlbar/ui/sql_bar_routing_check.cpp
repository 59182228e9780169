// The SQL bar routing self-check; see sql_bar_routing_check.h.
#include "selfcheck/sqlbar/ui/sql_bar_routing_check.h"

#include "cli/console/cli_log.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/bar/sql_bar_routing.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/filter/sql_flatten.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "search/ui/find_bar.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/commands/edit_shortcut_routing.h"
#include "shell/startup/session_registry.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "search/state/find_texts_state.h"

namespace {

// The command numbers handed to RouteEditShortcutToFocusedField; they have to agree with the
// numbers that function tests for.
constexpr int kCopy = 26, kPaste = 27, kSelectAll = 28;

// Collects the result lines in text and the explanations of failures in details, which are joined
// only at the end. pass starts at 1 and can only fall. The SKIP lines are added to text directly,
// bypassing Line, so a skipped check does not fail the run.
struct Report {
  std::string text = "mode=test-sqlbar-routing\r\n";
  std::string details;
  int pass = 1;
  void Line(const std::string& name, bool ok) {
    text += "test=" + name + (ok ? " status=PASS\r\n" : " status=FAIL\r\n");
    if (!ok) pass = 0;
  }
};

// The GUI context is tested first, so no gadget is looked up in a run without a window; the field
// and canvas cases then skip themselves.
bool Live(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

void FlattenCases(Report& r) {
  const struct {
    const char* name;
    const char16_t* input;
    const char16_t* expected;
    const char* tag;
  } cases[] = {
      {"sql_multiline_flatten", u"SELECT col1, col2\r\nFROM table\r\nWHERE id = 10",
       u"SELECT col1, col2 FROM table WHERE id = 10", "sanSql1='"},
      {"sql_line_comment_conversion", u"SELECT * -- get all\r\nFROM users -- active only\r\nWHERE active = 1",
       u"SELECT * /* get all */ FROM users /* active only */ WHERE active = 1", "sanSql2='"},
      {"sql_comment_inside_string_literal", u"SELECT * FROM logs\r\nWHERE text = 'error -- details'",
       u"SELECT * FROM logs WHERE text = 'error -- details'", "sanSql3='"},
  };
  for (const auto& c : cases) {
    const std::u16string got = FlattenSqlQueryText(c.input);
    const bool ok = got == c.expected;
    r.Line(c.name, ok);
    if (!ok) r.details += c.tag + Utf16ToUtf8(got) + "'\r\n";
  }
}

// Expects 1 for a function call or CASE expression in WHERE, also with a space before the bracket,
// and 0 when the same word only appears in a quoted literal or inside a longer name. For example
// "flower" contains "lower" and "rejoin" contains "join", yet neither may send the query to the
// engine.
void RoutingCases(Report& r) {
  const struct {
    const char* name;
    const char16_t* query;
    int expected;
  } cases[] = {
      {"sql_route_func_lower", u"SELECT * FROM current WHERE LOWER(city) = 'boston'", 1},
      {"sql_route_func_lower_spaces", u"SELECT * FROM current WHERE LOWER ( city ) = 'boston'", 1},
      {"sql_route_func_upper", u"SELECT * FROM current WHERE UPPER(city) = 'BOSTON'", 1},
      {"sql_route_func_trim", u"SELECT * FROM current WHERE TRIM(city) = 'Boston'", 1},
      {"sql_route_func_ltrim", u"SELECT * FROM current WHERE LTRIM(city) = 'Boston'", 1},
      {"sql_route_func_rtrim", u"SELECT * FROM current WHERE RTRIM(city) = 'Boston'", 1},
      {"sql_route_func_length", u"SELECT * FROM current WHERE LENGTH(name) > 5", 1},
      {"sql_route_func_len", u"SELECT * FROM current WHERE LEN(name) > 5", 1},
      {"sql_route_func_substr", u"SELECT * FROM current WHERE SUBSTR(code, 1, 3) = 'ABC'", 1},
      {"sql_route_func_substring", u"SELECT * FROM current WHERE SUBSTRING(code, 1, 3) = 'ABC'", 1},
      {"sql_route_func_coalesce", u"SELECT * FROM current WHERE COALESCE(status, 'none') = 'active'", 1},
      {"sql_route_func_nullif", u"SELECT * FROM current WHERE NULLIF(a, b) = 1", 1},
      {"sql_route_func_ifnull", u"SELECT * FROM current WHERE IFNULL(a, b) = 1", 1},
      {"sql_route_func_nvl", u"SELECT * FROM current WHERE NVL(a, b) = 1", 1},
      {"sql_route_func_cast", u"SELECT * FROM current WHERE CAST(age AS VARCHAR) = '30'", 1},
      {"sql_route_func_case", u"SELECT * FROM current WHERE CASE WHEN score > 50 THEN 1 ELSE 0 END = 1", 1},
      {"sql_route_func_regexp_matches", u"SELECT * FROM current WHERE REGEXP_MATCHES(email, '.*@example\\.com')", 1},
      {"sql_route_func_concat", u"SELECT * FROM current WHERE CONCAT(first_name, last_name) = 'JohnDoe'", 1},
      {"sql_route_func_replace", u"SELECT * FROM current WHERE REPLACE(name, 'a', 'b') = 'test'", 1},
      {"sql_route_func_abs", u"SELECT * FROM current WHERE ABS(delta) > 10", 1},
      {"sql_route_func_round", u"SELECT * FROM current WHERE ROUND(price, 2) = 19.99", 1},
      {"sql_route_func_strptime", u"SELECT * FROM current WHERE STRPTIME(ts, '%Y-%m-%d') > '2026-01-01'", 1},
      {"sql_route_func_date_trunc", u"SELECT * FROM current WHERE DATE_TRUNC('month', ts) = '2026-08-01'", 1},
      {"sql_route_func_extract", u"SELECT * FROM current WHERE EXTRACT(year FROM ts) = 2026", 1},
      {"sql_route_literal_case", u"SELECT * FROM current WHERE city = 'Case Western'", 0},
      {"sql_route_literal_lower", u"SELECT * FROM current WHERE comment = 'LOWER(x)'", 0},
      {"sql_route_literal_join", u"SELECT * FROM current WHERE code = 'JOIN'", 0},
      {"sql_route_literal_count", u"SELECT * FROM current WHERE note = 'COUNT(1)'", 0},
      {"sql_route_col_lower_bound", u"SELECT * FROM current WHERE lower_bound > 10", 0},
      {"sql_route_col_upper_limit", u"SELECT * FROM current WHERE upper_limit < 100", 0},
      {"sql_route_col_case_id", u"SELECT * FROM current WHERE case_id = 42", 0},
      {"sql_route_col_flower", u"SELECT * FROM current WHERE flower = 'rose'", 0},
      {"sql_route_col_rejoin", u"SELECT * FROM current WHERE rejoin = 1", 0},
      {"sql_route_simple_where", u"SELECT * FROM current WHERE city = 'New York'", 0},
      {"sql_route_simple_select_order_limit", u"SELECT name, age FROM current WHERE age > 25 ORDER BY name LIMIT 10", 0},
  };
  for (const auto& c : cases) {
    // Compared as a number, so the function must return exactly 1; another non-zero value would
    // fail.
    const int got = SqlNeedsAnalyticalEngine(c.query);
    const bool ok = got == c.expected;
    r.Line(c.name, ok);
    if (!ok)
      r.details += "Query: " + Utf16ToUtf8(c.query) + " expected: " + std::to_string(c.expected) +
                   " got: " + std::to_string(got) + "\r\n";
  }
}

// Calls the in-place filter directly, past the routing, with a query that RoutingCases expects to
// go to the engine. The filter must refuse it with a message naming the call. A scratch session is
// used, so no open tab is touched and no window is needed.
void UnroutedFunctionCase(Report& r) {
  EditorSession scratch;
  ResetEditorSession(&scratch);
  TableModeOf(&scratch).CsvTableMode = 1;
  TableModeOf(&scratch).CsvFreezeHeader = 1;
  Document_Core::SetText(scratch.text, std::u16string(u"city,name\nBoston,Alice"), "", 1);
  const std::u16string error =
      ApplyInPlaceSqlFilter(&scratch, u"SELECT * FROM current WHERE LOWER(city) = 'boston'", nullptr, nullptr);
  // Looks for two fragments, not the full message, so the wording around them can change without
  // breaking the check.
  const bool ok = error.find(u"SQL functions in WHERE clause ('LOWER(city)') are not supported") != std::u16string::npos &&
                  error.find(u"report this as a bug") != std::u16string::npos;
  r.Line("sql_filter_unrouted_function_diagnostic", ok);
  if (!ok) r.details += "diagErr='" + Utf16ToUtf8(error) + "'\r\n";
  // There is no return before this, so the scratch text is released on success and on failure.
  Document_Core::Free(scratch.text);
}

void SqlFieldShortcutCases(Report& r) {
  if (!Live(Gadget_SqlField)) {
    r.text += "test=sqlbar_gadget_check status=SKIP #String_SqlQuery not instantiated\r\n";
    return;
  }
  const struct {
    const char* name;
    int command;
    const char* constant;
  } cases[] = {{"sqlbar_focused_paste", kPaste, "Paste"},
               {"sqlbar_focused_copy", kCopy, "Copy"},
               {"sqlbar_focused_selectall", kSelectAll, "SelectAll"}};
  // Routing goes by the active gadget, so the focus must be set before the commands are sent. Only
  // the returned value is checked here, not what happens to the field's text.
  Ui::SetActiveGadget(Gadget_SqlField);
  for (const auto& c : cases) {
    const bool ok = RouteEditShortcutToFocusedField(c.command) != 0;
    r.Line(c.name, ok);
    if (!ok)
      r.details += std::string("SqlQuery focused: RouteEditShortcutToFocusedField(#Menu_Edit_") + c.constant +
                   ") returned #False\r\n";
  }
}

// Checks the find field in steps that build on each other: paste, then text passing from session
// to field and back, then focus loss and the hidden position of the clear button. It overwrites
// the clipboard, the field and the current session's SearchText. Without a clear button or a
// current session it ends early, keeping the results so far.
void FindFieldCases(Report& r) {
  if (!Live(Gadget_FindField)) {
    r.text += "test=find_gadget_check status=SKIP #String_Find not instantiated\r\n";
    return;
  }
  Ui::SetActiveGadget(Gadget_FindField);
  Ui::SetClipboardText(u"find\r\ntarget");
  // Emptied first, so the comparison sees the pasted text alone. "find\r\ntarget" must arrive as
  // "findtarget": the line break is dropped, with no space in its place.
  Ui::SetGadgetText(Gadget_FindField, u"");
  const int routed = RouteEditShortcutToFocusedField(kPaste);
  const std::u16string text = Ui::GetGadgetText(Gadget_FindField);
  const bool pasted = routed != 0 && text == u"findtarget";
  r.Line("find_focused_paste", pasted);
  if (!pasted)
    r.details += "Find focused: RouteEditShortcutToFocusedField(#Menu_Edit_Paste) routed=" + std::to_string(routed) +
                 " text='" + Utf16ToUtf8(text) + "'\r\n";
  if (!Live(Gadget_FindClearButton)) {
    r.text += "test=find_clear_button_check status=SKIP #Button_FindClear not instantiated\r\n";
    return;
  }
  // Draws both states and returns to the first; nothing is compared, so the calls only have to
  // come back.
  DrawFindClearButton(0);
  DrawFindClearButton(1);
  DrawFindClearButton(0);
  EditorSession* s = CurrentSession();
  if (!s) return;
  // The text is set in the session alone, so the field can show "needle" only if the sync copied
  // it there.
  FindTextsOf(s).SearchText = u"needle";
  FindBar_SyncFromSession(s);
  r.Line("find_clear_button_sync_state",
         Ui::GetGadgetText(Gadget_FindField) == u"needle" && Live(Gadget_FindClearButton));
  // The opposite direction: the field is emptied and read back, which must clear the "needle"
  // still held in the session.
  Ui::SetGadgetText(Gadget_FindField, u"");
  ReadFindBarOptions(s);
  Ui::HideGadget(Gadget_FindClearButton, true);
  r.Line("find_clear_button_cleared", FindTextsOf(s).SearchText.empty() && Ui::GetGadgetText(Gadget_FindField).empty());
  FindTextsOf(s).SearchText = u"searchquery";
  FindBar_SyncFromSession(s);
  // Losing the focus must neither empty the field nor remove the button, so "searchquery" has to
  // be there afterwards.
  Ui::SimulateFocusLoss(Gadget_FindField, -1);
  r.Line("find_clear_button_focus_loss",
         Live(Gadget_FindClearButton) && Ui::GetGadgetText(Gadget_FindField) == u"searchquery");
  // After this call the button must be hidden and also lie at negative X and Y; being invisible at
  // a position inside the window is not enough.
  FindBar_Show(0, 0);
  if (!Live(Gadget_FindClearButton)) return;
  const int x = Ui::GadgetX(Gadget_FindClearButton), y = Ui::GadgetY(Gadget_FindClearButton);
  const int visible = Ui::IsGadgetVisible(Gadget_FindClearButton) ? 1 : 0;
  const bool parked = x < 0 && y < 0 && !visible;
  if (parked) r.Line("find_clear_button_offscreen_park", true);
  else {
    r.text += "test=find_clear_button_offscreen_park status=FAIL (X=" + std::to_string(x) + " Y=" + std::to_string(y) +
              " Vis=" + std::to_string(visible) + ")\r\n";
    // The failure line carries the coordinates and is written without Line, so pass has to be
    // cleared by hand.
    r.pass = 0;
  }
}

void CanvasPasteCase(Report& r) {
  if (!Live(Gadget_EditorCanvas)) return;
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  // With the canvas active no text field may claim the paste; a result of 1 would mean it never
  // reaches the document.
  const bool ok = RouteEditShortcutToFocusedField(kPaste) != 1;
  r.Line("canvas_focused_paste_regression", ok);
  if (!ok) r.details += "Canvas focused: RouteEditShortcutToFocusedField(#Menu_Edit_Paste) returned #True (hijacked document)\r\n";
}

}  // namespace

// Runs the three groups that need no window first, then those that depend on live gadgets, so a
// run without a GUI can still pass on the first three. The caller and the log file get the same
// text.
int RunSqlBarRoutingTests(std::string* details) {
  Report r;
  FlattenCases(r);
  RoutingCases(r);
  UnroutedFunctionCase(r);
  SqlFieldShortcutCases(r);
  FindFieldCases(r);
  CanvasPasteCase(r);
  r.text += r.pass ? "status=PASS\r\n" : "status=FAIL\r\n";
  // Comes after the status line and only when a failed check left an explanation, so a passing
  // report ends with its status.
  if (!r.details.empty()) r.text += "details:\r\n" + r.details;
  if (details) *details = r.text;
  WriteCliLog(CliLogDefaultPath("test-sqlbar-routing"), r.text);
  return r.pass;
}
