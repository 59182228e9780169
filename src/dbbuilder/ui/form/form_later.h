// Form operations whose behaviour comes with the form's later features: script triggers, field
// events, Hide-When, forms built from layouts, portals and the related-records panel, attachment
// drawing, read-back and validation, find requests. Each answers the neutral value until its
// feature lands, which is the whole behaviour of a default form without triggers, rules, portals
// or attachments. Commit, record revert and tab navigation work on the form's table already.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"
#include "platform/ui/ui_events.h"

struct sqlite3;

namespace Dbb {

// Triggers: 1 to go on, 0 to cancel. kind 1 on-enter, 2 on-exit, 3 on-modify.
int DBB_Form_RunTrigger(DbbForm* form, const std::u16string& name, const std::u16string& script, int64_t arg);
int DBB_Form_RunWidgetTrigger(DbbForm* form, int64_t fieldIndex, int kind);
void DBB_Form_FieldEvent(DbbForm* form, int gadget, int eventType);
int DBB_Form_EvaluateHideWhen(DbbForm* form);
// 1 when the layout built the form.
int DBB_Form_BuildFromLayout(DbbForm* form, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson);
int DBB_Form_RefreshPortals(DbbForm* form);
int DBB_Form_BuildRelatedPanel(DbbForm* form);
// The container filter: true when it handled the event.
bool DBB_FormContainerProc(DbbForm* form, int gadget, const Ui::UiEvent& event);
int DBB_Form_DrawAttachment(DbbForm* form, int64_t fieldIndex);
// Reads the column's control back and stages it: 1 valid.
int DBB_Form_CollectAndValidate(DbbForm* form, int64_t column);
int DBB_Form_AdvanceOnEnter(DbbForm* form);
int DBB_Form_PerformFind(DbbForm* form);
int DBB_Form_LeaveFindMode(DbbForm* form, int reload);
int DBB_Form_FocusPane(DbbForm* form, int pane);
// A global variable changed (the form's listener; data is the form).
void DBB_Form_OnGlobalChanged(const std::u16string& name, void* data);

// Commits the current row's staged edits: 1 committed or nothing to commit, 0 failed.
int DBB_Form_CommitRecord(DbbForm* form, int showMessages);
// Drops the current row's staged edits and loads it again.
int DBB_Form_RevertRecord(DbbForm* form);
// The focus goes to the next (or previous) field control in tab order, wrapping around.
int DBB_Form_MoveFocus(DbbForm* form, int backwards);

}  // namespace Dbb
