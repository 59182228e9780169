// The Relationship Graph Editor window; see graph_window.h.
#include "dbbuilder/ui/graph/graph_window.h"

#include <atomic>
#include <future>
#include <memory>

#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/sql/db_workers.h"
#include "dbbuilder/forms/graph/graph_events.h"
#include "dbbuilder/forms/graph/graph_foreign_keys.h"
#include "dbbuilder/forms/graph/graph_history.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "dbbuilder/ui/graph/graph_draw.h"
#include "dbbuilder/ui/graph/graph_fk_dialog.h"
#include "dbbuilder/ui/schema/dbb_schema_batch_run.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kToolbarHeight = 38, kStatusHeight = 24;

DbbRelationshipGraph* g_running = nullptr;

// The tables' load of an opening graph on a worker of the shared connection, side by side with
// the making of the window on this thread, which runs no statement and reads none of what the
// load fills until Finish. When no worker can take the connection (a schema change holds it) the
// load runs in Finish, here.
class GraphLoadAside {
 public:
  explicit GraphLoadAside(DbbRelationshipGraph* g) : g_(g) {
    auto done = done_;
    auto taken = taken_;
    auto life = DbConnectionLifeOf(g->db);
    started_ = StartRegisteredWorker([g, done, taken, life](WorkerHandle&) {
      int loaded = -1;  // not run: the window's thread loads
      int untaken = 0;
      // A worker that starts only once the window is made (a busy machine) leaves the load to it.
      if (taken->compare_exchange_strong(untaken, 1)) {
        DbWorkerScope scope(life, {});
        if (scope.ok()) loaded = LoadGraphTables(g);
      }
      done->set_value(loaded);
    });
  }
  ~GraphLoadAside() { Finish(); }
  GraphLoadAside(const GraphLoadAside&) = delete;
  GraphLoadAside& operator=(const GraphLoadAside&) = delete;

  int Finish() {
    if (finished_) return result_;
    finished_ = true;
    int untaken = 0;
    const bool mine = !started_ || taken_->compare_exchange_strong(untaken, 2);
    result_ = mine ? -1 : done_->get_future().get();
    if (result_ < 0) result_ = LoadGraphTables(g_);
    if (mine && started_) done_->get_future().wait();  // the worker ends without touching the graph
    return result_;
  }

 private:
  DbbRelationshipGraph* g_;
  std::shared_ptr<std::promise<int>> done_ = std::make_shared<std::promise<int>>();
  std::shared_ptr<std::atomic<int>> taken_ = std::make_shared<std::atomic<int>>(0);  // 1 the worker, 2 the window
  bool started_ = false, finished_ = false;
  int result_ = 0;
};

void Place(int64_t gadget, int x, int y, int width, int height) {
  if (Ui::IsGadget(int(gadget))) Ui::ResizeGadget(int(gadget), x, y, width, height);
}

void CreateGadgets(DbbRelationshipGraph* g) {
  const int w = int(g->window);
  g->toolbar = Ui::ContainerGadget(Ui::Any, Ui::Place{w, -1, 0, 0, Ui::WindowWidth(w), kToolbarHeight});
  if (g->toolbar >= 0) {
    // The buttons take the bar's colours: light captions on its dark faces (dimmed when disabled).
    Ui::SetGadgetColor(int(g->toolbar), Ui::Color_Back, DbbRgb(38, 38, 38));
    Ui::SetGadgetColor(int(g->toolbar), Ui::Color_Front, kDbbDialogText);
  }
  const int bar = int(g->toolbar);
  const auto button = [w, bar](int x, int width, const std::u16string& text) {
    return Ui::ButtonGadget(Ui::Any, Ui::Place{w, bar, x, 6, width, 26}, text);
  };
  // The first caption needs 140 pixels in the fallback font; the rest keep their spacing after it.
  g->add_button = button(8, 140, u"+ Add Relationship...");
  g->delete_button = button(154, 130, u"Delete Relationship");
  g->reset_button = button(290, 100, u"Reset Layout");
  g->undo_button = button(396, 70, u"Undo");
  g->redo_button = button(470, 70, u"Redo");
  if (Ui::IsGadget(int(g->delete_button))) Ui::DisableGadget(int(g->delete_button), true);
  g->status_text = DbbDialogLabel(w, 8, Ui::WindowHeight(w) - 20, Ui::WindowWidth(w) - 16, 18, u"");
  g->canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{w, -1, 0, kToolbarHeight, Ui::WindowWidth(w), 100},
                               Ui::Canvas_Keyboard);
}

void InstallCalls(DbbRelationshipGraph* g, GraphSchemaChanged onSchemaChanged) {
  g->calls.redraw = [](DbbRelationshipGraph* graph) { DrawGraph(graph); };
  g->calls.set_status = [](DbbRelationshipGraph* graph, const std::u16string& text) {
    if (Ui::IsGadget(int(graph->status_text))) Ui::SetGadgetText(int(graph->status_text), text);
  };
  g->calls.set_delete_enabled = [](DbbRelationshipGraph* graph, bool enabled) {
    if (Ui::IsGadget(int(graph->delete_button))) Ui::DisableGadget(int(graph->delete_button), !enabled);
  };
  g->calls.set_cursor = [](DbbRelationshipGraph* graph, GraphCursor cursor) {
    if (Ui::IsGadget(int(graph->canvas)))
      Ui::SetGadgetCursor(int(graph->canvas), cursor == GraphCursor::kHand ? Ui::Cursor_OpenHand : Ui::Cursor_Arrow);
  };
  // The rebuild behind an add or a drop runs on a worker, as Edit Schema's does: the graph keeps
  // painting, the progress shows over the dialog that asked for it, and Cancel rolls it back.
  g->calls.run_schema_batch = [](DbbRelationshipGraph* graph, const std::vector<DbbAlterOp>& ops,
                                 std::vector<std::u16string>* touched) {
    const int over = Ui::CurrentModalWindow();
    const bool adding = !ops.empty() && ops.front().op == u"add_foreign_key";
    DbbSchemaBatchOutcome o = RunDbbSchemaBatch(over >= 0 ? over : graph->window, graph->db, graph->db_path, ops,
                                                kConvertAbort, adding ? u"Adding foreign key" : u"Dropping foreign key");
    if (!o.applied) {
      DBB_Alter_SetLastError(o.error);
      return 0;
    }
    if (touched) *touched = std::move(o.touched);
    return 1;
  };
  if (onSchemaChanged)
    g->calls.schema_changed = [onSchemaChanged](DbbRelationshipGraph*, const std::vector<std::u16string>& touched) {
      onSchemaChanged(touched);
    };
}

int CanvasEventType(int type) {
  switch (type) {
    case Ui::TypeLeftButtonDown: return kGraphLeftDown;
    case Ui::TypeLeftButtonUp: return kGraphLeftUp;
    case Ui::TypeRightButtonDown: return kGraphRightDown;
    case Ui::TypeRightButtonUp: return kGraphRightUp;
    case Ui::TypeMiddleButtonDown: return kGraphMiddleDown;
    case Ui::TypeMiddleButtonUp: return kGraphMiddleUp;
    case Ui::TypeMouseMove: return kGraphMouseMove;
    case Ui::TypeMouseWheel: return kGraphWheel;
    default: return -1;
  }
}

void CanvasEvent(DbbRelationshipGraph* g, const Ui::UiEvent& e) {
  GraphCanvasEvent event;
  event.type = CanvasEventType(e.type);
  if (event.type < 0) return;
  event.x = e.mouseX;
  event.y = e.mouseY;
  event.wheel_notches = e.wheelNotches;
  event.shift = (e.modifiers & Ui::ModShift) != 0;
  event.space = event.type == kGraphLeftDown && Ui::IsKeyDown(Ui::VK_Space);
  HandleGraphCanvasEvent(g, event);
}

void DeleteSelected(DbbRelationshipGraph* g) {
  if (g->selected_rel_id.empty()) return;
  const int answer = DbbDialogMessage(int(g->window), u"Confirm Delete",
                                      u"Are you sure you want to drop this foreign key relationship?",
                                      Ui::Msg_YesNo | Ui::Msg_IconQuestion);
  if (answer != Ui::Answer_Yes) return;
  if (!DropRelationship(g, g->selected_rel_id)) {
    if (DBB_Alter_GetLastError() == kSchemaChangeCanceled) return;  // the user's own choice: no error box
    DbbDialogMessage(int(g->window), u"Error", u"Failed to drop relationship:\n" + DBB_Alter_GetLastError(),
                     Ui::Msg_Ok | Ui::Msg_IconError);
    return;
  }
  g->selected_rel_id.clear();
  UpdateGraphStatus(g);
  DrawGraph(g);
}

}  // namespace

void LayoutGraphWindow(DbbRelationshipGraph* g) {
  if (!g || !Ui::IsWindow(int(g->window))) return;
  const int width = Ui::WindowWidth(int(g->window)), height = Ui::WindowHeight(int(g->window));
  g->laid_out_width = width;
  g->laid_out_height = height;
  Place(g->toolbar, 0, 0, width, kToolbarHeight);
  Place(g->status_text, 8, height - 20, width - 16, 18);
  Place(g->canvas, 0, kToolbarHeight, width, height > kToolbarHeight + kStatusHeight + 1
                                                  ? height - kToolbarHeight - kStatusHeight
                                                  : 1);
}

int HandleGraphWindowEvent(DbbRelationshipGraph* g, const Ui::UiEvent& e) {
  if (!g) return Ui::Modal_End;
  if (e.kind == Ui::Ev_CloseWindow) return Ui::Modal_End;
  if (e.kind == Ui::Ev_SizeWindow) {
    // Showing the window reports the size it was laid out and drawn for: nothing to do again.
    const bool same = Ui::WindowWidth(int(g->window)) == g->laid_out_width &&
                      Ui::WindowHeight(int(g->window)) == g->laid_out_height;
    if (!same) {
      LayoutGraphWindow(g);
      DrawGraph(g);
    }
    return Ui::Modal_Continue;
  }
  if (e.kind != Ui::Ev_Gadget) return Ui::Modal_Continue;
  if (e.gadget == g->canvas) {
    CanvasEvent(g, e);
    return Ui::Modal_Continue;
  }
  if (e.type != Ui::TypeLeftClick) return Ui::Modal_Continue;
  if (e.gadget == g->add_button) {
    if (AddForeignKeyDialog(g->window, g)) {
      DrawGraph(g);
      UpdateGraphStatus(g);
    }
  } else if (e.gadget == g->delete_button) {
    DeleteSelected(g);
  } else if (e.gadget == g->reset_button) {
    ResetGraphLayout(g);
    DrawGraph(g);
  } else if (e.gadget == g->undo_button) {
    GraphUndo(g);
  } else if (e.gadget == g->redo_button) {
    GraphRedo(g);
  }
  return Ui::Modal_Continue;
}

DbbRelationshipGraph* RunningRelationshipGraph() { return g_running; }

int OpenRelationshipGraph(int64_t owner, sqlite3* db, const std::u16string& dbPath,
                          GraphSchemaChanged onSchemaChanged) {
  if (!db) return 0;
  DbbRelationshipGraph* g = NewGraphState(db, dbPath);
  if (!g) return 0;
  GraphLoadAside load(g);
  const int64_t window = OpenDbbDialogWindow(owner, 900, 650, u"Relationship Graph Editor", DbbRgb(38, 38, 38),
                                             Ui::Window_SizeGadget | Ui::Window_MaximizeGadget);
  if (window < 0) {
    load.Finish();
    FreeGraphState(g);
    return 0;
  }
  // The load reads none of the record's window fields: they are set while it runs.
  g->window = window;
  g->font = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
  CreateGadgets(g);
  InstallCalls(g, std::move(onSchemaChanged));
  LayoutGraphWindow(g);
  load.Finish();
  UpdateGraphStatus(g);  // drawn once shown
  DbbRelationshipGraph* const previous = g_running;
  g_running = g;
  Ui::ModalDialog dialog;
  dialog.window = int(g->window);
  dialog.owner = owner > 0 && Ui::IsWindow(int(owner)) ? int(owner) : -1;
  dialog.onEvent = [g](const Ui::UiEvent& e) { return HandleGraphWindowEvent(g, e); };
  dialog.onShown = [g] {
    LayoutGraphWindow(g);
    DrawGraph(g);
  };
  Ui::RunModalDialog(dialog);
  g_running = previous;
  if (Ui::IsFont(int(g->font))) Ui::FreeFont(int(g->font));
  FreeGraphState(g);
  return 1;
}

}  // namespace Dbb
