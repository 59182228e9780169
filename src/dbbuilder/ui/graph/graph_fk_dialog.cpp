// The Add Foreign Key Relationship dialog; see graph_fk_dialog.h.
#include "dbbuilder/ui/graph/graph_fk_dialog.h"

#include <string>
#include <vector>

#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/forms/graph/graph_foreign_keys.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// One dialog run's state, a local of AddForeignKeyDialog that Build, Create and HandleEvent share
// by reference. Gadget ids stay -1 until Build makes the gadgets. Create sets result to 1 after a
// successful add, so closing or cancelling returns the initial 0.
struct FkDialog {
  DbbRelationshipGraph* graph = nullptr;
  int window = -1;
  int childTables = -1, childColumns = -1, parentTables = -1, parentColumns = -1;
  int onDelete = -1, onUpdate = -1;
  int create = -1, cancel = -1;
  int result = 0;
};

int Combo(int window, int x, int y) { return Ui::ComboBoxGadget(Ui::Any, Ui::Place{window, -1, x, y, 190, 24}); }

// Choosing entry 0 right after filling gives Chosen an answer before the user touches the list. An
// empty list gets state -1, which Chosen turns into an empty text.
void Fill(int combo, const std::vector<std::u16string>& items) {
  if (!Ui::IsGadget(combo)) return;
  Ui::ClearGadgetItems(combo);
  for (const std::u16string& item : items) Ui::AddGadgetItem(combo, -1, item);
  Ui::SetGadgetState(combo, items.empty() ? -1 : 0);
}

// No gadget, no choice and an index past the end all give an empty text, so Create needs just one
// test for a missing choice.
std::u16string Chosen(int combo) {
  if (!Ui::IsGadget(combo)) return u"";
  const int64_t index = Ui::GetGadgetState(combo);
  return index >= 0 && index < Ui::CountGadgetItems(combo) ? Ui::GetGadgetItemText(combo, int(index)) : u"";
}

// Labels take the column's whole width up to the next column (a wider fallback font needs it).
constexpr int kLabelWidth = 205;

// Two columns start at x 20 and 230. A combo 190 wide ends at 210 and a label 205 wide at 225,
// both short of the second column.
void Build(FkDialog& d) {
  const int w = d.window;
  DbbDialogLabel(w, 20, 20, kLabelWidth, 18, u"From Table (Child / Foreign Key):");
  d.childTables = Combo(w, 20, 40);
  DbbDialogLabel(w, 230, 20, kLabelWidth, 18, u"From Column:");
  d.childColumns = Combo(w, 230, 40);
  DbbDialogLabel(w, 20, 80, kLabelWidth, 18, u"To Table (Parent / Referenced):");
  d.parentTables = Combo(w, 20, 100);
  DbbDialogLabel(w, 230, 80, kLabelWidth, 18, u"To Column (PK or UNIQUE):");
  d.parentColumns = Combo(w, 230, 100);
  DbbDialogLabel(w, 20, 140, kLabelWidth, 18, u"ON DELETE Action:");
  d.onDelete = Combo(w, 20, 160);
  DbbDialogLabel(w, 230, 140, kLabelWidth, 18, u"ON UPDATE Action:");
  d.onUpdate = Combo(w, 230, 160);
  d.create = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 250, 240, 95, 26}, u"Create FK", Ui::Button_Default);
  d.cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 355, 240, 95, 26}, u"Cancel");
  std::vector<std::u16string> tables;
  // The stored name, not display_name: the chosen text goes to AddForeignKey as the table's name.
  for (const GraphTableBox& box : d.graph->boxes) tables.push_back(box.name);
  Fill(d.childTables, tables);
  Fill(d.parentTables, tables);
  Fill(d.onDelete, GraphReferentialActions());
  Fill(d.onUpdate, GraphReferentialActions());
  // Has to follow the filling of the table lists, because it reads the table chosen in each.
  FillForeignKeyColumns(d.graph, d.childTables, d.childColumns, d.parentTables, d.parentColumns);
}

bool Create(FkDialog& d) {
  const std::u16string childTable = Chosen(d.childTables), childColumn = Chosen(d.childColumns);
  const std::u16string parentTable = Chosen(d.parentTables), parentColumn = Chosen(d.parentColumns);
  // This also catches a chosen table whose column list came back empty, such as a parent that
  // offers no key column.
  if (childTable.empty() || childColumn.empty() || parentTable.empty() || parentColumn.empty()) {
    DbbDialogMessage(d.window, u"Validation Error", u"Please select source and target tables and columns.",
                     Ui::Msg_Ok | Ui::Msg_IconWarning);
    return false;
  }
  if (!AddForeignKey(d.graph, childTable, childColumn, parentTable, parentColumn, Chosen(d.onDelete),
                     Chosen(d.onUpdate))) {
    // A cancelled schema change also arrives as a failure, told apart by its error text. The user
    // stopped it, so no error box follows.
    if (DBB_Alter_GetLastError() == kSchemaChangeCanceled) return false;  // the dialog stays, with its choices
    DbbDialogMessage(d.window, u"Error", u"Failed to add foreign key relationship:\n" + DBB_Alter_GetLastError(),
                     Ui::Msg_Ok | Ui::Msg_IconError);
    return false;
  }
  d.result = 1;
  return true;
}

int HandleEvent(FkDialog& d, const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow) return Ui::Modal_End;
  if (e.kind != Ui::Ev_Gadget) return Ui::Modal_Continue;
  // Tested before the click filter below, which would drop a change event. Both column lists are
  // refilled whichever table changed: with the third child column chosen, picking another parent
  // table puts the child column back on its first entry.
  if ((e.gadget == d.childTables || e.gadget == d.parentTables) && e.type == Ui::TypeChange) {
    FillForeignKeyColumns(d.graph, d.childTables, d.childColumns, d.parentTables, d.parentColumns);
    return Ui::Modal_Continue;
  }
  if (e.type != Ui::TypeLeftClick) return Ui::Modal_Continue;
  if (e.gadget == d.cancel) return Ui::Modal_End;
  // A refused or failed add keeps the modal loop running, so the user can correct the choices and
  // try again.
  if (e.gadget == d.create) return Create(d) ? Ui::Modal_End : Ui::Modal_Continue;
  return Ui::Modal_Continue;
}

}  // namespace

// Works on gadget ids alone and reads the table choices at the moment of the call, so the table
// lists must be filled and set first.
void FillForeignKeyColumns(DbbRelationshipGraph* g, int childTables, int childColumns, int parentTables,
                           int parentColumns) {
  Fill(childColumns, GraphChildColumns(g, Chosen(childTables)));
  Fill(parentColumns, GraphParentKeyColumns(g, Chosen(parentTables)));
}

int AddForeignKeyDialog(int64_t graphWindow, DbbRelationshipGraph* g) {
  if (!g || !g->db) return 0;
  FkDialog d;
  d.graph = g;
  d.window = OpenDbbDialogWindow(graphWindow, 460, 280, u"Add Foreign Key Relationship", DbbRgb(38, 38, 38));
  if (d.window < 0) return 0;
  Build(d);
  Ui::ModalDialog dialog;
  dialog.window = d.window;
  dialog.owner = Ui::IsWindow(int(graphWindow)) ? int(graphWindow) : -1;
  // Capturing d by reference holds because RunModalDialog returns before d goes out of scope;
  // result is read after that.
  dialog.onEvent = [&d](const Ui::UiEvent& e) { return HandleEvent(d, e); };
  Ui::RunModalDialog(dialog);
  return d.result;
}

}  // namespace Dbb
