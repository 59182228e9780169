// The window of the key-press benchmarks: window 1 with a keyboard canvas 17 over its top and,
// when asked, the status bar under it, with the editor's defaults and font; keys go to the canvas.
// Header-only: each benchmark is one program.
#pragma once

#include <algorithm>
#include <string>

#include "app/program_slots.h"
#include "canvas_session.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/main_loop.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"

struct KeyboardCanvasSession : CanvasSession {
  KeyboardCanvasSession(const std::u16string& title, bool statusBar) {
    FillProgramSlots();
    if (!Ui::EnsureGuiContext()) return;
    if (Ui::OpenWindow(1, 0, 0, 1000, 700, title, 0) != 1) return;
    if (Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 1000, 676}, Ui::Canvas_Keyboard | Ui::Canvas_ClaimTab) != 17) return;
    // The status bar, where a background operation shows its progress.
    if (statusBar && Ui::TextGadget(25, Ui::Place{1, -1, 0, 676, 1000, 24}, u"", Ui::Text_Border) != 25) return;
    ConfigSetDefaults();
    G_ActiveTab = &tab;
    MeasureEditorFontMetrics();
    G_VisibleRows = 676 / std::max<int64_t>(1, G_LineHeight);
    Ui::SetActiveGadget(17);
    ready = true;
  }
};

// Runs the main loop until nothing waits.
inline void DrainMainLoop() {
  Ui::FlushToolkit();
  while (MainLoopPass(0)) {
  }
}
