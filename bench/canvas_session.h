// The editor session of the canvas benchmarks: one tab with one session, shown by canvas 17 of
// window 1 on the window runtime. Each benchmark opens the window its own way and derives its
// harness from this. Header-only: each benchmark is one program.
#pragma once

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/ui/editor_canvas.h"
#include "view/state/pane_state.h"

struct CanvasSession {
  TabContext tab;
  EditorSession* session = nullptr;
  bool ready = false;  // the window and its canvas are open

  // A new session in place of the last one, active in the tab.
  void Fresh() {
    if (session) DestroyEditorSession(session);
    session = CreateEditorSession(&tab);
    tab.activeSession = session;
  }
  // Before the program's own teardown: the session and the window go while the runtime is up.
  void Close() {
    if (session) DestroyEditorSession(session);
    session = nullptr;
    G_ActiveTab = nullptr;
    if (Ui::HasGuiContext() && Ui::IsWindow(1)) Ui::CloseWindow(1);
  }
  ~CanvasSession() { Close(); }
};

// A full repaint of the visible rows (the top moved, as after a scroll).
inline void PaintFrame(EditorSession* s) {
  PaneStateOf(s).topLineAtLastPaint = -1;
  PaintActiveEditor();
}
