// The status bar's fields and popup menus; see status_bar_fields.h.
#include "shell/bars/status_bar_fields.h"

#include <algorithm>
#include <string>

#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/ascii_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "view/wiring/view_settings.h"

namespace {

// Turns a click on the status line into a field number and a popup choice into a changed setting.
// HandleStatusBarClickAt checks the bounds and the time, StatusBarFieldAt finds the character
// under the point, and StatusTextFieldAtColumn maps it to the field that is passed to
// DisplayStatusPopup. The four popup menus share one set of item ids, so a single pass sets their
// check marks and HandleStatusBarPopupCommand serves them all. This flag and the time below are
// the click state kept between calls.
bool g_hadClick = false;
// Has a meaning only once g_hadClick is set; without that flag a first click at a clock value
// below the gap would be swallowed.
int64_t g_lastClickMs = 0;

bool StatusControl() { return Ui::HasGuiContext() && Ui::IsGadget(Gadget_StatusBar); }

// Fills a popup or a submenu alike, with the same ids in both.
void AddEncodingItems(int menu) {
  Ui::AddMenuItem(menu, StatusItem_Utf8, u"UTF-8", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Utf16Le, u"UTF-16 LE", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Utf16Be, u"UTF-16 BE", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Ansi, u"ANSI", Ui::MenuItem_Checkable);
}
void AddLineEndItems(int menu) {
  Ui::AddMenuItem(menu, StatusItem_Lf, u"LF", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Crlf, u"CRLF", Ui::MenuItem_Checkable);
}
void AddTabItems(int menu) {
  Ui::AddMenuItem(menu, StatusItem_UseTabs, u"Use Tabs", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_UseSpaces, u"Use Spaces", Ui::MenuItem_Checkable);
  Ui::AddMenuSeparator(menu);
  Ui::AddMenuItem(menu, StatusItem_Size2, u"Size 2", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Size4, u"Size 4", Ui::MenuItem_Checkable);
  Ui::AddMenuItem(menu, StatusItem_Size8, u"Size 8", Ui::MenuItem_Checkable);
}

// A size below 1 becomes the default 4, not 1, while one above 16 is cut to 16: 0 gives 4 and 40
// gives 16.
void NormalizeTabSettings() {
  if (G_TabSize < 1) G_TabSize = 4;
  if (G_TabSize > 16) G_TabSize = 16;
  G_UseSpacesForTabs = G_UseSpacesForTabs ? 1 : 0;
}

}  // namespace

// In "Enc: UTF-8    EOL: LF" the first label is at 0 and the gap at 10, so columns 1 to 10 give
// field 1. Columns 11 to 14 are the gap and give 0, and 15 to 21 give field 2.
int StatusTextFieldAtColumn(std::u16string_view text, int64_t column) {
  const std::u16string lower = AsciiLowerCopy(text);
  static constexpr struct {
    int field;
    std::u16string_view label;
  } kFields[] = {{4, u"[open in grid]"}, {1, u"enc:"}, {2, u"eol:"}, {5, u"encoding errors:"}, {3, u"tab:"}};
  // The first matching entry wins. The grid label is listed first, so it is found even where it
  // lies inside the span of another field.
  for (const auto& f : kFields) {
    const size_t at = lower.find(f.label);
    if (at == std::u16string::npos) continue;
    size_t end = at + f.label.size();
    if (f.field != 4) {
      const size_t gap = lower.find(u"    ", end);
      // The last field on the line has no gap after it and runs to the end of the text.
      end = gap == std::u16string::npos ? lower.size() : gap;
    }
    // Columns count from 1: the label's first character is column at + 1.
    if (column >= int64_t(at) + 1 && column < int64_t(end) + 1) return f.field;
  }
  return 0;
}

int StatusBarFieldAt(int x) {
  if (!StatusControl()) return 0;
  const std::u16string text = Ui::GetGadgetText(Gadget_StatusBar);
  const int width = Ui::GadgetWidth(Gadget_StatusBar);
  if (text.empty() || width <= 0) return 0;
  // The character under the point, measured with the control's font (the fields of a line much
  // shorter than the bar are where they are drawn); a point beside the text is on no field.
  const int index = Ui::GadgetTextIndexAt(Gadget_StatusBar, std::clamp(x, 0, width));
  // The index counts from 0 and the column from 1.
  return index >= 0 ? StatusTextFieldAtColumn(text, index + 1) : 0;
}

int HandleStatusBarClickAt(int x, int y) {
  if (!StatusControl()) return 0;
  const int gx = Ui::GadgetX(Gadget_StatusBar), gy = Ui::GadgetY(Gadget_StatusBar);
  if (x < gx || y < gy || x >= gx + Ui::GadgetWidth(Gadget_StatusBar) || y >= gy + Ui::GadgetHeight(Gadget_StatusBar))
    return 0;
  const int64_t now = StatusClockNow();
  // A swallowed click does not renew the time. With clicks at 0, 100 and 130 ms, the second is
  // swallowed and the third accepted, as it is 130 ms after the first.
  if (g_hadClick && now - g_lastClickMs < kStatusClickGapMs) return 1;
  g_hadClick = true;
  g_lastClickMs = now;
  // A click on the bar but beside every field still gets here, with field 0.
  DisplayStatusPopup(StatusBarFieldAt(x - gx));
  return 1;
}

void BuildStatusBarPopupMenus() {
  if (!Ui::HasGuiContext()) return;
  bool built = true;
  // One missing menu is enough to rebuild all four, so handles copied from G_StatusPopupMenus
  // earlier may no longer hold.
  for (int menu : G_StatusPopupMenus) built = built && menu && Ui::IsMenu(menu);
  if (built) return;
  for (int& menu : G_StatusPopupMenus) {
    if (menu && Ui::IsMenu(menu)) Ui::FreeMenu(menu);
    menu = Ui::CreatePopupMenu();
  }
  const int full = G_StatusPopupMenus[0];
  AddEncodingItems(Ui::AddSubMenu(full, u"Encoding"));
  AddLineEndItems(Ui::AddSubMenu(full, u"EOL"));
  AddTabItems(Ui::AddSubMenu(full, u"Tab"));
  AddEncodingItems(G_StatusPopupMenus[1]);
  AddLineEndItems(G_StatusPopupMenus[2]);
  AddTabItems(G_StatusPopupMenus[3]);
}

void UpdateStatusBarMenuStates() {
  NormalizeTabSettings();
  if (!Ui::HasGuiContext()) return;
  EditorSession* s = SessionManager::GetCurrentSession();
  // Without a session the kind is 0, which checks neither LF nor CRLF.
  const int64_t lineEnds = s ? Document_Core::GetLineEndingKind(s->text) : 0;
  for (int menu : G_StatusPopupMenus) {
    if (!menu || !Ui::IsMenu(menu)) continue;
    // Item k stands for encoding id k + 1, so the item ids and the encoding ids must keep the same
    // order. Without a session these items are disabled and unchecked.
    for (int k = 0; k < 4; ++k) Ui::SetMenuItemStateBits(menu, StatusItem_Utf8 + k, s, s && s->encoding.saveEncoding == k + 1);
    Ui::SetMenuItemStateBits(menu, StatusItem_Lf, s, lineEnds == 1);
    Ui::SetMenuItemStateBits(menu, StatusItem_Crlf, s, lineEnds == 2);
    // The tab items stay enabled without a session because they act on global settings. A size
    // such as 3 checks none of the three size items.
    Ui::SetMenuItemStateBits(menu, StatusItem_UseTabs, true, !G_UseSpacesForTabs);
    Ui::SetMenuItemStateBits(menu, StatusItem_UseSpaces, true, G_UseSpacesForTabs != 0);
    Ui::SetMenuItemStateBits(menu, StatusItem_Size2, true, G_TabSize == 2);
    Ui::SetMenuItemStateBits(menu, StatusItem_Size4, true, G_TabSize == 4);
    Ui::SetMenuItemStateBits(menu, StatusItem_Size8, true, G_TabSize == 8);
  }
}

int HandleStatusBarPopupCommand(int id) {
  // The branches below rely on the order of the ids: each upper bound takes what the ones before
  // it left over.
  if (id < StatusItem_Utf8 || id > StatusItem_Size8) return 0;
  EditorSession* s = SessionManager::GetCurrentSession();
  if (id <= StatusItem_Ansi) {
    if (!s) return 1;
    // 1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE, 4 ANSI; the text stays as it is.
    Document_Core::ChooseSaveEncoding(s, TextEncodingId(id - StatusItem_Utf8 + 1));
    UpdateEncodingMenuChecks(s);
  } else if (id <= StatusItem_Crlf) {
    if (!s) return 1;
    const int64_t kind = id == StatusItem_Lf ? 1 : 2;
    // Choosing the kind the text already has does not mark the session as modified.
    if (kind != Document_Core::GetLineEndingKind(s->text)) {
      s->text.lineEndingKind = kind;
      SetSessionModified(1, s);
    }
  } else if (id <= StatusItem_UseSpaces) {
    // The live value and the stored setting are set together, so the choice works at once and is
    // there when the settings are saved.
    G_UseSpacesForTabs = AppConfig.Editor.UseSpacesForTabs = id == StatusItem_UseSpaces ? 1 : 0;
    Document_Core::MarkSettingsDirty();
  } else {
    const int64_t size = id == StatusItem_Size2 ? 2 : (id == StatusItem_Size4 ? 4 : 8);
    G_TabSize = AppConfig.Editor.TabSize = size;
    Document_Core::MarkSettingsDirty();
  }
  UpdateStatusBar();
  return 1;
}
