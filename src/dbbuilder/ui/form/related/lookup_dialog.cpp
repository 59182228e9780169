// The foreign-key lookup dialog; see lookup_dialog.h.
#include "dbbuilder/ui/form/related/lookup_dialog.h"

#include <memory>
#include <optional>
#include <vector>

#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_job.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kLookupBackground = DbbRgb(35, 35, 35);

using LookupRows = std::vector<DbbLookupRow>;

// The dialog's list and the search that fills it. One search runs at a time; a "Search" pressed
// meanwhile runs once it ended, with the text typed last.
class LookupList {
 public:
  LookupList(sqlite3* db, std::u16string table, std::u16string key, std::u16string display, int list)
      : db_(db), table_(std::move(table)), key_(std::move(key)), display_(std::move(display)), list_(list) {
    Show(std::make_shared<LookupRows>());
  }

  void Search(const std::u16string& text) {
    if (job_.Busy()) {
      pending_ = text;
      return;
    }
    auto found = std::make_shared<LookupRows>();
    running_ = found;
    job_.Start(db_, [db = db_, table = table_, key = key_, display = display_, text, found](bool registered) {
      if (registered) *found = DbbLookupSearchRows(db, table, key, display, text);
    });
  }

  // A turn of the dialog's loop: shows the rows of a search that ended.
  void Poll() {
    if (!job_.TakeFinished()) return;
    Show(running_);
    running_.reset();
    if (pending_) {
      const std::u16string text = *pending_;
      pending_.reset();
      Search(text);
    }
  }

  // The key of the row (-1: the selected one); none outside the rows shown.
  std::optional<std::u16string> KeyAt(int64_t row) const {
    if (row < 0) row = Ui::GetGadgetState(list_);
    if (row < 0 || size_t(row) >= shown_->size()) return std::nullopt;
    return (*shown_)[size_t(row)].key;
  }

 private:
  void Show(std::shared_ptr<LookupRows> rows) {
    shown_ = std::move(rows);
    Ui::SetVirtualListProvider(list_, [rows = shown_](int64_t row, int column) -> std::u16string {
      if (row < 0 || size_t(row) >= rows->size()) return {};
      return column == 0 ? (*rows)[size_t(row)].key : (*rows)[size_t(row)].display;
    });
    Ui::SetVirtualListRowCount(list_, int64_t(shown_->size()));
    Ui::SetGadgetState(list_, -1);
  }

  sqlite3* db_;
  std::u16string table_, key_, display_;
  int list_;
  DbbDialogJob job_;  // declared after what its work reads, so it is waited for first
  std::shared_ptr<LookupRows> shown_;
  std::shared_ptr<LookupRows> running_;
  std::optional<std::u16string> pending_;
};

}  // namespace

std::u16string DBB_LookupDialog(int64_t parentWindow, sqlite3* db, const std::u16string& table,
                                const std::u16string& keyColumn, const std::u16string& displayColumn,
                                const std::u16string& currentValue) {
  if (!db || table.empty()) return currentValue;
  const int window = OpenDbbDialogWindow(parentWindow, 480, 360, u"Select " + table, kLookupBackground);
  if (window < 0) return currentValue;
  // The label is wide enough for its text in the fallback font too; the field still ends at 370.
  DbbDialogLabel(window, 16, 12, 50, 20, u"Search:");
  const int search = Ui::StringGadget(Ui::Any, Ui::Place{window, -1, 68, 10, 302, 24}, u"");
  const int searchButton = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 380, 10, 80, 24}, u"Search");
  const int list = Ui::VirtualListGadget(Ui::Any, Ui::Place{window, -1, 16, 45, 444, 255}, {keyColumn, displayColumn},
                                         {80, 340});
  const int ok = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 280, 315, 85, 28}, u"OK");
  const int cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 375, 315, 85, 28}, u"Cancel");

  LookupList rows(db, table, keyColumn, displayColumn, list);
  rows.Search(u"");
  std::u16string result = currentValue;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = parentWindow > 0 && Ui::IsWindow(int(parentWindow)) ? int(parentWindow) : -1;
  dialog.onShown = [search] { Ui::SetActiveGadget(search); };
  dialog.onIdle = [&rows] {
    rows.Poll();
    return true;
  };
  dialog.onEvent = [&](const Ui::UiEvent& e) {
    if (e.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    if (e.kind != Ui::Ev_Gadget) return int(Ui::Modal_Continue);
    const bool chosen = (e.gadget == ok && e.type == Ui::TypeLeftClick) ||
                        (e.gadget == list && e.type == Ui::TypeLeftDoubleClick);
    if (chosen) {
      if (const std::optional<std::u16string> key = rows.KeyAt(e.gadget == list ? int64_t(e.data) : -1)) result = *key;
      return int(Ui::Modal_End);
    }
    if (e.type != Ui::TypeLeftClick) return int(Ui::Modal_Continue);
    if (e.gadget == searchButton) rows.Search(Ui::GetGadgetText(search));
    return e.gadget == cancel ? int(Ui::Modal_End) : int(Ui::Modal_Continue);
  };
  Ui::RunModalDialog(dialog);
  return result;
}

}  // namespace Dbb
