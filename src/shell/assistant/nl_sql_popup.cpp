// The natural-language-to-SQL popup; see nl_sql_popup.h.
#include "shell/assistant/nl_sql_popup.h"

#include <algorithm>

#include "core/document/settings_record.h"
#include "core/text/ascii_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/startup/session_registry.h"

namespace {

// Runs the popup that turns a typed question into SQL for the query bar. The panel is built once
// and then only shown and hidden; HandleNlSqlPopupEvent routes its clicks and keys,
// AiGenerateSqlForActiveCsv fills a record and hands it to a worker, and OnAiSqlGenerated or
// OnAiSqlRequestFailed takes it back. G_AiRequestSerial ties replies to the display: a reply with
// an older serial is freed without touching a gadget. The gadgets and globals are used without
// locks, so all of this belongs on the GUI thread.
constexpr int kPanelHeight = 260;
constexpr int kRed = 220 | (60 << 8) | (60 << 16);
constexpr int kAmber = 220 | (160 << 8);
constexpr int kBlue = (140 << 8) | (220 << 16);
constexpr int kGreen = 60 | (180 << 8) | (75 << 16);
constexpr char16_t kIdleText[] = u"Enter a request in English or Russian, then click Generate.";
constexpr char16_t kGeneratingText[] = u"Generating SQL query via AI Assistant...";

// The context is tested first, and the helpers below build on this, so the request logic also runs
// where no GUI or panel exists.
bool Exists(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

void Status(const std::u16string& text, int color) {
  if (!Exists(Gadget_NlSqlStatus)) return;
  Ui::SetGadgetText(Gadget_NlSqlStatus, text);
  Ui::SetGadgetColor(Gadget_NlSqlStatus, Ui::Color_Front, color);
}

void Enable(int gadget, bool on) {
  if (Exists(gadget)) Ui::DisableGadget(gadget, !on);
}

void SetGenerateTitle(const std::u16string& title) {
  if (Exists(Gadget_NlSqlGenerate)) Ui::SetGadgetText(Gadget_NlSqlGenerate, title);
}

// A request is current when it is the newest one started.
bool IsCurrent(const AiSqlRequest* r) { return r && r->Serial == G_AiRequestSerial; }

void Place(int gadget, int x, int y, int w, int h) {
  if (Exists(gadget)) Ui::ResizeGadget(gadget, x, y, w, h);
}

}  // namespace

// Leaves 16 free, caps the width at 580 and keeps at least 360: 500 gives 484, 300 gives 360, and
// 0 or less counts as unknown and gives 580.
int NlSqlPopupWidth(int available) {
  const int w = available > 0 && available - 16 < 580 ? available - 16 : 580;
  return std::max(w, 360);
}

// Decides whether the SQL bar's text is a question worth carrying into the prompt. Only the first
// six characters are compared, in any letter case, which is why DESCRIBE appears as "descri"; text
// that starts like either statement gives "".
std::u16string PromptFromSqlBarText(const std::u16string& text) {
  const std::u16string trimmed(TrimBlanks(text));
  if (trimmed.empty()) return {};
  const std::u16string head = AsciiLowerCopy(std::u16string_view(trimmed).substr(0, 6));
  if (head == u"select" || head == u"descri") return {};
  return trimmed;
}

void CreateNlSqlAssistantPanel() {
  // A repeated call returns here once the panel exists; ShowNlToSqlPopup relies on that and calls
  // this each time.
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow) || Exists(Gadget_NlSqlPanel)) return;
  auto at = [](int x, int y, int w, int h, int parent) { return Ui::Place{kMainWindow, parent, x, y, w, h}; };
  // When the container cannot be made, no child is tried, and the next call starts afresh.
  if (Ui::ContainerGadget(Gadget_NlSqlPanel, at(0, 0, 580, kPanelHeight, -1)) <= 0) return;
  const int p = Gadget_NlSqlPanel;
  Ui::TextGadget(Gadget_NlSqlTitle, at(10, 8, 300, 20, p), u"Natural Language to SQL Assistant");
  Ui::StringGadget(Gadget_NlSqlPrompt, at(10, 32, 460, 24, p), u"");
  Ui::ButtonGadget(Gadget_NlSqlGenerate, at(476, 32, 94, 24, p), u"Generate");
  Ui::SetGadgetToolTip(Gadget_NlSqlGenerate, u"Send natural language prompt to AI Assistant (Enter)");
  Ui::TextGadget(Gadget_NlSqlStatus, at(10, 60, 560, 18, p), kIdleText);
  Ui::EditorGadget(Gadget_NlSqlResult, at(10, 82, 560, 132, p), Ui::Editor_ReadOnly);
  Ui::ButtonGadget(Gadget_NlSqlApply, at(10, 222, 140, 28, p), u"Apply to SQL Bar");
  Ui::SetGadgetToolTip(Gadget_NlSqlApply, u"Insert generated SQL into the SQL query bar and close");
  // Apply and Retry start disabled, as there is neither a query to apply nor a request to repeat
  // yet.
  Ui::DisableGadget(Gadget_NlSqlApply, true);
  Ui::ButtonGadget(Gadget_NlSqlRetry, at(160, 222, 80, 28, p), u"Retry");
  Ui::SetGadgetToolTip(Gadget_NlSqlRetry, u"Re-run the current AI generation request");
  Ui::DisableGadget(Gadget_NlSqlRetry, true);
  Ui::ButtonGadget(Gadget_NlSqlDiscard, at(480, 222, 90, 28, p), u"Discard");
  Ui::SetGadgetToolTip(Gadget_NlSqlDiscard, u"Cancel and close AI Assistant popup (Esc)");
  ApplyNlToSqlPopupColors();
  // Built hidden; ShowNlToSqlPopup reveals it after colouring and placing it.
  Ui::HideGadget(Gadget_NlSqlPanel, true);
}

void ApplyNlToSqlPopupColors() {
  const ThemeConfig& t = AppConfig.Theme;
  const int panel = int(t.CommandPaletteListBgColor), text = int(t.TextColor), field = int(t.BgColor);
  for (int g : {int(Gadget_NlSqlPanel), int(Gadget_NlSqlTitle), int(Gadget_NlSqlStatus)})
    if (Exists(g)) Ui::SetGadgetColor(g, Ui::Color_Back, panel);
  // This also puts the status line back to the plain text colour, whatever Status gave it last.
  for (int g : {int(Gadget_NlSqlTitle), int(Gadget_NlSqlStatus), int(Gadget_NlSqlPrompt), int(Gadget_NlSqlResult)})
    if (Exists(g)) Ui::SetGadgetColor(g, Ui::Color_Front, text);
  for (int g : {int(Gadget_NlSqlPrompt), int(Gadget_NlSqlResult)})
    if (Exists(g)) Ui::SetGadgetColor(g, Ui::Color_Back, field);
}

void LayoutNlToSqlPopup(int x, int y, int available) {
  if (!Exists(Gadget_NlSqlPanel)) return;
  // iw is the width inside margins of 10. At w = 580 it is 560: the prompt is 460 wide and ends at
  // 470, and Generate runs from 476 to 570, the same places CreateNlSqlAssistantPanel uses.
  const int w = NlSqlPopupWidth(available), iw = w - 20;
  Ui::ResizeGadget(Gadget_NlSqlPanel, x, y, w, kPanelHeight);
  if (Exists(Gadget_NlSqlPrompt) && Exists(Gadget_NlSqlGenerate)) {
    Place(Gadget_NlSqlPrompt, 10, 32, iw - 100, 24);
    Place(Gadget_NlSqlGenerate, iw - 84, 32, 94, 24);
  }
  Place(Gadget_NlSqlStatus, 10, 60, iw, 18);
  Place(Gadget_NlSqlResult, 10, 82, iw, 132);
  Place(Gadget_NlSqlDiscard, iw - 80, 222, 90, 28);
}

void ShowNlToSqlPopup(EditorSession*, int x, int y, int available) {
  CreateNlSqlAssistantPanel();
  if (!Exists(Gadget_NlSqlPanel)) return;
  ApplyNlToSqlPopupColors();
  LayoutNlToSqlPopup(x, y, available);
  if (Exists(Gadget_SqlField) && Exists(Gadget_NlSqlPrompt)) {
    const std::u16string carried = PromptFromSqlBarText(Ui::GetGadgetText(Gadget_SqlField));
    // With nothing to carry over, the prompt keeps its earlier text, so a question survives
    // closing and reopening.
    if (!carried.empty()) Ui::SetGadgetText(Gadget_NlSqlPrompt, carried);
  }
  G_NlSqlPopupVisible = 1;
  Ui::HideGadget(Gadget_NlSqlPanel, false);
  Platform_Input::BringGadgetToTop(Gadget_NlSqlPanel);
  if (Exists(Gadget_NlSqlPrompt)) Ui::SetActiveGadget(Gadget_NlSqlPrompt);
}

void HideNlSqlAssistantPanel() {
  if (G_CurrentAiRequest) {
    // The record is not deleted here: the worker still uses it, and its outcome event brings it
    // back to be freed.
    G_CurrentAiRequest->Cancel.store(1);
    // The canceled outcome only frees the record: the panel goes back to idle now, so that it
    // reopens ready for the next request instead of "Generating...".
    G_CurrentAiRequest = nullptr;
    // Moving the serial on makes a reply outdated that was already finished or posted when Cancel
    // was raised; otherwise it would still fill the closed panel.
    ++G_AiRequestSerial;
    Status(kIdleText, int(AppConfig.Theme.TextColor));
    Enable(Gadget_NlSqlGenerate, true);
    Enable(Gadget_NlSqlRetry, true);
    Enable(Gadget_NlSqlApply, !G_LastAiSql.empty());
  }
  G_NlSqlPopupVisible = 0;
  if (Exists(Gadget_NlSqlPanel)) Ui::HideGadget(Gadget_NlSqlPanel, true);
}

// Starts a request for the prompt and replaces one that is still running. Both checks come before
// that, so a missing session or a blank prompt leaves a running request alone.
void AiGenerateSqlForActiveCsv(EditorSession* session) {
  if (!session) {
    Status(u"No active CSV session loaded.", kRed);
    return;
  }
  const std::u16string prompt(TrimBlanks(Exists(Gadget_NlSqlPrompt) ? Ui::GetGadgetText(Gadget_NlSqlPrompt) : u""));
  if (prompt.empty()) {
    Status(u"Please enter a prompt (e.g. 'show top 5 items by price').", kAmber);
    if (Exists(Gadget_NlSqlPrompt)) Ui::SetActiveGadget(Gadget_NlSqlPrompt);
    return;
  }
  // The former request is only canceled, since its worker still holds the record; it comes back
  // with a serial older than the one set next and is then freed unseen.
  if (G_CurrentAiRequest) G_CurrentAiRequest->Cancel.store(1);
  ++G_AiRequestSerial;
  auto* r = new AiSqlRequest;
  const AiAssistantConfig& ai = AppConfig.AI;
  r->EndpointUrl = ai.EndpointUrl;
  r->ModelName = ai.ModelName;
  r->ApiKey = ai.ApiKey;
  r->TimeoutSec = ai.TimeoutSec;
  r->Temperature = ai.Temperature;
  r->Prompt = prompt;
  // The table is read here, on the GUI thread, so the worker never needs the session, which may
  // change while the request runs.
  r->Schema = AiDescribeCsvSchema(session);
  r->Serial = G_AiRequestSerial;
  r->Window = kMainWindow;
  G_CurrentAiRequest = r;
  Status(kGeneratingText, kBlue);
  if (Exists(Gadget_NlSqlResult)) Ui::SetGadgetText(Gadget_NlSqlResult, u"");
  Enable(Gadget_NlSqlApply, false);
  Enable(Gadget_NlSqlGenerate, false);
  Enable(Gadget_NlSqlRetry, false);
  // Without a worker no event will come, so the record is deleted and the buttons are enabled
  // right here.
  if (!StartAiSqlRequest(r)) {
    G_CurrentAiRequest = nullptr;
    delete r;
    Status(u"AI Error: no worker thread could be started.", kRed);
    Enable(Gadget_NlSqlGenerate, true);
    Enable(Gadget_NlSqlRetry, true);
  }
}

void OnAiSqlGenerated(AiSqlRequest* r) {
  if (!r) return;
  if (IsCurrent(r)) {
    // Kept apart from the result box because the next request empties that box at its start.
    G_LastAiSql = r->ResultSql;
    if (Exists(Gadget_NlSqlResult)) Ui::SetGadgetText(Gadget_NlSqlResult, r->ResultSql);
    Status(u"SQL generated successfully. Click [Apply to SQL Bar] to use.", kGreen);
    Enable(Gadget_NlSqlApply, true);
    Enable(Gadget_NlSqlGenerate, true);
    SetGenerateTitle(u"Regenerate");
    Enable(Gadget_NlSqlRetry, true);
    if (Exists(Gadget_NlSqlApply)) Ui::SetActiveGadget(Gadget_NlSqlApply);
  }
  // Runs for outdated replies too, as the handler owns the record from here on. It also clears
  // G_CurrentAiRequest when that is this record, so a later hide does not write to freed memory.
  FreeAiSqlRequest(r);
}

void OnAiSqlRequestFailed(AiSqlRequest* r) {
  if (!r) return;
  if (IsCurrent(r)) {
    Status(u"AI Error: " + r->ErrorText, kRed);
    // The SQL of the last success stays usable.
    if (!G_LastAiSql.empty() && Exists(Gadget_NlSqlResult) && Ui::GetGadgetText(Gadget_NlSqlResult).empty())
      Ui::SetGadgetText(Gadget_NlSqlResult, G_LastAiSql);
    Enable(Gadget_NlSqlApply, !G_LastAiSql.empty());
    Enable(Gadget_NlSqlGenerate, true);
    SetGenerateTitle(u"Generate");
    Enable(Gadget_NlSqlRetry, true);
  }
  FreeAiSqlRequest(r);
}

void ApplyNlSqlToSqlBar() {
  std::u16string sql = Exists(Gadget_NlSqlResult) ? Ui::GetGadgetText(Gadget_NlSqlResult) : std::u16string();
  // The box can be blank while a query is still remembered, for example after a canceled request,
  // and Apply then uses the last success.
  if (TrimBlanks(sql).empty()) sql = G_LastAiSql;
  if (G_CommandServices.focusSqlBarQuery) {
    G_CommandServices.focusSqlBarQuery(sql);
  } else if (Exists(Gadget_SqlField)) {
    // Without the SQL bar's own procedure the query still lands in its field, never run.
    if (!sql.empty()) Ui::SetGadgetText(Gadget_SqlField, sql);
  }
  // Hidden only after the SQL was read and handed over; the focus is set last, so that it ends in
  // the SQL field and not in the closed panel.
  HideNlSqlAssistantPanel();
  if (Exists(Gadget_SqlField)) Ui::SetActiveGadget(Gadget_SqlField);
}

// True means that the event belongs to the popup, even when nothing was done with it, such as a
// gadget event other than a click on a button; false leaves it to other handlers.
bool HandleNlSqlPopupEvent(const Ui::UiEvent& e) {
  if (e.kind != Ui::Ev_Gadget || e.window != kMainWindow) return false;
  const bool click = e.type == Ui::TypeLeftClick;
  switch (e.gadget) {
    case Gadget_SqlBarAiButton:
      if (!click) return true;
      // The button toggles: it closes an open popup, and opens one only when there is a session.
      if (G_NlSqlPopupVisible) {
        HideNlSqlAssistantPanel();
      } else if (EditorSession* s = CurrentSession()) {
        // The bar's height, 96 expanded or 32 collapsed, is added to its top so that the popup
        // opens beneath it: a collapsed bar at 40 puts it at 72. An unset slot counts as
        // collapsed.
        const int barHeight = G_MainWindowSlots.sqlBarExpanded && G_MainWindowSlots.sqlBarExpanded() ? 96 : 32;
        // Without the field the width is 0, which NlSqlPopupWidth turns into 580.
        const int fieldWidth = Exists(Gadget_SqlField) ? Ui::GadgetWidth(Gadget_SqlField) : 0;
        ShowNlToSqlPopup(s, 8, Ui::GadgetY(Gadget_SqlBar) + barHeight, fieldWidth);
      }
      return true;
    case Gadget_NlSqlGenerate:
    case Gadget_NlSqlRetry:
      // Both buttons send the prompt as it stands now, so Retry after an edit asks the new
      // question. A null session is reported in the status line.
      if (click) AiGenerateSqlForActiveCsv(CurrentSession());
      return true;
    case Gadget_NlSqlApply:
      if (click) ApplyNlSqlToSqlBar();
      return true;
    case Gadget_NlSqlDiscard:
      if (click) HideNlSqlAssistantPanel();
      return true;
    case Gadget_NlSqlPrompt:
      // Enter in the prompt generates, Esc closes, as the buttons' tooltips say.
      if (e.type == Ui::TypeKeyDown && e.keyCode == 0x0D) AiGenerateSqlForActiveCsv(CurrentSession());
      else if (e.type == Ui::TypeKeyDown && e.keyCode == 0x1B) HideNlSqlAssistantPanel();
      return true;
    case Gadget_NlSqlPanel:
    case Gadget_NlSqlTitle:
    case Gadget_NlSqlStatus:
    case Gadget_NlSqlResult:
      return true;
    default:
      return false;
  }
}

void RegisterNlSqlPopup() {
}
