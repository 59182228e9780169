// Portals and the related panel filtered to the current record; see portal_filter.h.
#include "dbbuilder/ui/form/related/portal_filter.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// Matches no real key: an unsaved or missing parent shows no related rows.
constexpr char16_t kNoParent[] = u"__no_parent_id__";

// Checked before each indexing of portals by a number handed in, since an index kept by a gadget
// or a caller may no longer fit the list. It covers a null form too.
bool ValidPortal(DbbForm* form, int64_t index) { return form && index >= 0 && index < int64_t(form->portals.size()); }

}  // namespace

std::u16string DbbFormParentValue(DbbForm* form, int64_t column) {
  if (!form || !form->source || column < 0) return u"";
  if (form->current_row < 0 || form->current_row >= DbbTableSource_RowCount(form->source)) return u"";
  return DbbTableSource_CellValue(form->source, form->current_row, column);
}

int64_t DbbPortalParentColumn(DbbForm* form, const DbbFormPortal& portal) {
  if (!form || !form->source) return -1;
  DbbColumn c;
  // An empty parent_key_column stops the loop before its first turn, so it ends at the primary key
  // just like a name that matches no column.
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(form->source); !portal.parent_key_column.empty() && i < n; ++i)
    if (DbbTableSource_GetColumn(form->source, i, &c) && AsciiEqualIgnoreCase(c.Name, portal.parent_key_column))
      return i;
  return form->primary_key_index;
}

int64_t DbbFilterRelatedRows(DbbTableSource* source, DbbGridContext* grid, const std::u16string& foreignKeyColumn,
                             const std::u16string& parentValue) {
  if (!source) return 0;
  // The column name has to be quoted into the text because SQL cannot bind identifiers; the parent
  // value is bound, so quotes inside a key do no harm.
  DbbTableSource_Find(source, QuoteSqlIdent(foreignKeyColumn) + u" = ?",
                      {SqlParam{3, parentValue.empty() ? std::u16string(kNoParent) : parentValue, 0, 0}});
  const int64_t n = DbbTableSource_RowCount(source);
  if (grid) {
    // Cursor and anchor move together, so no selection from the previous parent's rows survives;
    // -1 stands for no row.
    const int64_t at = n == 0 ? -1 : 0;
    grid->CurRow = grid->CurCol = grid->AnchorRow = grid->AnchorCol = at;
    grid->TopRow = 0;
    RefreshGrid(grid);
  }
  return n;
}

int DBB_Form_RefreshPortals(DbbForm* form) {
  // Only a missing form or source answers 1. A panel or portal that is not ready is skipped and
  // the answer is still 0.
  if (!form || !form->source) return 1;
  if (form->related_source && form->related_grid && form->related_link_index >= 0 &&
      form->related_link_index < int64_t(form->related_links.size())) {
    // The panel compares with the primary key, whereas each portal below may refer to a parent
    // column of its own.
    const DbbRelatedLink& link = form->related_links[size_t(form->related_link_index)];
    const int64_t n = DbbFilterRelatedRows(form->related_source, form->related_grid, link.column,
                                           DbbFormParentValue(form, form->primary_key_index));
    if (Ui::IsGadget(form->related_count_label))
      Ui::SetGadgetText(form->related_count_label, FormatIntU16(n) + u" records");
  }
  for (DbbFormPortal& p : form->portals) {
    // A portal without a source, grid or foreign key has nothing to filter; skipping it lets the
    // remaining portals still follow the record.
    if (!p.source || !p.grid || p.foreign_key_column.empty()) continue;
    DbbFilterRelatedRows(p.source, p.grid, p.foreign_key_column,
                         DbbFormParentValue(form, DbbPortalParentColumn(form, p)));
  }
  return 0;
}

int64_t DBB_Form_PortalIndexByGadget(DbbForm* form, int gadget) {
  if (!form || gadget < 0) return -1;
  // Either the container or the list gadget identifies the portal, so events from both lead to the
  // same index.
  for (size_t i = 0; i < form->portals.size(); ++i)
    if (form->portals[i].container == gadget || form->portals[i].list_gadget == gadget) return int64_t(i);
  return -1;
}

DbbFormPortal* DBB_Form_ActivePortalRecord(DbbForm* form) {
  const int64_t index = DBB_Form_ActivePortal(form);
  return ValidPortal(form, index) ? &form->portals[size_t(index)] : nullptr;
}

int DBB_Form_SelectPortal(DbbForm* form, int64_t index) {
  if (!ValidPortal(form, index)) return 1;
  DbbFormPortal& p = form->portals[size_t(index)];
  // The state is set before the keyboard focus moves, so whatever reacts to the focus change
  // already finds this portal active.
  form->active_portal = index;
  form->focus_in_related = 1;
  if (Ui::IsGadget(p.list_gadget)) Ui::SetActiveGadget(p.list_gadget);
  if (p.grid) RefreshGrid(p.grid);
  return 0;
}

int DBB_Form_ForwardPortalEvent(DbbForm* form, int64_t index, int eventType, int x, int y) {
  // A portal that has no grid answers 1 as well, like a bad index.
  if (!ValidPortal(form, index) || !form->portals[size_t(index)].grid) return 1;
  DbbFormPortal& p = form->portals[size_t(index)];
  HandleGridEvent(p.grid, p.list_gadget, eventType, x, y);
  return 0;
}

bool DBB_PortalGridEvent(int gadget, int eventType) {
  // The form pointer travels as an integer property of the canvas, because the filter is handed
  // only the gadget and the event type.
  auto* form = reinterpret_cast<DbbForm*>(Ui::GetGadgetProperty(gadget, "DBB_Form"));
  const int64_t index = Ui::GetGadgetProperty(gadget, "DBB_PortalIndex");
  // A valid index alone is not enough: after a rebuild it may belong to another portal, so the
  // list gadget must match too before the event is passed on.
  if (form && ValidPortal(form, index) && form->portals[size_t(index)].list_gadget == gadget)
    DBB_Form_ForwardPortalEvent(form, index, eventType, -1, -1);
  return false;
}

}  // namespace Dbb
