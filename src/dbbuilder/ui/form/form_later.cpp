// Form operations of later features, neutral until they land; see form_later.h (the rest are in
// form/layout).
#include "dbbuilder/ui/form/form_later.h"

#include "dbbuilder/ui/form/edit/form_focus.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

bool DBB_FormContainerProc(DbbForm*, int, const Ui::UiEvent&) { return false; }

int DBB_Form_FocusPane(DbbForm* form, int pane) {
  if (!form) return 0;
  if (pane == 0) {
    form->focus_in_related = 0;
    return DBB_Form_FocusCurrentField(form);
  }
  if (!Ui::IsGadget(form->related_canvas)) return 0;
  Ui::SetActiveGadget(form->related_canvas);
  form->focus_in_related = 1;
  return 1;
}

}  // namespace Dbb
