// The window's list-layout view; see dbb_list_view.h.
#include "dbbuilder/ui/window/dbb_list_view.h"

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

bool DbbListShown(const DbbSession* session) {
  return session && session->view_mode == 1 && session->list_view && session->list_view->Loaded;
}

void LoadDbbListLayout(DbbSession* session) {
  DbbListLayoutView* view = session ? session->list_view : nullptr;
  if (!view) return;
  DBB_ListSetSource(view, session->source);
  const std::u16string table = DbbTableSource_TableName(session->source);
  sqlite3* db = G_DbbDatabase;
  if (db && !table.empty() && GetLatestLayoutKind(db, table) == u"list" && DbbLayoutExists(db, table, u"list")) {
    const std::u16string json = GetLayoutJson(db, table, u"list");
    if (!json.empty() && DBB_ParseLayout(view, session->source, db, json)) return;
  }
  // No list layout for this table (or one that cannot be read): the form view shows the form.
  DBB_ListClearLayout(view);
}

void ShowDbbList(DbbSession* session) {
  DbbListLayoutView* view = session->list_view;
  if (Ui::IsGadget(int(session->form_container))) Ui::HideGadget(int(session->form_container), true);
  if (Ui::IsGadget(int(session->canvas))) Ui::HideGadget(int(session->canvas), false);
  if (session->grid) view->SelectedRow = session->grid->CurRow;
  DBB_ListScrollToRow(view, view->SelectedRow);
  view->Shown = 1;
  // During a count the list shows what is known without it; the count's event paints it again.
  DBB_DrawLayout(view);
}

void RepaintDbbCanvas(DbbSession* session) {
  if (!session) return;
  if (DbbListShown(session))
    DBB_DrawLayout(session->list_view);
  else if (session->grid)
    RefreshGrid(session->grid);
}

}  // namespace Dbb
