// The natural-language-to-SQL popup: a panel under the SQL bar (controls 109 to 117) where a
// request in plain language becomes SQL through the assistant's client (ai_sql_client.h). The
// generated SQL never runs by itself: Apply puts it into the SQL bar.
//
//   idle --Generate/Retry--> generating --outcome--> done (Regenerate, Apply, Retry) | failed
//   generating --hidden--> idle again (the request is canceled)
// Only the outcome of the newest request changes the panel; older ones are freed unseen.
// GUI thread only.
#pragma once

#include <string>

namespace Ui {
struct UiEvent;
}
struct EditorSession;
struct AiSqlRequest;

enum NlSqlControl : int {
  Gadget_NlSqlPanel = 109,
  Gadget_NlSqlTitle = 110,
  Gadget_NlSqlPrompt = 111,
  Gadget_NlSqlGenerate = 112,
  Gadget_NlSqlStatus = 113,
  Gadget_NlSqlResult = 114,
  Gadget_NlSqlApply = 115,
  Gadget_NlSqlDiscard = 116,
  Gadget_NlSqlRetry = 117,
  Gadget_SqlBarAiButton = 107,
};

inline int G_NlSqlPopupVisible = 0;

// The panel's width for the room available: room - 16 when that is below 580, else 580; at
// least 360.
int NlSqlPopupWidth(int available);
// The SQL bar's text worth carrying into the prompt: "" for a query (it starts with SELECT or
// DESCRI, any case) or an empty text, else the text trimmed.
std::u16string PromptFromSqlBarText(const std::u16string& text);

void CreateNlSqlAssistantPanel();
void ApplyNlToSqlPopupColors();
void LayoutNlToSqlPopup(int x, int y, int available);
void ShowNlToSqlPopup(EditorSession* session, int x, int y, int available);
// Hides the panel and cancels the running request; a canceled generation leaves the panel idle.
void HideNlSqlAssistantPanel();
// Generate and Retry: starts a request for the prompt against the session's table.
void AiGenerateSqlForActiveCsv(EditorSession* session);
// The outcomes of Event_AiSqlDone and Event_AiSqlFailed; each frees the record.
void OnAiSqlGenerated(AiSqlRequest* request);
void OnAiSqlRequestFailed(AiSqlRequest* request);
// Apply to SQL Bar: the SQL shown (or the last generated) into the SQL bar, then hidden.
void ApplyNlSqlToSqlBar();

// The popup's own control events and the SQL bar's AI button: true when handled here.
bool HandleNlSqlPopupEvent(const Ui::UiEvent& event);

// Fills the window, layout and main loop slots of the popup.
void RegisterNlSqlPopup();
