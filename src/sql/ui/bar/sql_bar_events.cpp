// The SQL bar's controls; see sql_bar_events.h.
#include "sql/ui/bar/sql_bar_events.h"

#include <string>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/document/session/editor_session.h"
#include "sql/bar/sql_completion_list.h"
#include "sql/bar/sql_history_list.h"
#include "sql/filter/sql_flatten.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_completion_popup.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"

namespace {

using namespace SqlBarGadgets;

// Turns keys, clicks and pastes in the SQL bar into calls on the query runner, the completion
// popup and the history. Key presses reach HandleSqlFieldKey through a filter set on the field,
// where an open popup takes them first; the other control events go through
// HandleSqlBarControlEvent. Code here that changes the field's text itself calls RecolorSqlBar
// afterwards, and the G_SqlBarSlots callbacks are tested before use because they may be unset.
constexpr char kFilterProperty[] = "sqlbar.filter";
constexpr int kExpand = 108;
// Non-zero while the field wraps its text. Only the expand button changes it; the arrow keys and
// pasting behave differently by it.
int g_expanded = 0;

void CloseBar() {
  HideSqlCompletionPopup();
  if (G_SqlBarSlots.setSqlBarVisible) G_SqlBarSlots.setSqlBarVisible(0);
}

// Completions for the field's text at the caret (the start of its selection), under the field.
void OpenCompletion() {
  int64_t start = 0, end = 0;
  Ui::GetEditorSelection(kField, &start, &end);
  ShowSqlCompletionPopup(kSqlPopupComplete, SqlBarActiveSession(), Ui::GetGadgetText(kField), start);
  // With nothing to offer the popup may not be shown, and then there is nothing to place.
  if (SqlCompletionVisible()) PlaceSqlCompletionPopup();
}

// The History and Saved buttons: their list under the field, or closed when it is already shown.
void TogglePopup(int mode) {
  // The mode is compared too, so pressing Saved while the History list is open switches lists
  // instead of closing.
  if (SqlCompletionVisible() && SqlCompletionMode() == mode) {
    HideSqlCompletionPopup();
    return;
  }
  ShowSqlCompletionPopup(mode, nullptr, u"", 0);
  PlaceSqlCompletionPopup();
}

// Keys while the popup is shown: Esc closes it, Up and Down move, Enter and Tab accept.
bool HandlePopupKey(const Ui::UiEvent& event) {
  switch (event.keyCode) {
    case Ui::VK_Escape: HideSqlCompletionPopup(); return true;
    case Ui::VK_Up: MoveSqlCompletionSelectionShown(-1); return true;
    case Ui::VK_Down: MoveSqlCompletionSelectionShown(1); return true;
    case Ui::VK_Return:
    case Ui::VK_Tab: AcceptSqlCompletion(kField); return true;
    // Other keys go on to the field's own handling, so typing continues while the list is open.
    default: return false;
  }
}

// The field's own menu: Undo, Cut, Copy, Paste, Delete, Select All.
void ShowFieldMenu() {
  enum { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };
  int64_t start = 0, end = 0;
  Ui::GetEditorSelection(kField, &start, &end);
  const bool selection = start != end;
  const int menu = Ui::CreatePopupMenu();
  if (menu <= 0) return;
  auto item = [&](int id, const char16_t* text, bool enabled) {
    Ui::AddMenuItem(menu, id, text, enabled ? 0 : Ui::MenuItem_Disabled);
  };
  item(kUndo, u"Undo\tCtrl+Z", Ui::EditorCanUndo(kField));
  Ui::AddMenuSeparator(menu);
  item(kCut, u"Cut\tCtrl+X", selection);
  item(kCopy, u"Copy\tCtrl+C", selection);
  item(kPaste, u"Paste\tCtrl+V", Ui::ClipboardHasText());
  item(kDelete, u"Delete\tDel", selection);
  Ui::AddMenuSeparator(menu);
  item(kSelectAll, u"Select All\tCtrl+A", !Ui::GetGadgetText(kField).empty());
  const int chosen = Ui::DisplayPopupMenu(menu, Ui::GadgetWindow(kField));
  // Freed before the returns below, so that no choice leaks the menu.
  Ui::FreeMenu(menu);
  // The field is tested again, as it may have gone while the menu was open.
  if (!Ui::IsGadget(kField)) return;
  switch (chosen) {
    case kUndo: Ui::EditorUndo(kField); break;
    case kCut: Ui::EditorCut(kField); break;
    case kCopy: Ui::EditorCopy(kField); return;
    case kPaste: PasteSqlAsSingleLine(); return;
    case kDelete: Ui::EditorDeleteSelection(kField); break;
    case kSelectAll: Ui::SetEditorSelection(kField, 0, int64_t(Ui::GetGadgetText(kField).size())); return;
    default: return;
  }
  // Reached only by Undo, Cut and Delete. Copy and Select All leave the text alone, and pasting
  // recolours by itself.
  RecolorSqlBar(kField);
}

void CopyCli() {
  if (!G_SqlBarSlots.copySqlCliCommand) return;
  EditorSession* s = SqlBarActiveSession();
  std::u16string query = std::u16string(TrimBlanks(Ui::GetGadgetText(kField)));
  // An empty field still gives a usable command, and a document without a path is called
  // document.csv. The last argument tells the callback whether the session has unsaved changes.
  if (query.empty()) query = u"SELECT * FROM active_table";
  const std::u16string input = s && !s->path.empty() ? Utf8ToUtf16(s->path) : u"document.csv";
  G_SqlBarSlots.copySqlCliCommand(input, query, s && s->stamp.modified ? 1 : 0);
  ShowSqlBarStatus(u"CLI command copied [DuckDB engine]", kSqlStatusGrey);
}

void Recall(bool older) {
  std::u16string text;
  // When there is no entry to step to, the field keeps its text and caret.
  if (!StepSqlHistoryRecall(older, &text)) return;
  Ui::SetGadgetText(kField, text);
  RecolorSqlBar(kField);
  Ui::SetEditorSelection(kField, int64_t(text.size()), int64_t(text.size()));
}

}  // namespace

// True means the key is used up; false leaves it to the field. Esc works in stages: with a list
// open and a query running, the first press hides the list, the second cancels the query, and a
// later one, once nothing runs, closes the bar.
bool HandleSqlFieldKey(const Ui::UiEvent& event) {
  if (event.type != Ui::TypeKeyDown) return false;
  if (SqlCompletionVisible() && HandlePopupKey(event)) return true;
  const bool plain = (event.modifiers & (Ui::ModShift | Ui::ModCtrl | Ui::ModAlt)) == 0;
  switch (event.keyCode) {
    case Ui::VK_Space:
      // Ctrl must be the only modifier; Ctrl+Shift+Space goes on to the field.
      if ((event.modifiers & (Ui::ModCtrl | Ui::ModAlt | Ui::ModShift)) != Ui::ModCtrl) return false;
      OpenCompletion();
      return true;
    case Ui::VK_Return:
      if (!plain) return false;  // Shift+Enter breaks the line
      ExecuteSqlBarQuery();
      return true;
    case Ui::VK_Escape:
      if (SqlBarQueryRunning()) CancelSqlBarQuery();
      else CloseBar();
      return true;
    case Ui::VK_Up:
    case Ui::VK_Down:
      // In the expanded field a query has lines: the keys move the caret between them.
      if (!plain || g_expanded) return false;
      Recall(event.keyCode == Ui::VK_Up);
      return true;
    default:
      return false;
  }
}

void InstallSqlBarFieldFilter() {
  // The property marks a field that already has the filter, so repeated calls are harmless.
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField) || Ui::HasGadgetProperty(kField, kFilterProperty)) return;
  Ui::SetGadgetEventFilter(kField, HandleSqlFieldKey);
  Ui::SetGadgetProperty(kField, kFilterProperty, 1);
}

void HandleSqlBarControlEvent(const Ui::UiEvent& event) {
  if (event.gadget == SqlPopupGadgets::kCanvas) {
    HandleSqlCompletionCanvasEvent(event);
    return;
  }
  if (event.gadget == kField) {
    if (event.type == Ui::TypeChange) {
      RecolorSqlBar(kField);
      // The list follows the typing.
      if (SqlCompletionMode() == kSqlPopupComplete) OpenCompletion();
    } else if (event.type == Ui::TypeRightClick) {
      ShowFieldMenu();
    }
    return;
  }
  if (event.type != Ui::TypeLeftClick) return;
  // Save with Ctrl or Shift asks for a name and must be tested before plain Save, which would
  // otherwise take every click on that button.
  if (event.gadget == kRun) ExecuteSqlBarQuery();
  else if (event.gadget == kClose) CloseBar();
  else if (event.gadget == kHistory) TogglePopup(kSqlPopupHistory);
  else if (event.gadget == kSave && (event.modifiers & (Ui::ModCtrl | Ui::ModShift))) PromptSaveSqlQuery();
  else if (event.gadget == kSave) TogglePopup(kSqlPopupSaved);
  else if (event.gadget == kCopyCli) CopyCli();
  else if (event.gadget == kExpand) {
    // Flipped before the layout callback runs, so SqlBarExpanded already answers the new state
    // there. The popup is hidden because it was placed under the field's old shape.
    g_expanded = !g_expanded;
    Ui::SetEditorSingleLine(kField, !g_expanded);  // expanded, a long query wraps
    HideSqlCompletionPopup();
    if (G_SqlBarSlots.setSqlBarVisible) G_SqlBarSlots.setSqlBarVisible(1);  // laid out again, field focused
  }
}

int SqlBarExpanded() { return g_expanded; }

int HandleSqlBarEscape() {
  // An open list closes wherever the focus is, but the bar only when its field has the focus; 0
  // tells the caller that Esc was not used here.
  if (SqlCompletionVisible()) {
    HideSqlCompletionPopup();
    return 1;
  }
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField) || Ui::GetActiveGadget() != kField) return 0;
  CloseBar();
  return 1;
}

void PasteSqlAsSingleLine() {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  const std::u16string clip = Ui::GetClipboardText();
  if (clip.empty()) return;
  // Text of one line, or any text into the expanded field (which keeps lines), is pasted as
  // typed. Lines pasted into the one-line field are joined, and a "--" comment then becomes a
  // /* */ one: it would otherwise run over every line joined after it.
  if (g_expanded || clip.find_first_of(u"\r\n") == std::u16string::npos) {
    PasteIntoSqlBar(clip);
    return;
  }
  const std::u16string line = FlattenSqlQueryText(clip);
  // If flattening leaves nothing, the field and its selection stay untouched.
  if (!line.empty()) PasteIntoSqlBar(line);
}

void PromptSaveSqlQuery() {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  // The query is taken before the dialog opens, so what gets saved is the text as it was when the
  // command was given.
  const std::u16string query = std::u16string(TrimBlanks(Ui::GetGadgetText(kField)));
  if (query.empty()) {
    ShowSqlBarStatus(u"No query to save.", kSqlStatusOrange);
    return;
  }
  const Ui::TextChoice answer = Ui::InputRequester(u"Save SQL Query", u"Enter a name for this saved query:", u"My Query");
  const std::u16string name = std::u16string(TrimBlanks(answer.text));
  // A name of blanks only counts as a cancel.
  if (answer.cancelled || name.empty()) return;
  SaveSqlQuery(name, query);
  ShowSqlBarStatus(u"Saved as '" + name + u"'.", kSqlStatusGreen);
}

void PasteIntoSqlBar(const std::u16string& text) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  Ui::ReplaceEditorSelection(kField, text);
  // PasteSqlAsSingleLine ends here on both of its paths, so neither has to recolour.
  RecolorSqlBar(kField);
}

void FocusSqlBarQuery(const std::u16string& sql) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  // Empty text keeps the query already in the field and only moves the focus; otherwise the caret
  // goes behind the new text, ready for typing.
  if (!sql.empty()) {
    Ui::SetGadgetText(kField, sql);
    Ui::SetEditorSelection(kField, int64_t(sql.size()), int64_t(sql.size()));
    RecolorSqlBar(kField);
  }
  Ui::SetActiveGadget(kField);
}
