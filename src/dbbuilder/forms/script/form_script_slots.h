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
};
inline DbbFormScriptSlots G_DbbFormScript;

}  // namespace Dbb
