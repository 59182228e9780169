// The Export with Data Sanitization dialog; see export_sanitizer_dialog.h.
#include "tabular/ui/export/export_sanitizer_dialog.h"

#include <vector>

#include "core/text/text_utf.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/editor/export/export_sanitizer_choices.h"
#include "tabular/writers/export_sanitizer.h"
#include "view/ui/editor_canvas.h"

namespace {

constexpr int kWidth = 580, kHeight = 440;

// A label's index is the rule code kept in a column's rule and used as the combo's state, so the
// order must not change. The count 8 is repeated in the range check of OnEvent.
const char16_t* const kRuleLabels[8] = {
    u"none (Keep Original Value)",
    u"hash (SHA-256 with Salt, JOIN-preserving)",
    u"mask_email (user_***@example.com)",
    u"mask_card (****-****-****-1234)",
    u"synthetic_name (Deterministic Fake Name)",
    u"synthetic_email (user_<hash>@domain)",
    u"synthetic_phone (+1-555-01XX)",
    u"synthetic_card (4000-1234-5678-XXXX)",
};

// One set for the whole process: it is filled while the dialog is open and back at -1 afterwards,
// so two of these dialogs cannot run at once.
ExportSanitizerDialogControls g_c;

// The rules being edited and the outcome; done ends the loop, and result becomes 1 only through
// Proceed.
struct DialogState {
  std::vector<ExportSanitizerColumn> columns;
  int result = 0;
  bool done = false;
};

Ui::Place At(int window, int x, int y, int w, int h) { return Ui::Place{window, -1, x, y, w, h}; }

int SelectedRow() { return int(Ui::GetGadgetState(g_c.list)); }

// Applies one event to the state and tells the modal loop how to go on. Proceed, Cancel and the
// close box all set done, which also makes the caller read the salt.
int OnEvent(DialogState& st, const Ui::UiEvent& e) {
  if (e.window != g_c.window) return Ui::Modal_Keep;
  if (e.kind == Ui::Ev_CloseWindow) {
    st.done = true;
    return Ui::Modal_End;
  }
  if (e.kind != Ui::Ev_Gadget) return Ui::Modal_Continue;
  const int row = SelectedRow();
  if (e.gadget == g_c.list && row >= 0 && size_t(row) < st.columns.size()) {
    // Selecting a row loads its rule into the combo, so the combo shows the rule of the selected
    // column.
    Ui::SetGadgetState(g_c.rule, st.columns[size_t(row)].rule);
  } else if (e.gadget == g_c.rule && e.type == Ui::TypeChange) {
    const int64_t code = Ui::GetGadgetState(g_c.rule);
    // Either index can be -1 without a selection, and both are checked before the rule is stored.
    if (row >= 0 && size_t(row) < st.columns.size() && code >= 0 && code < 8) {
      st.columns[size_t(row)].rule = code;
      // The list keeps no text of its own: it asks the provider, which reads the columns, so a
      // repaint is enough to show the new rule.
      Ui::RepaintGadgetNow(g_c.list);
    }
  } else if (e.gadget == g_c.copySalt) {
    Ui::SetClipboardText(Ui::GetGadgetText(g_c.salt));
  } else if (e.gadget == g_c.newSalt) {
    Ui::SetGadgetText(g_c.salt, GenerateExportSalt());
  } else if (e.gadget == g_c.proceed) {
    st.result = 1;
    st.done = true;
    return Ui::Modal_End;
  } else if (e.gadget == g_c.cancel) {
    st.done = true;
    return Ui::Modal_End;
  }
  return Ui::Modal_Continue;
}

}  // namespace

const ExportSanitizerDialogControls& ExportSanitizerDialogGadgets() { return g_c; }

int ExportSanitizerRulesDialog(EditorSession* session, ExportSanitizerChoice& choice) {
  if (!session) return 0;
  DialogState st;
  st.columns = ExportSanitizerColumns(session);
  if (!Ui::IsWindow(kEditorMainWindow)) {
    choice.rules = ExportSanitizerRulesText(st.columns);
    choice.salt = GenerateExportSalt();
    return 1;
  }
  g_c = ExportSanitizerDialogControls{};
  const int w = Ui::OpenWindow(Ui::Any, 0, 0, kWidth, kHeight, u"Export Data Sanitizer Rules",
                               Ui::Window_ScreenCentered, kEditorMainWindow);
  // A window that cannot be opened counts as a cancel, and the choice stays untouched.
  if (w < 0) return 0;
  g_c.window = w;
  Ui::TextGadget(Ui::Any, At(w, 15, 12, kWidth - 30, 20),
                 u"Configure per-column masking, hashing, and synthetic data substitution for export:");
  g_c.list = Ui::VirtualListGadget(Ui::Any, At(w, 15, 36, kWidth - 30, 260),
                                   {u"Col #", u"Column Name", u"Sanitization Rule"}, {50, 220, 240});
  // The provider holds a reference to the local state, so the list may ask for rows only while
  // this function runs. Rows count from 0 and are shown from 1.
  Ui::SetVirtualListProvider(g_c.list, [&st](int64_t row, int column) -> std::u16string {
    if (row < 0 || size_t(row) >= st.columns.size()) return {};
    const ExportSanitizerColumn& c = st.columns[size_t(row)];
    if (column == 0) return Utf8ToUtf16(std::to_string(row + 1));
    if (column == 1) return c.name;
    return SanitizeRuleName(c.rule);
  });
  Ui::SetVirtualListRowCount(g_c.list, int64_t(st.columns.size()));
  Ui::TextGadget(Ui::Any, At(w, 15, 310, 78, 20), u"Export Salt:");
  g_c.salt = Ui::StringGadget(Ui::Any, At(w, 95, 308, 320, 24), GenerateExportSalt());
  g_c.copySalt = Ui::ButtonGadget(Ui::Any, At(w, 425, 308, 65, 24), u"Copy Salt");
  g_c.newSalt = Ui::ButtonGadget(Ui::Any, At(w, 495, 308, 65, 24), u"New Salt");
  g_c.rule = Ui::ComboBoxGadget(Ui::Any, At(w, 15, 348, 260, 24));
  for (const char16_t* label : kRuleLabels) Ui::AddGadgetItem(g_c.rule, -1, label);
  g_c.proceed = Ui::ButtonGadget(Ui::Any, At(w, kWidth - 200, kHeight - 42, 85, 28), u"Proceed", Ui::Button_Default);
  g_c.cancel = Ui::ButtonGadget(Ui::Any, At(w, kWidth - 100, kHeight - 42, 85, 28), u"Cancel");
  // The first row is selected and its rule shown from the start, so the combo can be used before
  // any click in the list.
  if (!st.columns.empty()) {
    Ui::SetGadgetState(g_c.list, 0);
    Ui::SetGadgetState(g_c.rule, st.columns[0].rule);
  }

  Ui::ModalDialog dialog;
  dialog.window = w;
  dialog.owner = kEditorMainWindow;
  // Turns false once a handler has set done.
  dialog.onIdle = [&st] { return !st.done; };
  // The salt is read before the dialog's window closes.
  std::u16string salt;
  dialog.onEvent = [&st, &salt](const Ui::UiEvent& e) {
    const int step = OnEvent(st, e);
    // Cancel and close store the salt as well, but the result check below returns before it is
    // used.
    if (st.done) salt = Ui::GetGadgetText(g_c.salt);
    return step;
  };
  Ui::RunModalDialog(dialog);
  g_c = ExportSanitizerDialogControls{};
  // The choice is written only after this check, so a cancelled dialog leaves the caller's values
  // as they were.
  if (!st.result) return 0;
  choice.rules = ExportSanitizerRulesText(st.columns);
  choice.salt = salt;
  return 1;
}
