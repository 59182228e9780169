// The window's side of the layout designer; see dbb_designer_view.h.
#include "dbbuilder/ui/window/dbb_designer_view.h"

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/designer/designer_arrange.h"
#include "dbbuilder/forms/designer/designer_history.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/designer/designer_table.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"
#include "dbbuilder/forms/session/dbb_session.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/designer/designer_window.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

void OpenDbbDesigner(DbbSession* s) {
  if (!s || s->designer) return;
  const int64_t window = s->window;
  s->designer = OpenLayoutDesigner(s->designer_container, window, nullptr, u"", u"form", [window] {
    if (DbbSession* session = G_DbbSessionMap.Find(window)) {
      UpdateDbbEditMenu(session);
      UpdateDbbCounter(session);
    }
  });
  // Every road out of the designer stores a dirty layout, so a save still waiting then is moot.
  if (s->designer)
    s->designer->calls.schedule_save = [window](DbbLayoutDesigner*) {
      Ui::AddWindowTimer(int(window), kDbbDesignerSaveTimer, 1);
    };
}

void SaveScheduledDbbDesignerLayout(DbbSession* s) {
  if (s && s->window >= 0) Ui::RemoveWindowTimer(int(s->window), kDbbDesignerSaveTimer);
  DbbLayoutDesigner* d = s ? s->designer : nullptr;
  if (!d) return;
  // The store runs on a worker; the timer comes back until it has ended, then its outcome (a
  // failure leaves the model dirty and its reason in the counter) is taken in.
  if (LayoutStorePending(d)) {
    if (!LayoutStoreEnded(d)) {
      Ui::AddWindowTimer(int(s->window), kDbbDesignerSaveTimer, kDbbDesignerStorePollMs);
      return;
    }
    SettleLayoutStore(d);
    UpdateDbbCounter(s);
    return;
  }
  if (!d->dirty || !d->db) return;
  if (StartLayoutStore(d))
    Ui::AddWindowTimer(int(s->window), kDbbDesignerSaveTimer, kDbbDesignerStorePollMs);
  else
    SaveLayout(d);  // refused or no worker: as before, on this thread
  UpdateDbbCounter(s);
}

void SyncDbbDesigner(DbbSession* s) {
  DbbLayoutDesigner* d = s ? s->designer : nullptr;
  if (!d) return;
  const std::u16string table = s->source ? DbbTableSource_TableName(s->source) : u"";
  if (d->db != G_DbbDatabase) {
    SettleLayoutStore(d);
    d->db = G_DbbDatabase;
    ApplyDesignerSettings(d);
    d->table_name.clear();
    d->dirty = 0;  // a model of another database is not stored in this one
  }
  // The designer edits the layout the form view shows: the table's list layout when the list
  // stands in for the form, else its form layout.
  const std::u16string kind = s->list_view && s->list_view->Loaded && !table.empty() ? u"list" : u"form";
  if (d->kind != kind) {
    if (d->table_name != table) SetDesignerTable(d, u"");  // another table's model is stored as it was made
    SetDesignerKind(d, kind);
  }
  if (d->table_name != table || (d->widgets.empty() && !table.empty())) SetDesignerTable(d, table);
  if (Ui::IsGadget(int(s->designer_container)))
    ResizeDesigner(d, Ui::GadgetWidth(int(s->designer_container)), Ui::GadgetHeight(int(s->designer_container)));
  const int64_t canvas = DesignerIsList(*d) ? d->body_canvas : d->canvas;
  if (Ui::IsGadget(int(canvas))) Ui::SetActiveGadget(int(canvas));
}

void LeaveDbbDesigner(DbbSession* s) {
  DbbLayoutDesigner* d = s ? s->designer : nullptr;
  SettleLayoutStore(d);  // what comes next reads the stored layout
  if (!d || !d->dirty || !d->db) return;
  if (!SaveLayout(d) && !d->error_text.empty())
    ShowDbbMessage(s->window, u"Layout Designer", d->error_text, DbbIcon_Error);
}

void DetachDbbDesigner(DbbSession* s) {
  DbbLayoutDesigner* d = s ? s->designer : nullptr;
  if (!d) return;
  SetDesignerTable(d, u"");  // a dirty model is stored first
  d->db = nullptr;
}

void FreeDbbDesigner(DbbSession* s) {
  if (!s || !s->designer) return;
  SettleLayoutStore(s->designer);
  if (s->designer->dirty && s->designer->db) SaveLayout(s->designer);
  FreeLayoutDesigner(s->designer);
  s->designer = nullptr;
}

bool DbbDesignerCommandEnabled(const DbbSession* s, int command) {
  const DbbLayoutDesigner* d = s && s->view_mode == 2 ? s->designer : nullptr;
  if (!d) return false;
  switch (command) {
    case 1020: return CanDesignerUndo(d) != 0;
    case 1021: return CanDesignerRedo(d) != 0;
    case 1026: return d->selection_count >= 2;
    default: return command >= 1022 && command <= 1027 && d->selection_count >= 1;
  }
}

bool RunDbbDesignerCommand(DbbSession* s, int command) {
  DbbLayoutDesigner* d = s && s->view_mode == 2 ? s->designer : nullptr;
  if (!d || command < 1020 || command > 1027) return false;
  switch (command) {
    case 1020: DesignerUndo(d); break;
    case 1021: DesignerRedo(d); break;
    case 1022: BringToFront(d); break;
    case 1023: SendToBack(d); break;
    case 1024: BringForward(d); break;
    case 1025: SendBackward(d); break;
    case 1026: GroupSelection(d); break;
    default: UngroupSelection(d); break;
  }
  UpdateDbbEditMenu(s);
  UpdateDbbCounter(s);
  return true;
}

}  // namespace Dbb
