// A schema-change batch on a worker with its progress window; see dbb_schema_batch_run.h.
#include "dbbuilder/ui/schema/dbb_schema_batch_run.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/text/number_text.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_job.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/os/process/thread_priority.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kCancelShortcut = 1;

// The table the batch rebuilds first: the progress names it.
std::u16string FirstTable(const std::vector<DbbAlterOp>& ops) { return ops.empty() ? u"" : ops.front().table_name; }

// The progress box stands below the window that asked for the change (a dialog whose choices
// stay in sight), or above it when the work area has no room below; only when neither fits does
// it stay centred over it. The margin takes in the frames and the title bar.
void PlaceBesideOwner(int window, int owner) {
  constexpr int kFrames = 40;
  int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
  Ui::DesktopWorkArea(&areaX, &areaY, &areaW, &areaH);
  const int w = Ui::WindowWidth(window), h = Ui::WindowHeight(window);
  const int x = std::clamp(Ui::WindowX(owner) + (Ui::WindowWidth(owner) - w) / 2, areaX,
                           std::max(areaX, areaX + areaW - w));
  int y = Ui::WindowY(owner) + Ui::WindowHeight(owner) + kFrames;
  if (y + h + kFrames > areaY + areaH) y = Ui::WindowY(owner) - h - kFrames;
  if (y < areaY) return;
  Ui::ResizeWindow(window, x, y, -1, -1);
}

}  // namespace

std::u16string DbbSchemaProgressText(int64_t rowsDone, int64_t rowsTotal, const std::u16string& table) {
  if (rowsTotal <= 0) return u"Preparing the change…";
  if (rowsDone < rowsTotal)
    return u"Copying rows of " + table + u": " + FormatIntU16(rowsDone) + u" of " + FormatIntU16(rowsTotal);
  return u"Checking the rebuilt table " + table + u"…";
}

DbbSchemaBatchOutcome RunDbbSchemaBatch(int64_t owner, sqlite3* db, const std::u16string& dbPath,
                                        const std::vector<DbbAlterOp>& ops, int conversionAction,
                                        const std::u16string& title) {
  auto outcome = std::make_shared<DbbSchemaBatchOutcome>();
  auto progress = std::make_shared<SchemaChangeProgress>();
  if (!db) {
    outcome->error = u"Database handle is null";
    return *outcome;
  }
  DbbDialogJob job;
  job.Start(
      db,
      [db, dbPath, ops, conversionAction, outcome, progress](bool registered) {
        if (!registered) {
          outcome->error = u"The database is being closed.";
          return;
        }
        // The window that answers the progress meanwhile is never held back by the change's
        // wake-ups, while the change, which the user waits for, keeps the window's own priority:
        // a lowered one would leave it the scraps of a busy machine.
        Platform_Threads::MarkCurrentThreadBatch();
        G_SchemaChangeProgress.store(progress.get());
        outcome->applied = DBB_ApplyAlterBatch(db, dbPath, ops, conversionAction, &outcome->touched);
        G_SchemaChangeProgress.store(nullptr);
        if (!outcome->applied) outcome->error = DBB_Alter_GetLastError();
      },
      [progress] { return progress->cancel.load() != 0; });

  const std::u16string table = FirstTable(ops);
  int window = -1, status = -1, cancel = -1;
  if (owner > 0 && Ui::IsWindow(int(owner)))
    window = OpenDbbDialogWindow(owner, 420, 110, title.empty() ? std::u16string(u"Changing the schema") : title,
                                 DbbRgb(38, 38, 38));
  if (window >= 0) {
    PlaceBesideOwner(window, int(owner));
    status = DbbDialogLabel(window, 16, 18, 388, 40, DbbSchemaProgressText(0, 0, table));
    cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 314, 68, 90, 28}, u"Cancel");
    Ui::AddKeyboardShortcut(window, Ui::VK_Escape, kCancelShortcut);
    auto shownAt = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::u16string shown;
    auto stop = [&] {
      progress->cancel.store(1);
      Ui::SetGadgetText(status, u"Canceling…");
      Ui::DisableGadget(cancel, true);
    };
    Ui::ModalDialog dialog;
    dialog.window = window;
    dialog.owner = int(owner);
    dialog.pollMs = 5;  // shorter than the main loop's 8 ms: a turn stays well inside a frame on a busy machine
    dialog.onEvent = [&](const Ui::UiEvent& e) {
      const bool cancelClick = e.kind == Ui::Ev_Gadget && e.type == Ui::TypeLeftClick && e.gadget == cancel;
      const bool esc = e.kind == Ui::Ev_Menu && e.menu == kCancelShortcut;
      if ((cancelClick || esc || e.kind == Ui::Ev_CloseWindow) && !progress->cancel.load()) stop();
      return Ui::Modal_Continue;  // the window closes once the worker ended
    };
    dialog.onIdle = [&] {
      if (!job.Busy() || job.TakeFinished()) return false;
      // Ten updates a second are plenty to watch.
      const auto now = std::chrono::steady_clock::now();
      if (!progress->cancel.load() && now - shownAt >= std::chrono::milliseconds(100)) {
        shownAt = now;
        const std::u16string text = DbbSchemaProgressText(progress->rowsDone.load(), progress->rowsTotal.load(), table);
        if (text != shown) Ui::SetGadgetText(status, shown = text);
      }
      return true;
    };
    Ui::RunModalDialog(dialog);
  }
  job.Wait();
  outcome->canceled = !outcome->applied && progress->cancel.load() != 0;
  if (outcome->canceled) outcome->error = kSchemaChangeCanceled;
  return *outcome;
}

}  // namespace Dbb
