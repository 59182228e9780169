// The table dialogs' commands; see dbb_table_commands.h.
#include "dbbuilder/ui/window/dbb_table_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/database/user_tables.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/dialogs/dbb_field_options_dialog.h"
#include "dbbuilder/ui/graph/graph_window.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/import/dbb_import_wizard.h"
#include "dbbuilder/ui/schema/dbb_edit_schema_dialog.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"

namespace Dbb {

namespace {

// The session's rows read again, the cursor kept inside them.
void ReloadRows(DbbSession* s) {
  // Everything below relies on the reload coming first, because the row count used as the cursor's
  // limit has to be the new one.
  DbbTableSource_Reload(s->source);
  if (DbbGridContext* g = s->grid) {
    // With 7 rows left, a cursor on row 9 moves to row 6. With no rows the upper limit is held at
    // 0, so the cursor rests on 0 and not on -1. The anchor takes the same row.
    g->CurRow = g->AnchorRow = std::clamp<int64_t>(g->CurRow, 0, std::max<int64_t>(GridRowCount(g) - 1, 0));
    GridEnsureRowVisible(g, g->CurRow);
  }
  // The counter is written last because it reads the cursor just clamped.
  UpdateDbbCounter(s);
}

// The match is exact, so names that differ only in case count as different tables.
bool Named(const std::vector<std::u16string>& tables, const std::u16string& table) {
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

}  // namespace

int OpenDbbFieldOptions(DbbSession* session) {
  if (!session || !session->source) return 0;
  // A grid without a current column (negative CurCol), or no grid at all, falls back to column 0.
  const int64_t column = session->grid ? std::max<int64_t>(session->grid->CurCol, 0) : 0;
  if (!DBB_FieldOptionsDialog(session->window, session->source, column)) return 0;
  ReloadRows(session);
  return 1;
}

int OpenDbbImportWizard(DbbSession* session) {
  if (!session || !session->source) return 0;
  const std::u16string table = DbbTableSource_TableName(session->source);
  if (!DBB_ImportWizard(session->window, session->source)) return 0;  // the source has reloaded
  for (DbbSession* s : G_DbbSessionMap.Sessions())
    if (s->source && DbbTableSource_TableName(s->source) == table) ReloadRows(s);
  return 1;
}

void ReloadDbbWindowsAfterSchemaChange(const std::u16string& table, const std::vector<std::u16string>& before,
                                       const std::vector<std::u16string>& touched) {
  const std::vector<std::u16string> after = DbbUserTableNames(G_DbbDatabase);
  std::u16string renamedTo;  // the table's new name when it was renamed
  // A rename is worked out by comparing the two lists: with B edited, before {A, B} and after {A,
  // C} give C. If B is gone and no name is new, renamedTo stays empty and B is handled as dropped.
  if (!table.empty() && !Named(after, table))
    for (const std::u16string& name : after)
      if (!Named(before, name)) renamedTo = name;
  for (DbbSession* s : G_DbbSessionMap.Sessions()) {
    const std::u16string shown = DbbTableSource_TableName(s->source);
    if (s->source && shown == table && !renamedTo.empty()) {
      // This must run before the list is refilled: FillDbbTableList switches to the first table
      // when the source's name is not among the current ones.
      SwitchDbbTable(renamedTo, s);
    } else if (s->source && Named(touched, shown) && Named(after, shown)) {
      // The columns are read again before the grid gets the source back. A touched table that no
      // longer exists skips this branch.
      DbbTableSource_ReloadColumns(s->source);
      GridSetTableSource(s->grid, s->source);
    }
    FillDbbTableList(s);  // a dropped table: the list and the source follow
    ReloadRows(s);
  }
}

int OpenDbbRelationshipGraph(DbbSession* session) {
  if (!session || !G_DbbDatabase) return 0;
  const std::vector<std::u16string> before = DbbUserTableNames(G_DbbDatabase);
  // A foreign key added or dropped rebuilt its child table: every window on it reloads at once.
  return OpenRelationshipGraph(session->window, G_DbbDatabase, DbFileName(G_DbbDatabase, u"main"),
                               [before](const std::vector<std::u16string>& touched) {
                                 // The empty table name turns rename detection off, so windows are
                                 // matched by the touched names alone.
                                 ReloadDbbWindowsAfterSchemaChange(u"", before, touched);
                               });
}

int OpenDbbEditSchema(DbbSession* session) {
  if (!session || !session->source || !G_DbbDatabase) return 0;
  const std::u16string table = DbbTableSource_TableName(session->source);
  // Taken before the dialog runs, since afterwards the old names can no longer be read from the
  // database.
  const std::vector<std::u16string> before = DbbUserTableNames(G_DbbDatabase);
  std::vector<std::u16string> touched;
  if (!DBB_EditSchemaDialog(session->window, G_DbbDatabase, DbFileName(G_DbbDatabase, u"main"), table, &touched))
    return 0;
  if (touched.empty()) return 1;  // nothing was applied
  ReloadDbbWindowsAfterSchemaChange(table, before, touched);
  std::u16string list;
  for (const std::u16string& name : touched) list += (list.empty() ? u"" : u", ") + name;
  ShowDbbMessage(session->window, u"Schema Updated", u"The schema was changed for: " + list + u".",
                 DbbIcon_Information);
  return 1;
}

}  // namespace Dbb
