// The DB Builder window's events; see dbb_commands.h.
#include "dbbuilder/ui/window/dbb_commands.h"

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_gadgets.h"

namespace Dbb {

int HandleDbbWindowEvent(int command, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return 0;
  switch (command) {
    case 1010: SaveDbbClone(session); break;
    case 1011: SaveDbbCompactedCopy(session); break;
    case 1012: OpenDbbDatabaseCommand(session); break;
    case 1013: OpenDbbDemoDatabase(session); break;
    case 1014: NewDbbDatabase(session); break;
    case 1015: CloseDbbSessionDatabase(); break;
    case 1016: CloseAllDbbWindows(1); return 0;  // the session may be gone
    case 1018: CreateDbbWindow(u"DB Builder", 1024, 768, DbbTableSource_TableName(session->source)); break;
    default: break;
  }
  return 0;
}

int HandleDbbGadgetEvent(int64_t gadget, int eventType, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return 0;
  if (gadget == session->table_combo) {
    if (eventType != Ui::TypeChange) return 0;
    const std::u16string table = Ui::GetGadgetText(int(gadget));
    if (!table.empty() && table != DbbTableSource_TableName(session->source)) SwitchDbbTable(table, session);
  }
  return 0;
}

void HandleDbbWindowDrop(int64_t, DbbSession*) {
  // Dropped files reach a form's attachment fields; the grid view ignores them.
}

void HandleDbbCountEvent(DbbSession* session) { UpdateDbbCounter(session); }

}  // namespace Dbb
