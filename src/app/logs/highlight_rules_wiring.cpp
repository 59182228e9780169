// The highlight and alert rules' registration; see highlight_rules_wiring.h.
#include "app/logs/highlight_rules_wiring.h"

#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "logs/ui/highlight_rules_dialog.h"
#include "logs/ui/highlight_tray.h"
#include "shell/settings/settings_file.h"
#include "shell/startup/main_loop.h"
#include "view/wiring/view_slots.h"

// Connects the highlight and alert rules to painting, settings and the main loop. For each row the
// view asks for, the text is matched against the rules and the resulting colours and gutter icon
// are copied into the view's own struct, which keeps the view free of the rules' types.
void WireHighlightRules() {
  RegisterHighlightTray();
  G_HighlightRulesDialogSlots.saveSettings = [] { return SaveConfigState(); };
  G_ViewDataToolsSlots.matchLineVisual = [](EditorSession*, const std::u16string& text) {
    HighlightAlertRules::LineVisual v;
    HighlightRuleVisual out;
    // Without a match v is not read, and the row gets the default HighlightRuleVisual.
    if (HighlightAlertRules::MatchLineVisualForPaint(text, &v)) {
      out.textColor = v.textColor;
      out.backColor = v.backColor;
      out.gutterColor = v.gutterColor;
      // The icon can be moved out because v is a local that is not used again.
      out.gutterIcon = std::move(v.gutterIcon);
    }
    return out;
  };
  G_MainLoopSlots.handleTrayEvent = [](int type) { HandleHighlightTrayEvent(type); };
}
