// The Label Designer window: opening, the gadgets and their layout, the event loop, Save, Close
// and Preview; see label_designer_window.h. The settings panel and the inspector are in
// label_designer_panels.cpp, the canvas in label_designer_canvas.cpp.
#include "dbbuilder/reports/ui/labels/label_designer_window.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/ui/labels/label_designer_panels.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Used both for the first window size and as the limit the user can shrink the window to.
constexpr int kMinWidth = 640, kMinHeight = 400;
// The three columns are settings, canvas and inspector with a gap around each: the canvas column
// starts at 250 + 2 * 8 = 266.
constexpr int kTopBar = 42, kSettingsWidth = 250, kInspectorWidth = 230, kGap = 8;

// The designer whose loop runs now. It points at a local of DBB_LabelDesigner, which puts the
// previous value back before it returns.
LabelDesignerWindow* g_running = nullptr;

void Place(int gadget, int x, int y, int width, int height) {
  // A gadget not created has a negative handle and is skipped, so the layout needs no tests of its
  // own.
  if (gadget >= 0) Ui::ResizeGadget(gadget, x, y, width, height);
}

std::u16string Quoted(const std::u16string& table) { return u"'" + table + u"'"; }

int Message(const LabelDesignerWindow* d, const std::u16string& title, const std::u16string& text, int flags) {
  return Ui::MessageRequester(title, text, flags, d->window);
}

// Leaves room for the top bar, three gaps and the zoom row: a window 700 high gives 700 - 42 - 24
// - 35 = 599.
int CanvasAreaHeight(int H) { return std::max(H - kTopBar - 3 * kGap - 35, 150); }

// The list offers only the bound table and stays empty without one. The buttons start at x 0,
// since DBB_LabelDesigner_LayoutGadgets places them from the right edge.
void CreateTopBar(LabelDesignerWindow* d) {
  const int window = d->window;
  const auto at = [window](int x, int y, int w, int h) { return Ui::Place{window, -1, x, y, w, h}; };
  Ui::TextGadget(Ui::Any, at(12, 12, 45, 20), u"Table:");
  d->table_box = Ui::ComboBoxGadget(Ui::Any, at(60, 9, 110, 24));
  if (!d->c->table.empty()) {
    Ui::AddGadgetItem(d->table_box, -1, d->c->table);
    Ui::SetGadgetState(d->table_box, 0);
  }
  Ui::TextGadget(Ui::Any, at(185, 12, 45, 20), u"Name:");
  d->name_field = Ui::StringGadget(Ui::Any, at(235, 9, 260, 24), d->name_text);
  d->preview_button = Ui::ButtonGadget(Ui::Any, at(0, 8, 75, 26), u"Preview");
  d->save_button = Ui::ButtonGadget(Ui::Any, at(0, 8, 75, 26), u"Save");
  d->close_button = Ui::ButtonGadget(Ui::Any, at(0, 8, 75, 26), u"Close");
}

void CreateZoomRow(LabelDesignerWindow* d) {
  const int window = d->window;
  d->zoom_caption = Ui::TextGadget(Ui::Any, Ui::Place{window, -1, 270, 0, 50, 20}, u"Zoom:");
  d->zoom_slider = Ui::TrackBarGadget(Ui::Any, Ui::Place{window, -1, 325, 0, 140, 24}, 25, 500);
  // Recorded as the window's own value; otherwise its change event would pass for a user's zoom
  // and switch fit_to_window off.
  DBB_LabelDesigner_ShowState(d, d->zoom_slider, 100);
  d->zoom_text = Ui::TextGadget(Ui::Any, Ui::Place{window, -1, 470, 0, 50, 20}, u"100%");
}

// Wires the sheet state's callbacks to this window's gadgets.
void Connect(LabelDesignerWindow* d) {
  // The callbacks keep the plain pointer d and look up the gadgets when called, so the designer
  // must outlive every use of the context.
  LabelDesignerContext* c = d->c;
  c->redraw = [d] { DBB_LabelDesigner_Draw(d); };
  c->refresh_inspector = [d] { DBB_LabelDesigner_RefreshInspector(d); };
  c->show_zoom = [d](int percent) {
    // Zoom set by the sheet state moves the slider too; the record stops that from coming back as
    // a second zoom request.
    DBB_LabelDesigner_ShowState(d, d->zoom_slider, percent);
    Ui::SetGadgetText(d->zoom_text, FormatPercent(percent));
  };
  c->show_status = [d](const std::u16string& status) { Ui::SetGadgetText(d->status_line, status); };
  c->read_fields = [d] { return DBB_LabelDesigner_ShownGrid(d); };
}

bool Modified(const LabelDesignerWindow* d) {
  // Typing a name sets no flag, so the field is compared with name_text, the name as opened or
  // last saved.
  return d->c->modified || (d->name_field >= 0 && Ui::GetGadgetText(d->name_field) != d->name_text);
}

// Close and the close box: unsaved edits are asked about; false stays open.
bool MayClose(LabelDesignerWindow* d) {
  if (!Modified(d)) return true;
  const int answer = Message(d, u"Label Designer",
                             u"Save changes to the label layout of table " + Quoted(d->c->table) + u"?",
                             Ui::Msg_YesNoCancel | Ui::Msg_IconQuestion);
  if (answer == Ui::Answer_No) return true;
  // A save that fails or is declined gives false, which keeps the window open with the edits still
  // in it.
  if (answer == Ui::Answer_Yes) return DBB_LabelDesigner_Save(d);
  return false;
}

// A gadget that is none of the five buttons adds nothing, which lets HandleEvent pass on every
// click it doesn't know.
void AddWidget(LabelDesignerWindow* d, int gadget) {
  LabelDesignerContext* c = d->c;
  if (gadget == d->add_text) DBB_LabelDesigner_AddWidget(c, u"static_text", 10, 10, 80, 16, u"Label");
  if (gadget == d->add_field) DBB_LabelDesigner_AddWidget(c, u"field", 10, 10, 100, 16, u"Column1");
  if (gadget == d->add_rect) DBB_LabelDesigner_AddWidget(c, u"rect", 5, 5, 50, 30, u"");
  if (gadget == d->add_line) DBB_LabelDesigner_AddWidget(c, u"line", 10, 20, 100, 2, u"");
  if (gadget == d->add_image) DBB_LabelDesigner_AddWidget(c, u"image", 10, 10, 40, 40, u"photo");
}

// Routes one event of the modal loop. Only the close box and the Close button can end the loop,
// both through MayClose.
int HandleEvent(LabelDesignerWindow* d, const Ui::UiEvent& e) {
  LabelDesignerContext* c = d->c;
  if (e.kind == Ui::Ev_CloseWindow) return MayClose(d) ? Ui::Modal_End : Ui::Modal_Continue;
  if (e.kind == Ui::Ev_SizeWindow) {
    DBB_LabelDesigner_LayoutGadgets(d, Ui::WindowWidth(d->window), Ui::WindowHeight(d->window));
    return Ui::Modal_Continue;
  }
  if (e.kind != Ui::Ev_Gadget) return Ui::Modal_Continue;
  const int g = e.gadget;
  // Has to precede the type tests below, which would drop the canvas's mouse moves and button
  // events.
  if (g == c->canvas) {
    DBB_LabelDesigner_CanvasEvent(d, e.type, e.mouseX, e.mouseY);
    return Ui::Modal_Continue;
  }
  if (e.type == Ui::TypeChange) {
    // A change the window's own writing queued is no edit; a user's is taken as the new text.
    if (!DBB_LabelDesigner_UserChanged(d, g)) return Ui::Modal_Continue;
    // The user's text becomes the new record, so going back to the earlier value counts as an edit
    // again: after 9.0, 9.5 and 9.0 the last step would otherwise match the old record and be
    // dropped. The count test keeps unrecorded gadgets out of the map.
    if (d->written_text.count(g)) d->written_text[g] = Ui::GetGadgetText(g);
    if (d->written_state.count(g)) d->written_state[g] = Ui::GetGadgetState(g);
    if (g == d->zoom_slider) {
      // A zoom chosen by hand ends fitting to the window. The slider works in percent: 150 becomes
      // 1.5.
      c->fit_to_window = 0;
      DBB_LabelDesigner_SetZoom(c, double(Ui::GetGadgetState(d->zoom_slider)) / 100.0);
    } else if (g == d->preset_list) {
      DBB_LabelDesigner_ChoosePreset(d, int(Ui::GetGadgetState(d->preset_list)));
    } else if (g == d->sheet_width_field || g == d->sheet_height_field) {
      // Only checked while typing; the page size itself changes with Apply Custom Grid.
      DBB_LabelDesigner_CheckGeometry(c);
    } else if (g == d->type_list || g == d->align_list) {
      DBB_LabelDesigner_InspectorChoice(d, g);
    } else if (g == d->x_field || g == d->y_field || g == d->w_field || g == d->h_field || g == d->text_field ||
               g == d->column_field || g == d->font_field) {
      DBB_LabelDesigner_InspectorEdit(d);
    }
    return Ui::Modal_Continue;
  }
  if (e.type != Ui::TypeLeftClick) return Ui::Modal_Continue;
  if (g == d->close_button) return MayClose(d) ? Ui::Modal_End : Ui::Modal_Continue;
  if (g == d->save_button) {
    DBB_LabelDesigner_Save(d);
  } else if (g == d->preview_button) {
    DBB_LabelDesigner_Preview(d);
  } else if (g == d->apply_grid_button) {
    DBB_LabelDesigner_ApplyCustomGrid(d);
  } else if (g == d->delete_button) {
    if (!c->selected_id.empty()) {
      DBB_LabelDesigner_DeleteWidget(c, c->selected_id);
      DBB_LabelDesigner_RefreshInspector(d);
    }
  } else {
    AddWidget(d, g);
  }
  return Ui::Modal_Continue;
}

// The stored "report" row of the table: opened when it is a label sheet and startNew is 0;
// noted when it is a plain report (Save asks before replacing it).
void OpenStored(LabelDesignerWindow* d, int64_t startNew) {
  LabelDesignerContext* c = d->c;
  // Without a database, a table or a stored row the window keeps the new sheet it was opened with.
  if (!c->database || c->table.empty() || !DbbLayoutExists(c->database, c->table, u"report")) return;
  const std::u16string text = GetLayoutJson(c->database, c->table, u"report");
  if (text.empty()) return;
  ReportDefinition stored;
  // Noted before the startNew test, so Save also asks when the user began a new layout over a
  // plain report.
  if (ParseReportJson(text, &stored, nullptr) && !stored.label_grid.enabled) d->replaces_report = true;
  // Starting new leaves the stored row alone; it is replaced only by a Save.
  if (startNew || !stored.label_grid.enabled) return;
  if (!DBB_LabelDesigner_LoadJson(c, text, nullptr)) return;
  // The stored name becomes the one Modified compares with, so opening a layout doesn't count as a
  // rename.
  d->name_text = c->definition.name;
  if (d->name_field >= 0) Ui::SetGadgetText(d->name_field, d->name_text);  // read by Save and Close only
  // Must precede the fill, which reads this list to decide whether the sheet size can be edited.
  DBB_LabelDesigner_SelectPresetEntry(d);
  DBB_LabelDesigner_FillSettings(d);
}

// True only for a stored row that parses and has its label grid enabled. A plain report gives
// false, so no question is asked on opening; OpenStored notes it for Save instead.
bool HasLabelLayout(sqlite3* database, const std::u16string& table) {
  if (!database || table.empty() || !DbbLayoutExists(database, table, u"report")) return false;
  ReportDefinition stored;
  return ParseReportJson(GetLayoutJson(database, table, u"report"), &stored, nullptr) && stored.label_grid.enabled;
}

}  // namespace

int64_t DBB_LabelDesigner_NewLabelLayout(int64_t parent, sqlite3* database, const std::u16string& table) {
  int64_t startNew = 1;
  if (HasLabelLayout(database, table)) {
    const int answer = Ui::MessageRequester(
        u"New Label Layout",
        u"A label layout already exists for table " + Quoted(table) + u".\n\nDo you want to open the existing layout?",
        Ui::Msg_YesNoCancel | Ui::Msg_IconQuestion, parent > 0 ? int(parent) : -1);
    // Cancel, or any answer but Yes and No, opens no designer.
    if (answer != Ui::Answer_Yes && answer != Ui::Answer_No) return 0;
    // Yes opens the stored layout (0) and No starts a fresh one (1).
    startNew = answer == Ui::Answer_No ? 1 : 0;
  }
  return DBB_LabelDesigner(parent, database, table, u"", startNew);
}

LabelDesignerWindow* DBB_LabelDesigner_Running() { return g_running; }

void DBB_LabelDesigner_WindowSize(int workWidth, int workHeight, int* width, int* height) {
  DesignWindowSize(workWidth, workHeight, 1000, 700, kMinWidth, kMinHeight, width, height);
}

int DBB_LabelDesigner_CanvasAreaWidth(int W) {
  // A window 1000 wide gives 1000 - 250 - 230 - 32 = 488. At 640 only 128 would be left, so the
  // minimum of 180 applies.
  return std::max(W - kSettingsWidth - kInspectorWidth - 4 * kGap, 180);
}

int DBB_LabelDesigner_InspectorX(int W) {
  // For a width of 1000 this is 266 + 488 + 8 = 762, and the inspector ends at 992, one gap short
  // of the edge.
  return kSettingsWidth + 2 * kGap + DBB_LabelDesigner_CanvasAreaWidth(W) + kGap;
}

// Derives every position from the given size and keeps none, so it can run at opening and again on
// each resize.
void DBB_LabelDesigner_LayoutGadgets(LabelDesignerWindow* d, int W, int H) {
  if (!d || !d->c) return;
  const int left = kSettingsWidth + 2 * kGap, top = kTopBar + kGap;
  const int areaW = DBB_LabelDesigner_CanvasAreaWidth(W), areaH = CanvasAreaHeight(H);
  Place(d->close_button, W - 85, 8, 75, 26);
  Place(d->save_button, W - 165, 8, 75, 26);
  Place(d->preview_button, W - 245, 8, 75, 26);
  // 58 is the top of the panels, 50, plus a gap below: a height of 700 gives 642, ending at 692.
  const int panelH = std::max(H - 58, 50);
  Place(d->settings, kGap, top, kSettingsWidth, panelH);
  // The scrolled area stays at least 520 high so that the last buttons remain reachable: at a
  // window height of 400 the panel is 342 and scrolls.
  if (d->settings >= 0) Ui::SetScrollAreaInnerSize(d->settings, 226, std::max(panelH, 520));
  LabelDesignerContext* c = d->c;
  Place(c->canvas_host, left, top, areaW, areaH);
  // The zoom row follows the canvas area: at a height of 700 the area ends at 50 + 599 = 649 and
  // the row starts at 655.
  const int zoomY = top + areaH + 6;
  Place(d->zoom_caption, left + 4, zoomY + 3, 50, 20);
  Place(d->zoom_slider, left + 60, zoomY, 140, 24);
  Place(d->zoom_text, left + 205, zoomY + 3, 50, 20);
  Place(d->inspector, DBB_LabelDesigner_InspectorX(W), top, kInspectorWidth, std::max(H - 58, 50));
  const int canvasW = std::max(areaW - 10, 200), canvasH = std::max(areaH - 10, 150);
  if (c->canvas_host >= 0) Ui::SetScrollAreaInnerSize(c->canvas_host, canvasW, canvasH);
  Place(c->canvas, 0, 0, canvasW, canvasH);
  DBB_LabelDesigner_SetCanvasSize(c, areaW - 10, areaH - 10);
}

// Validates, names, serializes, asks and writes, in that order. Each failure returns false before
// the write or because of it, and leaves the modified flag as it was.
bool DBB_LabelDesigner_Save(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c) return false;
  std::u16string error;
  if (!DBB_LabelDesigner_Validate(c, &error)) {
    Message(d, u"Validation Error", error, Ui::Msg_Ok | Ui::Msg_IconWarning);
    return false;
  }
  const std::u16string typed(TrimBlanks(d->name_field >= 0 ? Ui::GetGadgetText(d->name_field) : d->name_text));
  // Set before the text is made, so the stored definition carries the name. A blank name for table
  // Orders becomes "Orders Labels".
  c->definition.name = typed.empty() ? c->table + u" Labels" : typed;
  const std::u16string text = DBB_LabelDesigner_ToJson(c);
  if (!c->database || TrimBlanks(c->table).empty()) {
    Message(d, u"Validation Error", u"No table bound to this layout.", Ui::Msg_Ok | Ui::Msg_IconWarning);
    return false;
  }
  // Asked only while a plain report is stored. Refusing keeps the flag, so the next Save asks
  // again.
  if (d->replaces_report &&
      Message(d, u"Label Designer",
              u"Replace the report of table " + Quoted(c->table) + u" with this label layout?",
              Ui::Msg_YesNo | Ui::Msg_IconQuestion) != Ui::Answer_Yes)
    return false;
  if (!SaveDbbLayout(c->database, c->table, c->definition.name, u"report", text, &error)) {
    Message(d, u"Label Designer", u"Failed to save the label layout: " + error, Ui::Msg_Ok | Ui::Msg_IconError);
    return false;
  }
  // Cleared only after the write succeeded: the stored row is now this label sheet, so later saves
  // replace it without asking.
  d->replaces_report = false;
  c->modified = false;
  // Takes the field's text untrimmed, because Modified compares the raw text; a trimmed copy of "
  // A " would keep showing as a change.
  if (d->name_field >= 0) d->name_text = Ui::GetGadgetText(d->name_field);
  Message(d, u"Saved", u"Label layout saved successfully.", Ui::Msg_Ok | Ui::Msg_IconInfo);
  return true;
}

ReportDefinition DBB_LabelDesigner_PreviewSheet(const LabelDesignerContext* c) {
  // What Save would store: an enabled grid whose detail band is one cell.
  ReportDefinition sheet = c->definition;
  sheet.label_grid.enabled = 1;
  sheet.detail_band.height = sheet.label_grid.cell_height;
  sheet.has_detail = 1;
  return sheet;
}

// Shows the sheet as it stands in the window, unsaved edits included, with rows from the bound
// table.
void DBB_LabelDesigner_Preview(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c || !Ui::IsWindow(d->window)) return;
  const std::u16string table(TrimBlanks(c->table));
  if (!c->database || table.empty()) {
    Message(d, u"Preview", u"No table bound to this layout.", Ui::Msg_Ok | Ui::Msg_IconInfo);
    return;
  }
  // A big table is counted on a worker: the preview shows the first sheets at once and the rest
  // when the count's event reaches this window (which the preview's loop hands to it).
  DbbTableSource* source = DbbTableSource_New(c->database, table, d->window);
  if (!source) {
    Message(d, u"Preview", u"Unable to open table " + Quoted(table) + u".", Ui::Msg_Ok | Ui::Msg_IconError);
    return;
  }
  if (!DbbTableSource_IsCounting(source)) DbbTableSource_CountArrived(source);  // small, or already counted
  // The row count is tested only once counting is done; while a worker still counts, the preview
  // opens without it.
  if (!DbbTableSource_IsCounting(source) && DbbTableSource_RowCount(source) <= 0) {
    // The source belongs to this function, so each way out after its creation has to free it.
    DbbTableSource_Free(source);
    Message(d, u"Preview", u"Table " + Quoted(table) + u" contains 0 rows.", Ui::Msg_Ok | Ui::Msg_IconInfo);
    return;
  }
  const ReportDefinition sheet = DBB_LabelDesigner_PreviewSheet(c);
  // The sheet and the source are lent to the preview for the length of this call; the source is
  // freed only when it returns.
  OpenReportPreview(d->window, &sheet, source, 1);
  DbbTableSource_Free(source);
}

// Builds the window, runs it and takes it down in one call. The gadgets must exist before the
// callbacks are connected and the stored layout is read into them.
int64_t DBB_LabelDesigner(int64_t parent, sqlite3* database, const std::u16string& table, const std::u16string& name,
                          int64_t startNew) {
  int width = 1000, height = 700;
  DesignWindowSizeOnDesktop(1000, 700, kMinWidth, kMinHeight, &width, &height);
  const std::u16string title = name.empty() ? u"Label Designer" : u"Label Designer - " + name;
  const int window = OpenDesignWindow(
      parent, width, height, title, Ui::Window_SizeGadget | Ui::Window_MinimizeGadget | Ui::Window_MaximizeGadget);
  if (window < 0) return 0;
  Ui::SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  // Lives on this stack frame, so the pointers held by the callbacks, the event handler and
  // g_running are valid only until this function returns.
  LabelDesignerWindow designer;
  LabelDesignerWindow* d = &designer;
  d->window = window;
  // Made before the context, which receives it, while the canvas inside it comes after, because
  // its size is read from the context.
  const int host = Ui::ScrollAreaGadget(Ui::Any, Ui::Place{window, -1, 266, 48, 720, 520}, 720, 520, 10);
  d->c = DBB_LabelDesigner_New(host, window, database, table, name);
  if (!d->c) {
    Ui::CloseWindow(window);
    return 0;
  }
  LabelDesignerContext* c = d->c;
  // Needed before the first drawing, which converts the context's device pixels by it.
  c->scale = Ui::DisplayScale();
  c->canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{window, host, 0, 0, c->canvas_width, c->canvas_height});
  // Set before the top bar, which creates the name field from it.
  d->name_text = name;
  CreateTopBar(d);
  DBB_LabelDesigner_CreateSettings(d);
  CreateZoomRow(d);
  DBB_LabelDesigner_CreateInspector(d);
  Connect(d);
  DBB_LabelDesigner_CenterCell(c);
  DBB_LabelDesigner_Draw(d);
  // Runs after the panels and callbacks exist, since loading writes to the name field, the preset
  // list and the settings.
  OpenStored(d, startNew);
  DBB_LabelDesigner_LayoutGadgets(d, Ui::WindowWidth(window), Ui::WindowHeight(window));
  // Opening and laying out are no edits: without this, closing an untouched window could ask to
  // save.
  c->modified = false;
  LabelDesignerWindow* const previous = g_running;
  g_running = d;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = parent > 0 ? int(parent) : -1;
  dialog.onEvent = [d](const Ui::UiEvent& e) { return HandleEvent(d, e); };
  // Blocks until HandleEvent returns Modal_End; what follows is cleanup.
  Ui::RunModalDialog(dialog);
  // Restores the outer designer if this one was opened while another ran, or null.
  g_running = previous;
  // Freed after the loop, as no further drawing follows that would load it again.
  if (d->font >= 0 && Ui::IsFont(d->font)) Ui::FreeFont(d->font);
  DBB_LabelDesigner_Free(c);
  return 1;
}

}  // namespace Dbb
