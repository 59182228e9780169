// The designer's table switch and default layout; see designer_table.h.
#include "dbbuilder/forms/designer/designer_table.h"

#include <string>
#include <utility>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/layouts/layout_load.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"

namespace Dbb {

namespace {

// One visible column, gathered before any widget is made. An order of 0 means the column has no
// display order and goes behind those with a positive one.
struct DefaultEntry {
  int64_t order = 0;
  std::u16string column, label, field_id;
};

std::vector<DefaultEntry> VisibleColumns(DbbLayoutDesigner* d, DbbTableSource* ts) {
  std::vector<DefaultEntry> entries;
  const int64_t count = DbbTableSource_ColumnCount(ts);
  for (int64_t i = 0; i < count; ++i) {
    DbbColumn column;
    // A column that is hidden or cannot be read leaves no gap: widgets are placed by their index
    // in entries, not by the column's index in the table.
    if (!DbbTableSource_GetColumn(ts, i, &column) || column.Hidden) continue;
    DefaultEntry e;
    e.order = column.FieldOrder;
    e.column = column.Name;
    e.label = column.Label.empty() ? column.Name : column.Label;
    e.field_id = column.FieldId.empty() ? EnsureFieldId(d->db, d->table_name, column.Name) : column.FieldId;
    entries.push_back(std::move(e));
  }
  // The exchange order the stored layouts were made with: ordered columns first, ascending;
  // the others in the order the swaps leave them.
  for (size_t i = 0; i + 1 < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (entries[j].order > 0 && (entries[i].order == 0 || entries[j].order < entries[i].order))
        std::swap(entries[i], entries[j]);
  // Columns A, B, C with orders 0, 0, 1 come out as C, B, A, because the swap that brings C
  // forward puts A behind B. A stable sort would give C, A, B and so a different layout.
  return entries;
}

}  // namespace

void BuildDefaultDesignerLayout(DbbLayoutDesigner* d) {
  // Without a database or a table name the model keeps its present widgets; nothing has been
  // cleared yet.
  if (!d || !d->db || d->table_name.empty()) return;
  d->widgets.clear();
  d->selection_count = 0;
  d->primary_id.clear();
  d->raw_root_json.clear();
  d->raw_header_json.clear();
  d->raw_body_json.clear();
  d->raw_footer_json.clear();
  // Its columns only: the table is not counted.
  DbbTableSource* ts = DbbTableSource_NewRelated(d->db, d->table_name);
  // The model is already empty here, so a table that cannot be opened leaves a designer without
  // widgets.
  if (!ts) return;
  const std::vector<DefaultEntry> entries = VisibleColumns(d, ts);
  // The entries own their strings, so the source can go before the widgets are built.
  DbbTableSource_Free(ts);
  const bool list = DesignerIsList(*d);
  if (list) {
    // The body row of 32 holds a field 24 high at y 4, with 4 left below it.
    d->header_height = 40;
    d->body_height = 32;
    d->footer_height = 40;
    d->has_header = 1;
    d->has_footer = 0;
  }
  for (size_t k = 0; k < entries.size(); ++k) {
    const int64_t n = int64_t(k);
    DbbDesignerWidget w;
    // Numbering starts at 1 for every table, which is why SetDesignerTable must drop the undo and
    // redo steps.
    w.id = u"w_" + Utf8ToUtf16(std::to_string(n + 1));
    w.type = u"field";
    w.field_id = entries[k].field_id;
    w.column = entries[k].column;
    w.caption = entries[k].label;
    w.anchor_left = 1;
    w.anchor_top = 1;
    if (list) {
      w.band = u"body";
      // Fields stand side by side, 160 apart and 150 wide: the first at x 10, the second at 170,
      // with a gap of 10. The label shares the field's position.
      w.x = w.label_x = 160 * n + 10;
      w.y = w.label_y = 4;
      w.width = 150;
      w.height = 24;
    } else {
      w.band = u"form";
      w.x = 180;
      // Rows are 32 apart. The third field (n = 2) gets y 64 and its label y 67, 3 lower than the
      // field.
      w.y = 32 * n;
      w.width = 265;
      w.height = 24;
      w.label_x = 16;
      w.label_y = 32 * n + 3;
      w.label_width = 140;
      w.label_height = 20;
    }
    d->widgets.push_back(std::move(w));
  }
}

int64_t SetDesignerTable(DbbLayoutDesigner* d, const std::u16string& table) {
  if (!d) return 0;
  SettleLayoutStore(d);
  // The save must come before the names below change, since it finds the table and layout to write
  // in the model itself.
  if (d->dirty) SaveLayout(d);
  d->table_name = table;
  d->layout_name = table + (DesignerIsList(*d) ? u" List" : u" Form");
  ClearDesignerSelection(d);
  // A drag or resize begun on the old widgets must not go on over the new ones, and the new model
  // starts without unsaved changes.
  d->moving = d->resizing = d->marquee = d->dirty = 0;
  d->widgets.clear();
  // Ids such as "w_1" recur between tables: a step of the old table would move widgets of the new.
  d->undo_steps.clear();
  d->redo_steps.clear();
  d->raw_root_json.clear();
  d->raw_header_json.clear();
  d->raw_body_json.clear();
  d->raw_footer_json.clear();
  // An empty name or a missing database skips the loading, so the designer stays empty but is
  // still redrawn.
  if (!table.empty() && d->db) {
    if (DbbLayoutExists(d->db, table, d->kind))
      LoadLayoutJson(d);
    else
      BuildDefaultDesignerLayout(d);
  }
  RedrawDesigner(d);
  return 0;
}

}  // namespace Dbb
