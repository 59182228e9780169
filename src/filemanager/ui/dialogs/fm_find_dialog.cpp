// The Find Files dialog; see fm_find_dialog.h.
#include "filemanager/ui/dialogs/fm_find_dialog.h"

#include "core/text/text_utf.h"
#include "filemanager/tools/find_parse.h"
#include "filemanager/tools/find_texts.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Builds the Find Files window and turns its fields into a search request. Opening stores the
// panel paths and gadget numbers in one shared state, and ReadFindFilesDialog later combines them
// with what the user entered. The search reports back through the progress, done and message
// functions, which write to the status label. The state outlives the window, so the functions that
// use its gadget numbers after opening check IsOpen first.
struct FindDialogState {
  std::string Current, Other;
  std::vector<std::string> Selected;
  int Mask = -1, Roots = -1, Subfolders = -1, Depth = -1, MinSize = -1, MaxSize = -1, DateFrom = -1, DateTo = -1;
  int Text = -1, CaseSensitive = -1, WholeWord = -1, Regex = -1, Status = -1;
};

FindDialogState& D() {
  static FindDialogState state;
  return state;
}

bool IsOpen() { return Ui::IsWindow(FmDialogIds::FindFiles); }

int CheckBox(int x, int y, int w, int h, const std::u16string& text, bool checked) {
  const int g = Ui::CheckBoxGadget(Ui::Any, {FmDialogIds::FindFiles, -1, x, y, w, h}, text);
  if (g >= 0 && FmUiFont() >= 0) Ui::SetGadgetFont(g, FmUiFont());
  Ui::SetGadgetState(g, checked ? 1 : 0);
  return g;
}

int Button(int number, int x, int y, int w, int h, const std::u16string& text) {
  const int g = Ui::ButtonGadget(number, {FmDialogIds::FindFiles, -1, x, y, w, h}, text);
  // The button is addressed by its fixed number, not by the creation result, so callers can use
  // the FmFindIds constants and need not store anything.
  if (g >= 0 && FmUiFont() >= 0) Ui::SetGadgetFont(number, FmUiFont());
  return number;
}

std::u16string Field(int gadget) { return Ui::GetGadgetText(gadget); }

}  // namespace

int FindFilesDialog(const std::string& current, const std::vector<std::string>& selected, const std::string& other) {
  const int w = FmDialogIds::FindFiles;
  // An open dialog is only brought forward: the new arguments are ignored, and the stored paths
  // and typed fields remain those of the first opening.
  if (IsOpen()) {
    Ui::ActivateWindow(w);
    return w;
  }
  FindDialogState& d = D();
  // Copied because the request is read later, when the caller's strings may be gone. The combo box
  // texts are for display and are never parsed back into paths.
  d.Current = current;
  d.Other = other;
  d.Selected = selected;
  if (OpenFmDialog(w, 520, 350, u"Find Files (Alt+F7)", FmMenu_FindStart, FmMenu_FindStop) < 0) return -1;
  FmDialogLabel(w, 15, 15, 105, 20, u"File mask(s):");
  d.Mask = FmDialogField(w, 125, 15, 375, 22, u"*.*");
  FmDialogLabel(w, 15, 45, 105, 20, u"Search in:");
  d.Roots = Ui::ComboBoxGadget(Ui::Any, {w, -1, 125, 45, 375, 24});
  if (d.Roots >= 0 && FmUiFont() >= 0) Ui::SetGadgetFont(d.Roots, FmUiFont());
  // The order of these three items is a contract with ReadFindFilesDialog, which goes by index: 0
  // current folder, 1 selected folders, 2 both panels.
  Ui::AddGadgetItem(d.Roots, -1, u"Current folder: " + Utf8ToUtf16(current));
  Ui::AddGadgetItem(d.Roots, -1,
                    selected.empty() ? std::u16string(u"Selected folders (none selected, use current)")
                                     : u"Selected folders (" + AsciiToUtf16(std::to_string(selected.size())) + u" folders)");
  Ui::AddGadgetItem(d.Roots, -1, u"Both panels: " + Utf8ToUtf16(current) + u" ; " + Utf8ToUtf16(other));
  Ui::SetGadgetState(d.Roots, 0);
  d.Subfolders = CheckBox(125, 77, 150, 22, u"Search subfolders", true);
  FmDialogLabel(w, 285, 77, 140, 20, u"Max depth (0 = any):");
  d.Depth = FmDialogField(w, 430, 77, 70, 22, u"0");
  FmDialogLabel(w, 15, 107, 105, 20, u"Size between:");
  d.MinSize = FmDialogField(w, 125, 107, 160, 22, u"");
  FmDialogLabel(w, 292, 109, 28, 20, u"and");
  d.MaxSize = FmDialogField(w, 325, 107, 175, 22, u"");
  FmDialogLabel(w, 15, 137, 105, 20, u"Date between:");
  d.DateFrom = FmDialogField(w, 125, 137, 160, 22, u"");
  FmDialogLabel(w, 292, 139, 28, 20, u"and");
  d.DateTo = FmDialogField(w, 325, 137, 175, 22, u"");
  FmDialogLabel(w, 15, 169, 105, 20, u"Containing text:");
  d.Text = FmDialogField(w, 125, 169, 375, 22, u"");
  d.CaseSensitive = CheckBox(125, 197, 110, 22, u"Case sensitive", false);
  d.WholeWord = CheckBox(245, 197, 100, 22, u"Whole word", false);
  d.Regex = CheckBox(355, 197, 140, 22, u"Regular expression", false);
  d.Status = FmDialogLabel(w, 15, 229, 485, 22, u"Ready");
  Button(FmFindIds::Find, 115, 264, 100, 28, u"Find");
  Button(FmFindIds::Cancel, 230, 264, 100, 28, u"Cancel");
  Button(FmFindIds::ViewInPanel, 345, 264, 120, 28, u"View in Panel");
  // Stays disabled until FindFilesDialogDone reports at least one match.
  Ui::DisableGadget(FmFindIds::ViewInPanel, true);
  FocusFmDialogField(d.Mask);
  return w;
}

int ReadFindFilesDialog(FindFilesOptions& o) {
  if (!IsOpen()) return 0;
  const FindDialogState& d = D();
  // Starts from the defaults, so nothing from an earlier request survives in a field that is not
  // set below.
  o = FindFilesOptions{};
  const int64_t choice = Ui::GetGadgetState(d.Roots);
  // Choosing the selected folders with nothing selected falls through to the current folder, as
  // the item's text promises.
  if (choice == 1 && !d.Selected.empty()) {
    o.Roots = d.Selected;
  } else {
    o.Roots = {d.Current};
    // The other panel is added only when it has a path that differs from the current one;
    // otherwise the same folder would be searched twice.
    if (choice == 2 && !d.Other.empty() && d.Other != d.Current) o.Roots.push_back(d.Other);
  }
  std::string mask = Utf16ToUtf8(Field(d.Mask));
  // Trims blanks and tabs at both ends. For "  *.cpp " first is 2 and last is 6, so substr(2, 5)
  // gives "*.cpp". A mask of blanks only finds no first character, becomes empty and is replaced
  // by "*.*" below.
  const size_t first = mask.find_first_not_of(" \t"), last = mask.find_last_not_of(" \t");
  mask = first == std::string::npos ? std::string() : mask.substr(first, last - first + 1);
  o.Mask = mask.empty() ? "*.*" : mask;
  o.Recursive = Ui::GetGadgetState(d.Subfolders) != 0;
  o.MaxDepth = ParseWholeNumberText(Field(d.Depth));
  o.MinSize = ParseSizeText(Field(d.MinSize));
  o.MaxSize = ParseSizeText(Field(d.MaxSize));
  o.DateFrom = ParseDateText(Field(d.DateFrom), false);
  o.DateTo = ParseDateText(Field(d.DateTo), true);
  o.Text = Field(d.Text);
  o.CaseSensitive = Ui::GetGadgetState(d.CaseSensitive) != 0;
  o.WholeWord = Ui::GetGadgetState(d.WholeWord) != 0;
  o.UseRegex = Ui::GetGadgetState(d.Regex) != 0;
  return 1;
}

void FindFilesDialogProgress(int64_t scanned, int64_t matches, const std::string& path) {
  if (IsOpen()) Ui::SetGadgetText(D().Status, FindDialogProgressText(scanned, matches, path));
}

void FindFilesDialogDone(int64_t status, int64_t matches) {
  if (!IsOpen()) return;
  Ui::SetGadgetText(D().Status, FindDialogDoneText(status, matches));
  // Set in both directions, so a later search without matches disables the button that an earlier
  // one enabled.
  Ui::DisableGadget(FmFindIds::ViewInPanel, matches < 1);
  if (matches >= 1) Ui::SetActiveGadget(FmFindIds::ViewInPanel);
}

void FindFilesDialogMessage(const std::u16string& text) {
  if (IsOpen()) Ui::SetGadgetText(D().Status, text);
}

void CloseFindFilesDialog() {
  if (!IsOpen()) return;
  // The search is cancelled while the window is still there; a progress or done report arriving
  // after the close is dropped by the IsOpen checks.
  if (IsFindFilesRunning()) CancelFindFiles();
  CloseFmDialog(FmDialogIds::FindFiles);
}
