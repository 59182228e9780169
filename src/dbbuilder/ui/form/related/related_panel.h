// The related-records panel below a form's fields: the tables whose foreign keys point at the
// form's table ("Related:", the table or a choice of tables, the record count) over a grid of the
// chosen one, filtered to the current record by DBB_Form_RefreshPortals. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/state/dbb_form.h"

struct sqlite3;

namespace Dbb {

// The foreign keys of the database's tables that point at the table, by referencing table name
// without regard to case; the size. The answer is kept per database file and table and made
// again when the schema changed (PRAGMA schema_version) or refresh is set.
int64_t DBB_CollectReferencingTables(sqlite3* db, const std::u16string& table, std::vector<DbbRelatedLink>& links,
                                     int refresh);

// Rebuilds the panel in the form's related_panel for the form's table (declared in form_later.h):
// int DBB_Form_BuildRelatedPanel(DbbForm* form);

// Shows the entry's referencing table on the same canvas: 1 bad form or index, else 0.
int DBB_Form_SelectRelatedTable(DbbForm* form, int64_t index);

// Shift+Tab out of the related grid: the form's current field gets the keyboard again.
void DBB_RelatedGrid_LeaveBackward(DbbGridContext* grid);

}  // namespace Dbb
