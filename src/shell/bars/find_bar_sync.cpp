// The find bar's sync from a session; see find_bar_sync.h.
#include "shell/bars/find_bar_sync.h"

#include "core/document/session/editor_session.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/window_helpers.h"
#include "search/editor/find/find_options.h"
#include "shell/window/main_window.h"
#include "view/find/find_scope.h"
#include "search/state/find_texts_state.h"

namespace {

// Copies one session's find state into the find bar's controls, one control at a time. Every
// control is first checked with this helper, which passes numbers of 0 and up that name an
// existing gadget, so the -1 defaults are skipped.
bool Live(int gadget) { return gadget >= 0 && Ui::IsGadget(gadget); }

}  // namespace

void FindBar_SyncFromSession(EditorSession* s) {
  if (!s || !Ui::HasGuiContext()) return;
  const FindBarGadgets& g = G_FindBarGadgets;
  if (Live(g.findField)) Ui::SetGadgetText(g.findField, FindTextsOf(s).SearchText);
  if (Live(g.clearButton)) {
    const bool barShown = G_FindBarVisible != 0;
    if (!FindTextsOf(s).SearchText.empty() && barShown) {
      Ui::HideGadget(g.clearButton, false);
      Platform_Input::BringGadgetToTop(g.clearButton);
      DrawFindClearButton(0);
    } else {
      // With no search text or a hidden bar, the button is hidden and also parked outside the
      // visible area.
      Ui::HideGadget(g.clearButton, true);
      Ui::ResizeGadget(g.clearButton, -100, -100, 18, 20);
    }
  }
  if (Live(g.replaceField)) Ui::SetGadgetText(g.replaceField, FindTextsOf(s).ReplaceText);
  if (Live(g.matchCase)) Ui::SetGadgetState(g.matchCase, FindTextsOf(s).matchCase ? 1 : 0);
  if (Live(g.wholeWord)) Ui::SetGadgetState(g.wholeWord, FindTextsOf(s).wholeWord ? 1 : 0);
  const bool regexAvailable = G_RegexAvailable != 0;
  // This clears the flag in the session itself, so the session stays without regex after the sync.
  if (!regexAvailable) FindTextsOf(s).regex = 0;
  if (Live(g.regex)) {
    Ui::SetGadgetState(g.regex, FindTextsOf(s).regex ? 1 : 0);
    Ui::DisableGadget(g.regex, !regexAvailable);
  }
  // The scope is one global value, the same for whichever session is synced.
  if (Live(g.scope)) Ui::SetGadgetState(g.scope, int(G_FindScope));
}
