// The layout designer's canvases and lifetime; see designer_window.h.
#include "dbbuilder/ui/designer/designer_window.h"

#include <new>
#include <unordered_map>
#include <utility>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/designer/designer_events.h"
#include "dbbuilder/forms/designer/designer_history.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/designer/designer_table.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"
#include "dbbuilder/ui/designer/designer_draw.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/input/ui_keys.h"

namespace Dbb {

int64_t MaxOf(int64_t a, int64_t b) { return a > b ? a : b; }

namespace {

constexpr int64_t kBandGap = 4;

std::u16string KindOf(const std::u16string& requested) {
  const std::u16string kind = AsciiLowerCopy(TrimBlanks(requested));
  return kind == u"list" ? kind : u"form";
}

// The integer value of a text: leading blanks, a sign and the digits that follow; 0 without any.
int64_t IntegerValue(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (value < (int64_t(1) << 40)) value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

int CursorOf(DesignerCursor cursor) {
  switch (cursor) {
    case DesignerCursor::kDiagonalDown: return Ui::Cursor_SizeNWSE;
    case DesignerCursor::kDiagonalUp: return Ui::Cursor_SizeNESW;
    case DesignerCursor::kVertical: return Ui::Cursor_SizeNS;
    case DesignerCursor::kHorizontal: return Ui::Cursor_SizeWE;
    case DesignerCursor::kMove: return Ui::Cursor_SizeAll;
    case DesignerCursor::kCross: return Ui::Cursor_Cross;
    default: return Ui::Cursor_Arrow;
  }
}

// The designer of each canvas reads the canvas's mouse and keys.
void RouteCanvasEvents(DbbLayoutDesigner* d, int64_t canvas, const std::function<void()>& after_event) {
  Ui::SetGadgetEventFilter(int(canvas), [d, canvas, after_event](const Ui::UiEvent& e) {
    DesignerCanvasEvent event;
    event.gadget = canvas;
    event.x = e.mouseX;
    event.y = e.mouseY;
    event.modifiers = e.modifiers;
    switch (e.type) {
      case Ui::TypeLeftButtonDown: event.type = kDesignerLeftDown; break;
      case Ui::TypeMouseMove: event.type = kDesignerMouseMove; break;
      case Ui::TypeLeftButtonUp: event.type = kDesignerLeftUp; break;
      case Ui::TypeKeyDown:
        if (e.keyCode != Ui::VK_Escape) return false;  // the window's shortcuts and menus see the rest
        event.type = kDesignerKeyDown;
        event.key = kDesignerKeyEscape;
        break;
      default: return false;
    }
    HandleDesignerCanvasEvent(d, event);
    if (after_event) after_event();
    return true;
  });
}

int64_t NewCanvas(DbbLayoutDesigner* d, int64_t width, int64_t height, const std::function<void()>& after_event) {
  const int window = Ui::GadgetWindow(int(d->container));
  const int g = Ui::CanvasGadget(Ui::Any, Ui::Place{window, int(d->container), 0, 0, int(width), int(height)},
                                 Ui::Canvas_Keyboard);
  if (g < 0) return -1;
  RouteCanvasEvents(d, g, after_event);
  return g;
}

// The callback each designer was opened with, for the canvases made later (list layouts).
std::unordered_map<const DbbLayoutDesigner*, std::function<void()>>& AfterEvents() {
  static std::unordered_map<const DbbLayoutDesigner*, std::function<void()>> callbacks;
  return callbacks;
}

std::function<void()> AfterEventOf(const DbbLayoutDesigner* d) {
  const auto it = AfterEvents().find(d);
  return it == AfterEvents().end() ? std::function<void()>{} : it->second;
}

// The form canvas shown: the container's size, never smaller than the layout's canvas.
void PlaceFormCanvas(DbbLayoutDesigner* d, int64_t width, int64_t height) {
  if (!Ui::IsGadget(int(d->canvas))) return;
  Ui::ResizeGadget(int(d->canvas), 0, 0, int(MaxOf(d->canvas_width, width)), int(MaxOf(d->canvas_height, height)));
}

void Show(int64_t gadget, bool shown) {
  if (Ui::IsGadget(int(gadget))) Ui::HideGadget(int(gadget), !shown);
}

void FreeCanvas(int64_t* gadget) {
  if (Ui::IsGadget(int(*gadget))) Ui::FreeGadget(int(*gadget));
  *gadget = -1;
}

}  // namespace

void ApplyDesignerSettings(DbbLayoutDesigner* d) {
  if (!d || !d->db) return;
  const std::u16string spacing = GetDbbSetting(d->db, u"designer.grid_spacing", u"");
  if (!spacing.empty() && IntegerValue(spacing) >= 1) d->grid_spacing = IntegerValue(spacing);
  const std::u16string visible = GetDbbSetting(d->db, u"designer.grid_visible", u"");
  if (!visible.empty()) d->grid_visible = IntegerValue(visible) != 0 ? 1 : 0;
  const std::u16string snap = GetDbbSetting(d->db, u"designer.snap_enabled", u"");
  if (!snap.empty()) d->snap_enabled = IntegerValue(snap) != 0 ? 1 : 0;
}

DbbLayoutDesigner* OpenLayoutDesigner(int64_t container, int64_t owner, sqlite3* db, const std::u16string& table,
                                      const std::u16string& kind, std::function<void()> after_event) {
  if (!Ui::IsGadget(int(container))) return nullptr;
  DbbLayoutDesigner* d = new (std::nothrow) DbbLayoutDesigner;
  if (!d) return nullptr;
  d->font = LoadDesignerFont(9);
  d->container = container;
  d->owner = owner;
  d->db = db;
  d->table_name = table;
  d->kind = KindOf(kind);
  d->layout_name = table + (d->kind == u"list" ? u" List" : u" Form");
  d->canvas_width = Ui::GadgetWidth(int(container));
  d->canvas_height = Ui::GadgetHeight(int(container));
  if (d->canvas_width < 100) d->canvas_width = 800;
  if (d->canvas_height < 100) d->canvas_height = 600;
  AfterEvents()[d] = std::move(after_event);
  d->calls.redraw = DrawDesignerCanvases;
  d->calls.create_band_canvases = [](DbbLayoutDesigner* designer) { CreateBandCanvases(designer); };
  d->calls.gadget_exists = [](int64_t gadget) { return Ui::IsGadget(int(gadget)); };
  d->calls.set_cursor = [](int64_t canvas, DesignerCursor cursor) {
    if (Ui::IsGadget(int(canvas))) Ui::SetGadgetCursor(int(canvas), CursorOf(cursor));
  };
  InstallDesignerHistory(d);
  if (d->kind == u"list")
    CreateBandCanvases(d);
  else
    d->canvas = NewCanvas(d, d->canvas_width, d->canvas_height, AfterEventOf(d));
  ApplyDesignerSettings(d);
  if (!table.empty() && d->db) {
    // The table switch loads the stored layout, else builds the default one.
    d->table_name.clear();
    SetDesignerTable(d, table);
  }
  RedrawDesigner(d);
  return d;
}

void SetDesignerKind(DbbLayoutDesigner* d, const std::u16string& kind) {
  if (!d || d->kind == KindOf(kind)) return;
  SettleLayoutStore(d);
  if (d->dirty && d->db) SaveLayout(d);
  d->dirty = 0;
  d->kind = KindOf(kind);
  if (d->kind == u"list") {
    CreateBandCanvases(d);
  } else {
    if (!Ui::IsGadget(int(d->canvas))) d->canvas = NewCanvas(d, d->canvas_width, d->canvas_height, AfterEventOf(d));
    LayoutBandCanvases(d);
  }
  // The table's layout of the new kind, read as a table switch reads it.
  const std::u16string table = d->table_name;
  d->table_name.clear();
  SetDesignerTable(d, table);
}

int64_t CreateBandCanvases(DbbLayoutDesigner* d) {
  if (!d || !Ui::IsGadget(int(d->container))) return 0;
  Show(d->canvas, false);
  const std::function<void()> after = AfterEventOf(d);
  const int64_t width = d->canvas_width < 1 ? 800 : d->canvas_width;
  const std::pair<int64_t*, int64_t> bands[] = {
      {&d->header_canvas, d->header_height}, {&d->body_canvas, d->body_height}, {&d->footer_canvas, d->footer_height}};
  for (const auto& [gadget, height] : bands)
    if (!Ui::IsGadget(int(*gadget)))
      *gadget = NewCanvas(d, width, MaxOf(DesignerToDevice(height, d->display_scale), 4), after);
  LayoutBandCanvases(d);
  RedrawDesigner(d);
  return 1;
}

void LayoutBandCanvases(DbbLayoutDesigner* d) {
  if (!d) return;
  const int64_t shown_width = Ui::IsGadget(int(d->container)) ? Ui::GadgetWidth(int(d->container)) : 0;
  if (!DesignerIsList(*d)) {
    PlaceFormCanvas(d, shown_width, Ui::IsGadget(int(d->container)) ? Ui::GadgetHeight(int(d->container)) : 0);
    Show(d->canvas, true);
    for (int64_t g : {d->header_canvas, d->body_canvas, d->footer_canvas}) Show(g, false);
    return;
  }
  Show(d->canvas, false);
  const int64_t width = MaxOf(d->canvas_width < 1 ? 800 : d->canvas_width, shown_width);
  int64_t y = 0;
  const struct {
    int64_t gadget, height;
    bool shown;
  } bands[] = {{d->header_canvas, d->header_height, d->has_header != 0},
               {d->body_canvas, d->body_height, true},
               {d->footer_canvas, d->footer_height, d->has_footer != 0}};
  for (const auto& band : bands) {
    if (!Ui::IsGadget(int(band.gadget))) continue;
    if (!band.shown) {
      Show(band.gadget, false);
      continue;
    }
    const int64_t height = MaxOf(DesignerToDevice(band.height, d->display_scale), 4);
    Ui::ResizeGadget(int(band.gadget), 0, int(y), int(width), int(height));
    Show(band.gadget, true);
    y += height + kBandGap;
  }
}

namespace {

// One direction of a widget's anchors: both stretch it (never below `least`), the far one alone
// moves it, neither moves it by half (toward zero); the near one alone keeps it.
void FollowAnchors(int64_t nearAnchor, int64_t farAnchor, int64_t change, int64_t least, int64_t* at, int64_t* size,
                   int64_t* label) {
  int64_t move = 0;
  if (nearAnchor && farAnchor)
    *size = MaxOf(*size + change, least);
  else if (farAnchor)
    move = change;
  else if (!nearAnchor)
    move = change / 2;
  *at += move;
  *label += move;
}

}  // namespace

void ResizeDesigner(DbbLayoutDesigner* d, int64_t width, int64_t height) {
  if (!d) return;
  const int64_t oldWidth = d->canvas_width, oldHeight = d->canvas_height;
  d->canvas_width = width;
  d->canvas_height = height;
  if (DesignerIsList(*d)) {
    LayoutBandCanvases(d);
  } else {
    // The form's widgets follow their anchors into the new size; the next save stores them (a
    // resize alone neither stores nor marks the model changed).
    if (oldWidth >= 1 && oldHeight >= 1 && (width != oldWidth || height != oldHeight))
      for (DbbDesignerWidget& w : d->widgets) {
        FollowAnchors(w.anchor_left, w.anchor_right, width - oldWidth, 20, &w.x, &w.width, &w.label_x);
        FollowAnchors(w.anchor_top, w.anchor_bottom, height - oldHeight, 16, &w.y, &w.height, &w.label_y);
      }
    PlaceFormCanvas(d, width, height);
  }
  RedrawDesigner(d);
}

void FreeLayoutDesigner(DbbLayoutDesigner* d) {
  if (!d) return;
  SettleLayoutStore(d);  // the worker's outcome has a model to go to
  for (int64_t* g : {&d->canvas, &d->header_canvas, &d->body_canvas, &d->footer_canvas}) FreeCanvas(g);
  if (Ui::IsFont(int(d->font))) Ui::FreeFont(int(d->font));
  ClearDesignerHistory(d);
  d->drag_snapshots.clear();
  d->widgets.clear();
  AfterEvents().erase(d);
  delete d;
}

}  // namespace Dbb
