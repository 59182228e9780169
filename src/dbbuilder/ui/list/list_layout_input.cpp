// The list layout's mouse, wheel and keys: the hit test, record selection, the actions of
// clicked widgets and of the body band, and scrolling; see list_layout_view.h.
#include <algorithm>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/list/list_layout_geometry.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"

namespace Dbb {

namespace {

// The first widget (layout order) whose rectangle, edges included, holds the band point.
const DbbListWidget* WidgetAt(const std::vector<DbbListWidget>& widgets, int64_t ux, int64_t uy) {
  for (const DbbListWidget& w : widgets)
    if (w.X <= ux && ux <= w.X + w.Width && w.Y <= uy && uy <= w.Y + w.Height) return &w;
  return nullptr;
}

const DbbListWidget* WidgetById(const std::vector<DbbListWidget>& widgets, const std::u16string& id) {
  for (const DbbListWidget& w : widgets)
    if (w.Id == id) return &w;
  return nullptr;
}

void Run(DbbListLayoutView* view, const std::u16string& script, int64_t row) {
  if (script.empty() || !G_DbbScriptSlots.layoutScriptRunner) return;
  if (!DbbScriptsAllowed(DbbTableSource_Database(view->Source))) {
    if (!view->ScriptsRefusedShown && G_DbbMessageBox) G_DbbMessageBox(u"DB Builder", kDbbScriptsDisabled, DbbIcon_Information);
    view->ScriptsRefusedShown = 1;
    return;
  }
  // The runner may run a script that repaints or reparses this view: it gets its own copy.
  const std::u16string copy = script;
  G_DbbScriptSlots.layoutScriptRunner(view, copy, row);
}

void LeftDown(DbbListLayoutView* view, int x, int y) {
  int64_t row = -1;
  std::u16string id, band;
  const int zone = DBB_ListHitTest(view, x, y, &row, &id, nullptr, nullptr, &band);
  if (zone == 0 || zone == 2) {
    if (id.empty()) return;
    const DbbListWidget* w = WidgetById(zone == 0 ? view->HeaderWidgets : view->FooterWidgets, id);
    if (w) Run(view, w->ActionScript, view->SelectedRow);
    return;
  }
  // Below the last record there is nothing to select and no record to act on.
  if (zone != 1 || row < 0 || row >= DbbTableSource_ShownRowCount(view->Source)) return;
  view->SelectedRow = row;
  const DbbListWidget* w = id.empty() ? nullptr : WidgetById(view->BodyWidgets, id);
  const std::u16string& script = w && !w->ActionScript.empty() ? w->ActionScript : view->BodyAction;
  if (!script.empty() && G_DbbScriptSlots.layoutScriptRunner) {
    DBB_DrawLayout(view);  // the record shows selected while its action runs (a dialog may open)
    Run(view, script, row);
    if (!DBB_ListViewAlive(view)) return;
  }
  DBB_DrawLayout(view);
}

void KeyDown(DbbListLayoutView* view, int key) {
  const int64_t rows = view->Source ? DbbTableSource_ShownRowCount(view->Source) : 0;
  const int64_t vis = DBB_ListVisibleRowCount(view);
  int64_t& selected = view->SelectedRow;
  switch (key) {
    case Ui::VK_Up:
      if (selected <= 0) return;
      --selected;
      break;
    case Ui::VK_Down:
      if (selected + 1 >= rows) return;
      ++selected;
      break;
    case Ui::VK_Prior: selected = std::max<int64_t>(selected - vis, 0); break;
    case Ui::VK_Next:
      selected += vis;
      if (selected >= rows) selected = rows - 1;
      selected = std::max<int64_t>(selected, 0);
      break;
    case Ui::VK_Home: selected = 0; break;
    case Ui::VK_End: selected = std::max<int64_t>(rows - 1, 0); break;
    default: return;
  }
  DBB_ListScrollToRow(view, selected);
  DBB_DrawLayout(view);
}

}  // namespace

int DBB_ListHitTest(DbbListLayoutView* view, int x, int y, int64_t* row, std::u16string* widgetId, int* outX,
                    int* outY, std::u16string* band) {
  if (!view || !Ui::IsGadget(int(view->Canvas))) return -1;
  const ListGeometry g = ListGeometryOf(view, Ui::GadgetHeight(int(view->Canvas)));
  if (row) *row = -1;
  if (widgetId) widgetId->clear();
  if (band) band->clear();
  if (outX) *outX = x;
  if (outY) *outY = y;
  auto hit = [&](const std::vector<DbbListWidget>& widgets, int64_t uy, const char16_t* name) {
    if (band) *band = name;
    if (const DbbListWidget* w = WidgetAt(widgets, x, uy); w && widgetId) *widgetId = w->Id;
  };
  if (view->HasHeader && y < g.hh) {
    hit(view->HeaderWidgets, y, u"header");
    return 0;
  }
  if (view->HasFooter && y >= g.ft) {
    hit(view->FooterWidgets, y - g.ft, u"footer");
    return 2;
  }
  if (y < g.hh) return -1;
  if (band) *band = u"body";
  const int64_t r = view->TopRow + (y - g.hh) / g.bh;
  if (row) *row = r;
  if (r >= 0 && r < DbbTableSource_ShownRowCount(view->Source)) {
    const int by = (y - g.hh) % g.bh;
    if (outY) *outY = by;
    hit(view->BodyWidgets, by, u"body");
  }
  return 1;
}

int HandleListLayoutEvent(DbbListLayoutView* view, int eventType, int x, int y) {
  if (!view || !Ui::IsGadget(int(view->Canvas))) return 0;
  const Ui::UiEvent& e = Ui::CurrentEvent();
  if (x < 0) x = e.mouseX;
  if (y < 0) y = e.mouseY;
  switch (eventType) {
    case Ui::TypeMouseWheel: {
      const int d = e.wheelNotches;
      if (d == 0) break;
      const int64_t rows = DbbTableSource_ShownRowCount(view->Source);
      const int64_t limit = std::max<int64_t>(rows - DBB_ListVisibleRowCount(view), 0);
      view->TopRow = std::clamp<int64_t>(view->TopRow - 3 * int64_t(d), 0, limit);
      DBB_DrawLayout(view);
      break;
    }
    case Ui::TypeLeftButtonDown: LeftDown(view, x, y); break;
    case Ui::TypeKeyDown: KeyDown(view, e.keyCode); break;
    default: break;
  }
  return 0;
}

int DBB_ListScrollToRow(DbbListLayoutView* view, int64_t row) {
  if (!view || !view->Source) return 1;
  const int64_t rows = DbbTableSource_ShownRowCount(view->Source);
  if (rows <= 0) return 0;  // no record to show
  row = std::clamp<int64_t>(row, 0, rows - 1);
  const int64_t vis = DBB_ListVisibleRowCount(view);
  if (row < view->TopRow) view->TopRow = row;
  if (row >= view->TopRow + vis) view->TopRow = row - vis + 1;
  view->TopRow = std::max<int64_t>(view->TopRow, 0);
  return 0;
}

void DBB_ListSelectRow(DbbListLayoutView* view, int64_t row) {
  const int64_t rows = view ? DbbTableSource_ShownRowCount(view->Source) : 0;
  if (rows <= 0) return;
  view->SelectedRow = std::clamp<int64_t>(row, 0, rows - 1);
  DBB_ListScrollToRow(view, view->SelectedRow);
}

}  // namespace Dbb
