// The editor canvas over a mapped large file: window 1 with canvas 17 (1000 x 700) on the
// offscreen window runtime, the view's painting wired, and a session that opens the file as the
// mapped large-file view. Header-only: each benchmark is one program.
#pragma once

#include <string>

#include "canvas_session.h"
#include "core/document/large/large_file_session.h"
#include "core/document/settings_record.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "view/state/view_metrics.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/view_painting.h"
#include "view/ui/view_window_slots.h"
#include "view/wiring/view_hooks.h"
#include "view/wiring/view_settings.h"

struct MappedPaintHarness : CanvasSession {
  MappedPaintHarness() {
    if (!Ui::EnsureGuiContext()) return;
    if (Ui::OpenWindow(1, 0, 0, 1000, 700, u"Paint", Ui::Window_Invisible) != 1) return;
    if (Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 1000, 700}) != 17) return;
    ConfigSetDefaults();
    RegisterViewHooks();
    RegisterViewWindowSlots();
    RegisterViewPainting();
    G_ActiveTab = &tab;
    G_EditorFont = Ui::LoadFont(Ui::Any, u"DejaVu Sans Mono", 10, Ui::Font_Monospace);
    MeasureEditorFontMetrics();
    G_VisibleRows = 700 / G_LineHeight;
    ready = true;
  }
  // A fresh session showing the file; false when it does not open as a mapped view.
  bool Open(const std::string& file) {
    Fresh();
    return session && OpenLargeFileInSession(session, file, 0) == 1;
  }
};
