// The form's way to the script runner; see form_scripts.h.
#include "dbbuilder/ui/form/layout/form_scripts.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

bool DbbFormScriptsRefused(DbbForm* form, bool tellOnce) {
  if (!form || !G_DbbScriptSlots.formScriptRunner) return false;
  if (DbbScriptsAllowed(DbbTableSource_Database(form->source))) return false;
  if (tellOnce && !form->scripts_refused_shown && G_DbbMessageBox)
    G_DbbMessageBox(u"DB Builder", kDbbScriptsDisabled, DbbIcon_Information);
  if (tellOnce) form->scripts_refused_shown = 1;
  return true;
}

int64_t DbbFormCallRunner(DbbForm* form, const std::u16string& script, int64_t arg) {
  if (!form || TrimBlanks(script).empty() || !G_DbbScriptSlots.formScriptRunner) return 1;
  if (DbbFormScriptsRefused(form, false)) return 1;
  // The script may rebuild the form and with it the text it runs: the runner gets its own copy.
  const std::u16string copy = script;
  return G_DbbScriptSlots.formScriptRunner(form, copy, DBB_IntToText(arg)) ? 1 : 0;
}

int DBB_Form_RunStaticAction(int gadget) {
  auto* form = reinterpret_cast<DbbForm*>(Ui::GetGadgetProperty(gadget, "DBB_Form"));
  if (!form) return 0;
  const DbbFormStatic* found = nullptr;
  for (const DbbFormStatic& s : form->statics)
    if (s.gadget == gadget) found = &s;
  if (!found || TrimBlanks(found->action_tree_js).empty()) return 0;
  if (DbbFormScriptsRefused(form, true)) return 0;
  if (form->trigger_depth >= kDbbTriggerDepthLimit) return 0;
  const std::u16string script = found->action_tree_js;
  ++form->trigger_depth;
  DbbFormCallRunner(form, script, 0);
  --form->trigger_depth;
  return 0;
}

}  // namespace Dbb
