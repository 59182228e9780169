// The list-layout view's record and lifecycle; see list_layout_view.h.
#include "dbbuilder/ui/list/list_layout_view.h"

#include <new>
#include <unordered_set>

#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr DbbListColors kColors{Ui::Rgb(40, 42, 48), Ui::Rgb(30, 30, 30),   Ui::Rgb(34, 34, 34),
                                Ui::Rgb(45, 60, 85), Ui::Rgb(55, 60, 72),   Ui::Rgb(225, 225, 225)};

std::unordered_set<const DbbListLayoutView*>& LiveViews() {
  static std::unordered_set<const DbbListLayoutView*> views;
  return views;
}

}  // namespace

DbbListLayoutView* CreateListLayoutView(int64_t canvas, int64_t window, DbbTableSource* source) {
  DbbListLayoutView* view = new (std::nothrow) DbbListLayoutView;
  if (!view) return nullptr;
  view->Canvas = canvas;
  view->Window = window;
  view->Source = source;
  view->Colors = kColors;
  view->Font = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
  LiveViews().insert(view);
  if (G_DbbGlobalsSlots.addGlobalsListener) G_DbbGlobalsSlots.addGlobalsListener(DBB_ListGlobalsChanged, view);
  return view;
}

void FreeListLayoutView(DbbListLayoutView* view) {
  if (!view) return;
  LiveViews().erase(view);
  if (G_DbbGlobalsSlots.removeGlobalsListener) G_DbbGlobalsSlots.removeGlobalsListener(DBB_ListGlobalsChanged, view);
  DBB_ListClearLayout(view);
  if (view->Font >= 0 && Ui::IsFont(int(view->Font))) Ui::FreeFont(int(view->Font));
  delete view;
}

bool DBB_ListViewAlive(const DbbListLayoutView* view) { return view && LiveViews().count(view) > 0; }

void DBB_ListSetSource(DbbListLayoutView* view, DbbTableSource* source) {
  if (!view) return;
  view->Source = source;
  view->TopRow = 0;
  view->SelectedRow = 0;
}

void DBB_ListClearLayout(DbbListLayoutView* view) {
  if (!view) return;
  // A widget's compiled Hide-When and rule conditions go with it.
  view->HeaderWidgets.clear();
  view->BodyWidgets.clear();
  view->FooterWidgets.clear();
  view->BodyAction.clear();
  view->Loaded = 0;
  view->Shown = 0;
}

void DBB_Layout_SetScriptRunner(
    std::function<void(DbbListLayoutView* view, const std::u16string& script, int64_t row)> runner) {
  G_DbbScriptSlots.layoutScriptRunner = std::move(runner);
}

void DBB_ListGlobalsChanged(const std::u16string&, void* data) {
  DbbListLayoutView* view = static_cast<DbbListLayoutView*>(data);
  if (view && view->Shown && Ui::IsGadget(int(view->Canvas))) DBB_DrawLayout(view);
}

}  // namespace Dbb
