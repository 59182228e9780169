// Form operations around the form built from a layout (form/layout): widget triggers, Hide-When,
// the build itself, Enter's advance and the globals listener; and those that come with later
// features (the container filter; the portal refresh and the related panel are form/related's), which answer the
// neutral value until their feature lands. FocusPane only moves the keyboard between the fields
// and the related grid. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"
#include "platform/ui/input/ui_events.h"

struct sqlite3;

namespace Dbb {

// Widget triggers: 1 to go on, 0 to cancel (refused at ten nested scripts, or vetoed). kind 1
// on-enter, 2 on-exit, 3 on-modify (then the form's on-field-change runs too); a static widget's
// when staticIndex is 0 or more, else the field's.
int DBB_Form_RunWidgetTrigger(DbbForm* form, int64_t fieldIndex, int kind, int64_t staticIndex = -1);
// Hide-When, tooltips, static templates and conditional formats for the current record; 1 when
// there is no form or source, else 0.
int DBB_Form_EvaluateHideWhen(DbbForm* form);
// 1 when the layout built the form; 0 when the text is not a form layout (only from_layout set).
int DBB_Form_BuildFromLayout(DbbForm* form, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson);
// Re-filters the related panel and every portal to the current record (form/related): 1 without
// a form or source, else 0.
int DBB_Form_RefreshPortals(DbbForm* form);
// The related-records panel for the form's table (form/related).
int DBB_Form_BuildRelatedPanel(DbbForm* form);
// The container filter: true when it handled the event.
bool DBB_FormContainerProc(DbbForm* form, int gadget, const Ui::UiEvent& event);
int DBB_Form_AdvanceOnEnter(DbbForm* form);
int DBB_Form_FocusPane(DbbForm* form, int pane);
// A global variable changed (the form's listener; data is the form).
void DBB_Form_OnGlobalChanged(const std::u16string& name, void* data);

}  // namespace Dbb
