// Form operations whose behaviour comes with the form's later features: script triggers, field
// events, Hide-When, forms built from layouts, portals and the related-records panel,
// Enter-advance. Each answers the neutral value until its feature lands, which is the whole
// behaviour of a default form without widget triggers, Hide-When or portals.
// FocusPane only moves the keyboard between the fields and the related grid. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"
#include "platform/ui/ui_events.h"

struct sqlite3;

namespace Dbb {

// Widget triggers: 1 to go on, 0 to cancel. kind 1 on-enter, 2 on-exit, 3 on-modify.
int DBB_Form_RunWidgetTrigger(DbbForm* form, int64_t fieldIndex, int kind);
int DBB_Form_EvaluateHideWhen(DbbForm* form);
// 1 when the layout built the form.
int DBB_Form_BuildFromLayout(DbbForm* form, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson);
int DBB_Form_RefreshPortals(DbbForm* form);
int DBB_Form_BuildRelatedPanel(DbbForm* form);
// The container filter: true when it handled the event.
bool DBB_FormContainerProc(DbbForm* form, int gadget, const Ui::UiEvent& event);
int DBB_Form_AdvanceOnEnter(DbbForm* form);
int DBB_Form_FocusPane(DbbForm* form, int pane);
// A global variable changed (the form's listener; data is the form).
void DBB_Form_OnGlobalChanged(const std::u16string& name, void* data);

}  // namespace Dbb
