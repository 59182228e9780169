// DB Builder mode and its launch; see dbb_launch.h.
#include "dbbuilder/ui/launch/dbb_launch.h"

#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/dbb_mode_state.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kLaunchWidth = 1024, kLaunchHeight = 768;

}  // namespace

bool EnsureDbbWindowRuntime() { return Ui::EnsureGuiContext() && !Ui::DisplayUnavailable(); }

void ActivateCurrentDbbWindow() {
  const int64_t window = CurrentDbbWindow();
  if (window > 0 && Ui::IsWindow(int(window))) Ui::ActivateWindow(int(window));
}

void RouteDbbWindowEvent(const Ui::UiEvent& e) {
  if (G_DbbCloseAllEvent && e.kind == G_DbbCloseAllEvent) {
    // A shutdown signal: what the user typed or staged is kept, committed without a question.
    CloseAllDbbWindows(kDbbCloseSaving);
    return;
  }
  DbbSession* session = DbbSessionByWindow(e.window);
  if (!session) return;
  switch (e.kind) {
    case Ui::Ev_Timer:
      if (e.menu == kDbbActivateTimer) {
        Ui::RemoveWindowTimer(e.window, kDbbActivateTimer);
        ActivateCurrentDbbWindow();
      } else {
        HandleDbbWindowTimer(e.menu, session);
      }
      return;
    case Ui::Ev_ActivateWindow: RefreshDbbWindowOnActivate(session); return;
    case Ui::Ev_CloseWindow: CloseDbbWindow(1, session); return;
    case Ui::Ev_SizeWindow: ResizeDbbWindow(session); return;
    case Ui::Ev_Menu: HandleDbbWindowEvent(e.menu, session); return;
    case Ui::Ev_Gadget: HandleDbbGadgetEvent(e.gadget, e.type, session); return;
    case Ui::Ev_WindowDrop: HandleDbbWindowDrop(e.gadget, e.files, session); return;
    case kDbbActivateEvent: ActivateCurrentDbbWindow(); return;
    case kDbbCountEvent: HandleDbbCountEvent(session); return;
    default: return;
  }
}

int OpenDbbWindow(const std::u16string& path, int demo) {
  if (!IsDbbModeActive()) EnterDbbMode();
  // The window comes first, so that a refused open, a newer schema or the metadata question has
  // a window to speak in; a failed open leaves the window without a database.
  const int64_t window = ShowDbbWindow(u"", kLaunchWidth, kLaunchHeight);
  if (!window) return 1;
  if (demo)
    OpenDbbDemoDatabase(DbbSessionByWindow(window));
  else if (!path.empty())
    DbbOpenDatabase(path, DbbSessionByWindow(window));
  while (DbbSessionCount() > 0)
    if (Ui::WaitWindowEvent(-1) != Ui::Ev_None) RouteDbbWindowEvent(Ui::CurrentEvent());
  if (G_DbbAttachmentSlots.deletePreviewFiles) G_DbbAttachmentSlots.deletePreviewFiles();
  // Whatever database is current now (the launch's, or one opened from the menu) is closed once:
  // checkpointed, its lock marker removed, a demo copy deleted.
  CloseDbbSessionDatabase();
  return 0;
}

int Mode_OpenInDBBuilder(const std::u16string& path) {
  EnterDbbMode();
  const int64_t window = ShowDbbWindow(u"", kLaunchWidth, kLaunchHeight);
  if (!window) return 0;
  const int64_t current = CurrentDbbWindow();
  if (current > 0 && Ui::IsWindow(int(current))) {
    Ui::AddWindowTimer(int(current), kDbbActivateTimer, 50);
    Ui::PostEvent(kDbbActivateEvent, int(current), 0, 0);
  }
  if (!path.empty() && !DbbOpenDatabase(path, DbbSessionByWindow(window))) {
    DbbLog(1, u"Mode_OpenInDBBuilder: Failed to open database " + path);
    return 0;
  }
  return 1;
}

}  // namespace Dbb
