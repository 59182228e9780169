// What DB Builder scripts need of the form runtime and the list layout, as late-bound slots.
//
// The form runtime and the list layout are window code (src/dbbuilder/ui) that the script host
// cannot see. So a script run holds its form or list view as an opaque pointer and reaches it
// through DbbFormScriptSlots, which the DB Builder window fills at start-up (each empty slot
// answers 0, none or nothing). The windows reach the host the other way, through their own
// slots (dbbuilder/ui/slots/dbb_ui_slots.h), which start-up fills with the host's runners.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace Dbb {

struct DbbTableSource;

// The form and list-layout operations a script run uses. `form` is the form runtime's form state,
// `view` the list-layout view; both are owned by their windows.
struct DbbFormScriptSlots {
  std::function<int64_t(void* form)> formCurrentRow;
  std::function<DbbTableSource*(void* form)> formTableSource;
  std::function<int64_t(void* form)> formWindow;  // 0 when it has none
  std::function<std::u16string(void* form)> formLayoutName;
  // Loads the row into the form's widgets; 1 done.
  std::function<int(void* form, int64_t row)> formLoadRecord;
  // Focuses the first widget bound to the column: 1 focused, 0 its control does not exist, -1 no
  // widget is bound to it.
  std::function<int(void* form, int64_t column)> formFocusColumn;
  std::function<DbbTableSource*(void* view)> viewTableSource;
  std::function<int64_t(void* view)> viewWindow;
  std::function<int(void* view)> viewDraw;
  std::function<void(int64_t window)> closeWindow;

  // The table source of the form's related records (its portals); none without one.
  std::function<DbbTableSource*(void* form)> formRelatedTableSource;
  // Puts the value into the control of the first widget bound to the column (when the control
  // exists) and keeps it as that widget's displayed text; the widget's index, -1 when none is bound.
  std::function<int64_t(void* form, int64_t column, const std::u16string& value)> formShowFieldValue;
  // Runs a widget's script (kind 1 on-enter, 2 on-exit, 3 on-modify; portal row -1 for none);
  // the runner's result.
  std::function<int(void* form, int64_t widget, int kind, int64_t portalRow)> formRunWidgetTrigger;
  // Validates, runs the on-save trigger and writes the current record; non-zero on success, the
  // reason in *error (when given) on failure. `messages` 0 shows no box.
  std::function<int(void* form, std::u16string* error, int messages)> formCommitRecord;
  // Discards the staged edits of the current record and loads it again.
  std::function<void(void* form)> formRevertRecord;
  // Rebuilds the form from a layout's JSON; non-zero when it was rebuilt.
  std::function<int(void* form, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson)>
      formBuildFromLayout;
  std::function<void(void* form, const std::u16string& layoutName)> formSetLayoutName;
  // Adds a record to the default portal's related table; its result.
  std::function<int(void* form, int messages)> formAddRelatedRecord;
  // Runs the on-delete trigger, asks when `ask` is set, deletes the current record and reloads;
  // non-zero when deleted.
  std::function<int(void* form, int ask)> formDeleteRecord;
  // Makes the row the list's selected row and scrolls it into view (clamped to the rows).
  std::function<void(void* view, int64_t row)> viewSelectRow;
  // Rebuilds the list from a layout's JSON; non-zero when it was rebuilt.
  std::function<int(void* view, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson)>
      viewParseLayout;
};
inline DbbFormScriptSlots G_DbbFormScript;

}  // namespace Dbb
