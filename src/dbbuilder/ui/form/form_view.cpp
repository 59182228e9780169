// The form view's setup and its navigation bar; see form_view.h.
#include "dbbuilder/ui/form/form_view.h"

#include <algorithm>
#include <new>

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_default.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// The same grey as the form background in field_controls.cpp, so bar, body and labels join without
// a visible edge.
constexpr int kBarBack = Ui::Rgb(30, 30, 30);

int BarText(int window, int parent, int x, const std::u16string& text, int front) {
  const int g = Ui::TextGadget(Ui::Any, Ui::Place{window, parent, x, 11, 160, 20}, text);
  if (g >= 0) {
    Ui::SetGadgetColor(g, Ui::Color_Front, front);
    Ui::SetGadgetColor(g, Ui::Color_Back, kBarBack);
  }
  return g;
}

// Colours of their own: inside the dark bar a button would take the bar's dark grey with the
// theme's dark text. Disabled, the text is dimmed halfway to the face and still reads.
int BarButton(int window, int parent, int x, int width, const std::u16string& text) {
  const int g = Ui::ButtonGadget(Ui::Any, Ui::Place{window, parent, x, 8, width, 24}, text);
  if (g >= 0) {
    Ui::SetGadgetColor(g, Ui::Color_Front, Ui::Rgb(230, 230, 230));
    Ui::SetGadgetColor(g, Ui::Color_Back, Ui::Rgb(62, 64, 70));
  }
  return g;
}

// Needs a live container. The window comes from that gadget, not from form->window. The buttons
// end at 8 + 24 = 32 pixels, above the body, which starts at 45.
void BuildBar(DbbForm* form) {
  const int window = Ui::GadgetWindow(form->container);
  const int c = form->container;
  form->record_label = BarText(window, c, 16, u"Record 0 of 0", Ui::Rgb(220, 220, 220));
  form->dirty_label = BarText(window, c, 180, u"* Uncommitted Edits", Ui::Rgb(240, 170, 40));
  // A new view has no edits yet; DBB_Form_UpdateDirtyState shows the label when there are some.
  if (Ui::IsGadget(form->dirty_label)) Ui::HideGadget(form->dirty_label, true);
  form->prev_button = BarButton(window, c, 350, 60, u"< Prev");
  form->next_button = BarButton(window, c, 415, 60, u"Next >");
  form->save_button = BarButton(window, c, 485, 65, u"Save");
  form->revert_button = BarButton(window, c, 555, 65, u"Revert");
  // A container narrower than 200 pixels still gets a body 200 wide.
  form->body = Ui::ContainerGadget(
      Ui::Any, Ui::Place{window, c, 0, 45, std::max(Ui::GadgetWidth(c), 200), 100});
  if (Ui::IsGadget(form->body)) Ui::SetGadgetColor(form->body, Ui::Color_Back, kBarBack);
}

}  // namespace

// The caller owns the form and ends it with DBB_Form_Destroy. The members are set before the view
// is built, because BuildView reads container and clears the form first.
DbbForm* DBB_Form_New(int container, int64_t window, DbbTableSource* source) {
  DbbForm* form = new (std::nothrow) DbbForm;
  if (!form) return nullptr;
  form->container = container;
  form->window = window;
  form->source = source;
  form->current_row = form->current_rowid = 0;
  // -1 means no column, since 0 is a valid one; active_portal below follows the same rule.
  form->focus_column = -1;
  form->dirty = 0;
  form->active_portal = -1;
  form->kind = u"form";
  // The form's address is registered here, so the form must not be freed before DBB_Form_Destroy
  // has removed the same pair.
  if (G_DbbGlobalsSlots.addGlobalsListener) G_DbbGlobalsSlots.addGlobalsListener(DBB_Form_OnGlobalChanged, form);
  if (source) DBB_FormWindow(form, source);
  return form;
}

// The order matters: playback stops and the listener goes while the form is still whole, then the
// view is cleared, and the memory is freed last. No globals callback can then reach a freed form.
void DBB_Form_Destroy(DbbForm* form) {
  if (!form) return;
  if (G_DbbMediaSlots.stop) G_DbbMediaSlots.stop();  // an attachment of this form may be playing
  if (G_DbbGlobalsSlots.removeGlobalsListener) G_DbbGlobalsSlots.removeGlobalsListener(DBB_Form_OnGlobalChanged, form);
  DBB_Form_Clear(form);
  delete form;
}

namespace {

// Clears the view and builds it for the source: the given layout text, else the stored form
// layout, else the default form. 1 when a layout built it.
int BuildView(DbbForm* form, DbbTableSource* source, const std::u16string* layoutJson) {
  if (!form) return 0;
  // Runs while form->source still names the old source, before the new one is put in. It also runs
  // for a null source, which is how the view becomes empty.
  DBB_Form_Clear(form);
  form->source = source;
  // Row and rowid belong to the table shown before and mean nothing in the new one.
  form->current_row = form->current_rowid = 0;
  if (!source || !Ui::IsGadget(form->container)) return 0;
  sqlite3* db = DbbTableSource_Database(source);
  // The bar comes before any layout because it also creates form->body, the parent without which
  // DbbFormMakeFieldControls does nothing.
  BuildBar(form);
  DbbFormTieContainer(form, form->container);
  DbbFormTieContainer(form, form->body);
  const std::u16string table = DbbTableSource_TableName(source);
  form->primary_key_column = DBB_PrimaryKeyColumn(db, table);
  // Stays 0 when no column bears the key's name, so an index of 0 alone does not prove that the
  // first column is the key.
  form->primary_key_index = 0;
  DbbColumn c;
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(source); i < n; ++i)
    if (DbbTableSource_GetColumn(source, i, &c) && c.Name == form->primary_key_column) form->primary_key_index = i;
  const std::u16string kind = DBB_Form_LayoutKind(form);
  // A list form gets the bar and the empty body only, even when a layout text was given.
  if (kind == u"list") return 0;
  bool built = false;
  // A given text replaces the stored layout entirely: if it fails to build, the default form
  // follows and the stored layout is not tried.
  if (layoutJson) {
    built = DBB_Form_BuildFromLayout(form, source, db, *layoutJson) != 0;
  } else if (db && DbbLayoutExists(db, table, kind)) {
    const std::u16string json = GetLayoutJson(db, table, kind);
    if (!json.empty()) built = DBB_Form_BuildFromLayout(form, source, db, json) != 0;
  }
  if (!built) DBB_Form_BuildDefault(form, source, db);
  return built ? 1 : 0;
}

}  // namespace

void DBB_FormWindow(DbbForm* form, DbbTableSource* source) { BuildView(form, source, nullptr); }

int DBB_FormWindowWithLayout(DbbForm* form, DbbTableSource* source, const std::u16string& layoutJson) {
  return BuildView(form, source, &layoutJson);
}

bool DBB_Form_HandleBarEvent(DbbForm* form, int gadget, int eventType) {
  // A bar button that could not be created keeps a negative id, so a negative gadget must not
  // reach the comparisons below.
  if (!form || gadget < 0) return false;
  if (gadget != form->prev_button && gadget != form->next_button && gadget != form->save_button &&
      gadget != form->revert_button)
    return false;
  // Other events of the bar's buttons count as handled but do nothing.
  if (eventType != Ui::TypeLeftClick) return true;
  if (gadget == form->save_button) {
    DBB_Form_CommitRecord(form, nullptr, 1);
  } else if (gadget == form->revert_button) {
    DBB_Form_RevertRecord(form);
  } else if (DBB_Form_CommitRecord(form, nullptr, 1)) {
    // Reached only when the commit succeeded, so a refused record stays on screen. From row 4 Next
    // asks for 5 and Prev for 3; from row 0 Prev asks for -1, which DBB_Form_LoadRecord turns
    // down.
    DBB_Form_LoadRecord(form, form->current_row + (gadget == form->next_button ? 1 : -1));
  }
  return true;
}

}  // namespace Dbb
