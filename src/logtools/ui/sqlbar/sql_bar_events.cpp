// The SQL bar's controls; see sql_bar_events.h.
#include "logtools/ui/sqlbar/sql_bar_events.h"

#include <string>

#include "core/text/ascii_text.h"
#include "logtools/sqlbar/sql_history_list.h"
#include "logtools/ui/sqlbar/sql_bar_colors.h"
#include "logtools/ui/sqlbar/sql_bar_run.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_editor.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_keys.h"
#include "platform/ui/ui_requesters.h"

namespace {

using namespace SqlBarGadgets;

// Handles the SQL bar's input: the field's keys go through an event filter, while clicks and text
// changes arrive as control events. Both lead to the same run and close calls. Code that replaces
// the field's text recolours it afterwards, because the spans belong to the old text.
constexpr char kFilterProperty[] = "sqlbar.filter";

void CloseBar() {
  if (G_SqlBarSlots.setSqlBarVisible) G_SqlBarSlots.setSqlBarVisible(0);
}

// Puts the recalled query in the field with the caret at its end; when there is no step to take,
// the field stays as it was.
void Recall(bool older) {
  std::u16string text;
  if (!StepSqlHistoryRecall(older, &text)) return;
  Ui::SetGadgetText(kField, text);
  RecolorSqlBar(kField);
  Ui::SetEditorSelection(kField, int64_t(text.size()), int64_t(text.size()));
}

}  // namespace

// True means the key was used here; false leaves it to the field.
bool HandleSqlFieldKey(const Ui::UiEvent& event) {
  if (event.type != Ui::TypeKeyDown) return false;
  const bool plain = (event.modifiers & (Ui::ModShift | Ui::ModCtrl | Ui::ModAlt)) == 0;
  switch (event.keyCode) {
    case Ui::VK_Return:
      if (!plain) return false;  // Shift+Enter breaks the line
      ExecuteSqlBarQuery();
      return true;
    case Ui::VK_Escape:
      // Escape during a running query only cancels it, so closing the bar then takes another
      // press.
      if (SqlBarQueryRunning()) CancelSqlBarQuery();
      else CloseBar();
      return true;
    case Ui::VK_Up:
    case Ui::VK_Down:
      if (!plain) return false;
      Recall(event.keyCode == Ui::VK_Up);
      // Plain Up and Down count as used even when the history has no further entry.
      return true;
    default:
      return false;
  }
}

void InstallSqlBarFieldFilter() {
  // The property marks a field that already has the filter, so repeated calls install it once.
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField) || Ui::HasGadgetProperty(kField, kFilterProperty)) return;
  Ui::SetGadgetEventFilter(kField, HandleSqlFieldKey);
  Ui::SetGadgetProperty(kField, kFilterProperty, 1);
}

void HandleSqlBarControlEvent(const Ui::UiEvent& event) {
  if (event.gadget == kField && event.type == Ui::TypeChange) RecolorSqlBar(kField);
  if (event.type != Ui::TypeLeftClick) return;
  if (event.gadget == kRun) ExecuteSqlBarQuery();
  else if (event.gadget == kClose) CloseBar();
  else if (event.gadget == kSave) PromptSaveSqlQuery();
}

void PromptSaveSqlQuery() {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  const std::u16string query = std::u16string(TrimBlanks(Ui::GetGadgetText(kField)));
  if (query.empty()) {
    ShowSqlBarStatus(u"No query to save.", kSqlStatusOrange);
    return;
  }
  const Ui::TextChoice answer = Ui::InputRequester(u"Save SQL Query", u"Enter a name for this saved query:", u"My Query");
  const std::u16string name = std::u16string(TrimBlanks(answer.text));
  // Cancelling or entering only blanks saves nothing and leaves the status as it is.
  if (answer.cancelled || name.empty()) return;
  SaveSqlQuery(name, query);
  ShowSqlBarStatus(u"Saved as '" + name + u"'.", kSqlStatusGreen);
}

void PasteIntoSqlBar(const std::u16string& text) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  Ui::ReplaceEditorSelection(kField, text);
  RecolorSqlBar(kField);
}

void FocusSqlBarQuery(const std::u16string& sql) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(kField)) return;
  // An empty query keeps the text already in the field and just moves the focus there.
  if (!sql.empty()) {
    Ui::SetGadgetText(kField, sql);
    Ui::SetEditorSelection(kField, int64_t(sql.size()), int64_t(sql.size()));
    RecolorSqlBar(kField);
  }
  Ui::SetActiveGadget(kField);
}
