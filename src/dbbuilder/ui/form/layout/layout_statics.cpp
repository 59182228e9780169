// Static widgets and portals of a form layout; see layout_statics.h.
#include "dbbuilder/ui/form/layout/layout_statics.h"

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/ui/form/layout/form_scripts.h"
#include "dbbuilder/ui/form/related/portal_filter.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kStaticFront = Ui::Rgb(200, 200, 200);
constexpr int kStaticBack = Ui::Rgb(30, 30, 30);
constexpr int kBrokenText = Ui::Rgb(240, 100, 100);
constexpr int kBrokenFill = Ui::Rgb(40, 30, 30);
constexpr int kBrokenOutline = Ui::Rgb(180, 60, 60);

Ui::Place PlaceOf(DbbForm* form, const DbbLayoutWidget& w) {
  return Ui::Place{Ui::GadgetWindow(form->body), form->body, int(w.x), int(w.y), int(w.width), int(w.height)};
}

std::u16string Caption(const DbbLayoutWidget& w, const char16_t* fallback) {
  if (!w.label.empty()) return w.label;
  if (w.json)
    if (auto it = w.json->find("text"); it != w.json->end() && it->is_string()) return Utf8ToUtf16(it->get<std::string>());
  return fallback;
}

void DrawBrokenPortal(int canvas, const std::u16string& relId) {
  if (!Ui::StartDrawingCanvas(canvas)) return;
  const int width = Ui::GadgetWidth(canvas), height = Ui::GadgetHeight(canvas);
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::Box(0, 0, width, height, kBrokenFill);
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Box(0, 0, width, height, kBrokenOutline);
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::DrawingFont(-1);
  std::u16string text = u"Portal relationship not found";
  if (!relId.empty()) text += u" (" + relId + u")";
  Ui::DrawText(8, 8, text, kBrokenText);
  Ui::StopDrawing();
}

std::u16string VisibleColumns(const DbbJson& o) {
  auto it = o.find("visible_columns");
  if (it == o.end()) return u"";
  if (it->is_string()) return DbbLayoutText(o, {"visible_columns"});
  std::u16string joined;
  if (it->is_array())
    for (const DbbJson& e : *it)
      if (e.is_string()) {
        if (!joined.empty()) joined += u",";
        joined += Utf8ToUtf16(e.get<std::string>());
      }
  return joined;
}

// The portal's side of its relationship; false when it does not touch the form's table.
bool ResolveRelationship(DbbFormPortal& p, const std::u16string& formTable, sqlite3* db) {
  DbbRelationship r;
  if (p.rel_id.empty() || !LoadRelationshipById(db, p.rel_id, &r)) return false;
  const std::u16string table = AsciiLowerCopy(formTable);
  if (AsciiLowerCopy(r.to_table) == table) {
    p.related_table = r.from_table;
    p.foreign_key_column = r.from_column;
    p.parent_key_column = r.to_column;
  } else if (AsciiLowerCopy(r.from_table) == table) {
    p.related_table = r.to_table;
    p.foreign_key_column = r.to_column;
    p.parent_key_column = r.from_column;
  } else {
    return false;
  }
  return !p.related_table.empty();
}

void SetUpGrid(DbbForm* form, DbbFormPortal& p, int64_t index, sqlite3* db) {
  p.source = DbbTableSource_NewRelated(db, p.related_table);
  p.grid = p.source ? CreateGridContext(p.list_gadget, form->window, p.source) : nullptr;
  if (p.grid) {
    p.grid->ReadOnly = p.allow_edit ? 0 : 1;
    p.grid->RowHeight = p.row_height;
    DbbColumn c;
    const std::u16string sortColumn = AsciiLowerCopy(p.sort_column);
    for (int64_t i = 0, n = DbbTableSource_ColumnCount(p.source); !sortColumn.empty() && i < n; ++i)
      if (DbbTableSource_GetColumn(p.source, i, &c) && AsciiLowerCopy(c.Name) == sortColumn) {
        DbbTableSource_SortByColumn(p.source, i, AsciiLowerCopy(p.sort_direction) == u"desc" ? 2 : 1);
        break;
      }
  }
  // No parent yet: no related rows until the form's record filters the portal.
  if (!p.foreign_key_column.empty())
    DbbFilterRelatedRows(p.source, p.grid, p.foreign_key_column, u"");
  else if (p.grid)
    RefreshGrid(p.grid);
  const int canvas = p.list_gadget;
  Ui::SetGadgetProperty(canvas, "DBB_Form", reinterpret_cast<intptr_t>(form));
  Ui::SetGadgetProperty(canvas, "DBB_PortalIndex", intptr_t(index));
  Ui::SetGadgetEventFilter(canvas, [canvas](const Ui::UiEvent& e) { return DBB_PortalGridEvent(canvas, e.type); });
}

}  // namespace

int DbbFormMakeStaticControl(DbbForm* form, const DbbLayoutWidget& w) {
  if (!form || !Ui::IsGadget(form->body)) return -1;
  const std::u16string type = AsciiLowerCopy(w.type);
  const Ui::Place at = PlaceOf(form, w);
  if (type == u"field") {
    DbbLog(1, u"Form render: Unbound field widget '" + w.id + u"' (no resolvable column binding)");
    return Ui::FrameGadget(Ui::Any, at, u"[Unbound Field]");
  }
  if (type == u"button") {
    const int g = Ui::ButtonGadget(Ui::Any, at, Caption(w, u"Button"));
    if (w.type == u"button" && Ui::IsGadget(g)) {
      Ui::SetGadgetProperty(g, "DBB_Form", reinterpret_cast<intptr_t>(form));
      Ui::SetGadgetEventFilter(g, [g](const Ui::UiEvent& e) {
        if (e.type == Ui::TypeLeftClick) DBB_Form_RunStaticAction(g);
        return false;
      });
    }
    return g;
  }
  if (type == u"static_text") {
    const int g = Ui::TextGadget(Ui::Any, at, Caption(w, u"Static Text"));
    if (Ui::IsGadget(g)) {
      Ui::SetGadgetColor(g, Ui::Color_Front, kStaticFront);
      Ui::SetGadgetColor(g, Ui::Color_Back, kStaticBack);
    }
    return g;
  }
  if (type == u"static_line" || type == u"static_rect") return Ui::ContainerGadget(Ui::Any, at, 1);
  if (type == u"tab_control") {
    const int g = Ui::PanelGadget(Ui::Any, at);
    if (Ui::IsGadget(g)) {
      Ui::AddPanelTab(g, Ui::Any, u"General");
      Ui::AddPanelTab(g, Ui::Any, u"Details");
    }
    return g;
  }
  return Ui::FrameGadget(Ui::Any, at, u"[Unknown: " + w.type + u"]");
}

void DbbFormMakePortal(DbbForm* form, const DbbLayoutWidget& w, sqlite3* db) {
  if (!form || !Ui::IsGadget(form->body) || !w.json) return;
  const DbbJson& o = *w.json;
  DbbFormPortal p;
  p.x = w.x;
  p.y = w.y;
  p.width = w.width;
  p.height = w.height;
  p.rel_id = DbbLayoutText(o, {"rel_id"});
  p.visible_columns = VisibleColumns(o);
  LayoutNumber(o, "row_height", &p.row_height);
  if (p.row_height < 16) p.row_height = 16;
  p.sort_column = DbbLayoutText(o, {"sort_column"});
  p.sort_direction = u"ASC";
  if (o.contains("sort_direction") && o["sort_direction"].is_string()) p.sort_direction = DbbLayoutText(o, {"sort_direction"});
  p.show_header = DbbLayoutFlag(o, "show_header", 1);
  p.allow_add = DbbLayoutFlag(o, "allow_add", 0);
  p.allow_edit = DbbLayoutFlag(o, "allow_edit", 0);
  p.allow_delete = DbbLayoutFlag(o, "allow_delete", 0);
  p.container = p.list_gadget = Ui::CanvasGadget(Ui::Any, PlaceOf(form, w), Ui::Canvas_Keyboard);
  const int64_t index = int64_t(form->portals.size());
  const bool related = ResolveRelationship(p, DbbTableSource_TableName(form->source), db);
  if (!related) p.missing_relationship = 1;
  form->portals.push_back(std::move(p));
  DbbFormPortal& stored = form->portals.back();
  if (!Ui::IsGadget(stored.list_gadget)) return;
  if (related)
    SetUpGrid(form, stored, index, db);
  else
    DrawBrokenPortal(stored.list_gadget, stored.rel_id);
}

void DbbFormReleasePortals(DbbForm* form) {
  if (!form) return;
  for (DbbFormPortal& p : form->portals) {
    if (p.grid) FreeGridContext(p.grid);
    if (p.source) DbbTableSource_Free(p.source);
    for (int g : {p.list_gadget, p.container}) {
      if (!Ui::IsGadget(g)) continue;
      Ui::SetGadgetEventFilter(g, {});
      Ui::RemoveGadgetProperty(g, "DBB_Form");
      Ui::RemoveGadgetProperty(g, "DBB_PortalIndex");
      Ui::FreeGadget(g);
    }
  }
  form->portals.clear();
  form->portal_count = 0;
}

}  // namespace Dbb
