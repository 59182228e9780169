// The related-records panel; see related_panel.h.
#include "dbbuilder/ui/form/related/related_panel.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Texts inside the header set this colour as their own background, so they blend with the
// container only while both use the same constant.
constexpr int kHeaderBack = Ui::Rgb(35, 35, 35);
constexpr int kLabelFront = Ui::Rgb(200, 200, 200);
constexpr int kTitleFront = Ui::Rgb(255, 255, 255);
constexpr int kCountFront = Ui::Rgb(180, 180, 180);
constexpr int kNoneFront = Ui::Rgb(140, 140, 140);
constexpr int kNoneBack = Ui::Rgb(25, 25, 25);
constexpr char16_t kNoLinks[] = u"No related records (no foreign keys reference this table)";

// The links hold only for the schema version they were read at; an entry with another version is
// ignored and later overwritten under the same key.
struct CachedLinks {
  int64_t schemaVersion = -1;
  std::vector<DbbRelatedLink> links;
};

// Keyed by database file and table (lower case): a connection's address can be reused by
// another file, and a schema change shows in schema_version.
std::map<std::u16string, CachedLinks>& LinkCache() {
  // Created on first use and shared by all forms, so a second form on the same file and table
  // reuses the list.
  static std::map<std::u16string, CachedLinks> cache;
  return cache;
}

// The grid goes before the source because it was created over it. Clearing both pointers makes a
// repeated call harmless and lets DBB_Form_RefreshPortals skip the panel.
void FreeRelatedGrid(DbbForm* form) {
  if (form->related_grid) FreeGridContext(form->related_grid);
  form->related_grid = nullptr;
  if (form->related_source) DbbTableSource_Free(form->related_source);
  form->related_source = nullptr;
}

// The grid of the link's table on the panel's canvas.
void MakeRelatedGrid(DbbForm* form, const DbbRelatedLink& link) {
  // The form owns the new source and grid. Both callers run FreeRelatedGrid first, as these
  // assignments would otherwise drop the earlier pair.
  form->related_source = DbbTableSource_NewRelated(DbbTableSource_Database(form->source), link.table);
  form->related_grid =
      form->related_source ? CreateGridContext(form->related_canvas, form->window, form->related_source) : nullptr;
  if (form->related_grid) form->related_grid->LeaveBackward = DBB_RelatedGrid_LeaveBackward;
}

}  // namespace

int64_t DBB_CollectReferencingTables(sqlite3* db, const std::u16string& table, std::vector<DbbRelatedLink>& links,
                                     int refresh) {
  // Cleared before the checks, so a caller that reuses its vector never keeps another table's
  // links when 0 is answered.
  links.clear();
  if (!db || table.empty()) return 0;
  const std::u16string file = DbFileName(db, u"main");
  // For file "/data/a.db" and table "Orders" the key is "/data/a.db:orders".
  const std::u16string key = file + u":" + AsciiLowerCopy(table);
  int rc = 0;
  // Read before the foreign keys: if the schema changes in between, the entry carries the older
  // number and the next call reads again.
  const int64_t version = DbQueryInt(db, u"PRAGMA schema_version;", -1, &rc);
  // An in-memory database has no file to key by: it is read each time.
  if (!file.empty() && !refresh) {
    auto it = LinkCache().find(key);
    if (it != LinkCache().end() && it->second.schemaVersion == version) {
      links = it->second.links;
      return int64_t(links.size());
    }
  }
  // Every foreign key of every table in one query over the pragma's table form.
  DbStatement q(db,
                u"SELECT m.name, f.\"from\", f.\"to\" FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS f"
                u" WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                u" AND lower(f.\"table\") = lower(?1) AND lower(m.name) <> lower(?1) ORDER BY f.id, f.seq;",
                {table});
  std::u16string primaryKey;
  while (q.Row()) {
    DbbRelatedLink link{DbColumnText(q.get(), 0), DbColumnText(q.get(), 1), DbColumnText(q.get(), 2)};
    // SQLite gives no target column for a key declared with just REFERENCES and the table name; it
    // then means the parent's primary key. That is looked up once, at the first such row.
    if (link.parent_column.empty()) {
      if (primaryKey.empty()) primaryKey = DBB_PrimaryKeyColumn(db, table);
      link.parent_column = primaryKey;
    }
    links.push_back(std::move(link));
  }
  // A table with two foreign keys to this one gives two links with equal names. The stable sort
  // keeps them in the query's order, so the chooser lists them the same way each time.
  std::stable_sort(links.begin(), links.end(), [](const DbbRelatedLink& a, const DbbRelatedLink& b) {
    return AsciiLowerCopy(a.table) < AsciiLowerCopy(b.table);
  });
  // A call with refresh set skips only the lookup above; its result is still stored for later
  // callers.
  if (!file.empty()) LinkCache()[key] = CachedLinks{version, links};
  return int64_t(links.size());
}

int DBB_Form_BuildRelatedPanel(DbbForm* form) {
  if (!form || !form->source) return 0;
  // The grid draws on related_canvas, so it is freed before the loop below frees that gadget.
  FreeRelatedGrid(form);
  // The header comes last because the chooser, the count label and the single-link title are its
  // children. Each id is reset to -1 so that a panel built without some of them keeps no old
  // number.
  for (int* g : {&form->related_canvas, &form->related_chooser, &form->related_title, &form->related_count_label,
                 &form->related_header}) {
    if (Ui::IsGadget(*g)) Ui::FreeGadget(*g);
    *g = -1;
  }
  sqlite3* db = DbbTableSource_Database(form->source);
  const std::u16string table = DbbTableSource_TableName(form->source);
  if (!db || table.empty()) return 0;
  form->primary_key_column = DBB_PrimaryKeyColumn(db, table);
  // Column 0 stands in when no source column carries the primary key's name.
  form->primary_key_index = 0;
  DbbColumn c;
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(form->source); i < n; ++i)
    if (DbbTableSource_GetColumn(form->source, i, &c) && AsciiEqualIgnoreCase(c.Name, form->primary_key_column)) {
      form->primary_key_index = i;
      break;
    }
  DBB_CollectReferencingTables(db, table, form->related_links, 0);
  // Stays -1 until a link is chosen, which keeps DBB_Form_RefreshPortals away from the panel.
  form->related_link_index = -1;
  const int panel = form->related_panel;
  // The primary key and the links are already set here, so portals can find their parent value
  // even in a form that has no panel.
  if (!Ui::IsGadget(panel)) return 0;
  const int window = Ui::GadgetWindow(panel);
  // A panel of 150 × 60 is laid out as 200 × 80: the count label then starts at 70 and the canvas
  // is 52 high.
  const int w = std::max(Ui::GadgetWidth(panel), 200), h = std::max(Ui::GadgetHeight(panel), 80);
  if (form->related_links.empty()) {
    form->related_title = Ui::TextGadget(Ui::Any, Ui::Place{window, panel, 20, 30, w - 40, 24}, kNoLinks);
    Ui::SetGadgetColor(form->related_title, Ui::Color_Front, kNoneFront);
    Ui::SetGadgetColor(form->related_title, Ui::Color_Back, kNoneBack);
    return 0;
  }
  // Index 0 has to agree with the chooser's initial state and with the link given to
  // MakeRelatedGrid below.
  form->related_link_index = 0;
  form->related_header = Ui::ContainerGadget(Ui::Any, Ui::Place{window, panel, 0, 0, w, 28});
  Ui::SetGadgetColor(form->related_header, Ui::Color_Back, kHeaderBack);
  const int header = form->related_header;
  const int label = Ui::TextGadget(Ui::Any, Ui::Place{window, header, 8, 5, 50, 20}, u"Related:");
  Ui::SetGadgetColor(label, Ui::Color_Front, kLabelFront);
  Ui::SetGadgetColor(label, Ui::Color_Back, kHeaderBack);
  if (form->related_links.size() > 1) {
    form->related_chooser = Ui::ComboBoxGadget(Ui::Any, Ui::Place{window, header, 62, 3, 160, 22});
    // Items are added in the order of related_links, because the chooser's state is used directly
    // as an index into that vector.
    for (const DbbRelatedLink& link : form->related_links) Ui::AddGadgetItem(form->related_chooser, -1, link.table);
    Ui::SetGadgetState(form->related_chooser, 0);
    // The filter keeps the raw form pointer, so the form must outlive the chooser.
    Ui::SetGadgetEventFilter(form->related_chooser, [form](const Ui::UiEvent& e) {
      if (e.type == Ui::TypeChange) DBB_Form_SelectRelatedTable(form, Ui::GetGadgetState(form->related_chooser));
      return false;
    });
  } else {
    form->related_title =
        Ui::TextGadget(Ui::Any, Ui::Place{window, header, 62, 5, 200, 20}, form->related_links[0].table);
    Ui::SetGadgetColor(form->related_title, Ui::Color_Front, kTitleFront);
    Ui::SetGadgetColor(form->related_title, Ui::Color_Back, kHeaderBack);
  }
  form->related_count_label =
      Ui::TextGadget(Ui::Any, Ui::Place{window, header, w - 130, 5, 120, 20}, u"0 records", Ui::Text_Right);
  Ui::SetGadgetColor(form->related_count_label, Ui::Color_Front, kCountFront);
  Ui::SetGadgetColor(form->related_count_label, Ui::Color_Back, kHeaderBack);
  form->related_canvas =
      Ui::CanvasGadget(Ui::Any, Ui::Place{window, panel, 0, 28, w, std::max(h - 28, 40)}, Ui::Canvas_Keyboard);
  // DBB_RelatedGrid_LeaveBackward is handed only the grid and finds the form through this property
  // of its canvas.
  Ui::SetGadgetProperty(form->related_canvas, "DBB_Form", reinterpret_cast<intptr_t>(form));
  Ui::SetGadgetEventFilter(form->related_canvas, [form](const Ui::UiEvent& e) {
    DBB_Form_HandleRelatedGridEvent(form, e.type, -1, -1);
    return false;
  });
  MakeRelatedGrid(form, form->related_links[0]);
  // Runs once the grid exists: it narrows the rows to the current record and replaces the "0
  // records" placeholder with the real count.
  DBB_Form_RefreshPortals(form);
  return 0;
}

int DBB_Form_SelectRelatedTable(DbbForm* form, int64_t index) {
  if (!form || index < 0 || index >= int64_t(form->related_links.size())) return 1;
  // Choosing the same table again keeps the grid, and with it the cursor and scroll position.
  if (index == form->related_link_index) return 0;
  // Set before the refresh, which takes the foreign key column from the link at this index; with
  // the old index the new table would be filtered by the previous link's column.
  form->related_link_index = index;
  FreeRelatedGrid(form);
  // Without a canvas the grid stays null and the refresh passes over the panel, but the chosen
  // index is kept.
  if (Ui::IsGadget(form->related_canvas) && form->source) MakeRelatedGrid(form, form->related_links[size_t(index)]);
  DBB_Form_RefreshPortals(form);
  return 0;
}

void DBB_RelatedGrid_LeaveBackward(DbbGridContext* grid) {
  if (!grid) return;
  auto* form = reinterpret_cast<DbbForm*>(Ui::GetGadgetProperty(int(grid->Canvas), "DBB_Form"));
  if (form) DBB_Form_FocusPane(form, 0);
}

}  // namespace Dbb
