// The status line's output; see status_bar_output.h.
#include "view/ui/status_bar_output.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "view/chrome/status_line.h"

// Composes the status text even without a control, then writes it only when the gadget shows
// something else; a line marked keep leaves the tooltip as it is, an empty one clears it.
bool StatusLineExists() { return Ui::HasGuiContext() && Ui::IsGadget(kStatusLineGadget); }

void RenderStatusBar() {
  const StatusLineText line = ComposeStatusLine();
  if (!StatusLineExists()) return;
  if (Ui::GetGadgetText(kStatusLineGadget) != line.text) Ui::SetGadgetText(kStatusLineGadget, line.text);
  if (line.keep) return;
  Ui::SetGadgetToolTip(kStatusLineGadget, line.text.empty() ? std::u16string() : G_StatusBarExtraTooltip);
}
