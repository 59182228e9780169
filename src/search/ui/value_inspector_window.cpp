// The value inspector window; see value_inspector_window.h.
#include "search/ui/value_inspector_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/gadgets/ui_tree.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/inspect/json_document.h"
#include "search/inspect/value_inspector.h"
#include "search/inspect/value_inspector_report.h"
#include "tabular/fields/csv_fields.h"
#include "view/grid/grid_columns.h"
#include "view/open/session_text_range.h"
#include "view/state/caret_state.h"

namespace {

// Picks a text from the session, has it analysed and shows the findings in a tabbed modal window.
// ShowSmartValueInspector sets the order: ChooseInspectorValue yields the value and its origin,
// InspectValue fills the result, BuildWindow turns it into gadgets, and the modal loop passes
// events to InspectorEvent or InspectorOtherEvent. The result is a local of that call and the copy
// buttons read it during the loop, so it may be freed only after the loop has ended.
constexpr int kOwnerWindow = 1;     // the main window
constexpr int kMenuEscape = 0x7E66; // the window's Esc shortcut
constexpr int kWidth = 560, kHeight = 480;

// Strips U+0020 only, so tabs at the ends stay. A text of nothing but spaces moves the start up to
// the end and gives an empty string.
std::u16string TrimSpaces(const std::u16string& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] == u' ') ++from;
  while (to > from && text[to - 1] == u' ') --to;
  return text.substr(from, to - from);
}

// The runtime's text fields break lines at LF.
std::u16string ForDisplay(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  // A CR goes only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out += text[i];
  return out;
}

// The shown text passes through ForDisplay, so it can differ from what "Copy Raw Value" puts on
// the clipboard, which is the raw value itself with its CRs.
int ReadOnlyText(int tab, const std::u16string& text) {
  const int g = Ui::EditorGadget(Ui::Any, Ui::Place{Ui::GadgetWindow(tab), tab, 8, 8, 518, 350}, Ui::Editor_ReadOnly);
  Ui::SetGadgetText(g, ForDisplay(text));
  return g;
}

// Gadget ids that BuildWindow hands on to the event handler; -1 stands for a gadget not yet
// created.
struct InspectorGadgets {
  int panel = -1, copyRaw = -1, copyDecoded = -1, close = -1;
};

// Builds all six tabs whatever the value turned out to be. They must be added in the order of
// InspectorTab, because the last panel call selects a tab by that number.
InspectorGadgets BuildWindow(int window, const InspectorResult& r) {
  InspectorGadgets g;
  Ui::TextGadget(Ui::Any, Ui::Place{window, -1, 12, 10, 536, 20}, InspectorInfoLine(r));
  g.panel = Ui::PanelGadget(Ui::Any, Ui::Place{window, -1, 10, 34, 540, 395});
  ReadOnlyText(Ui::AddPanelTab(g.panel, Ui::Any, u"Overview"), InspectorOverviewText(r));

  const int claims = Ui::AddPanelTab(g.panel, Ui::Any, u"JWT Claims");
  Ui::StringGadget(Ui::Any, Ui::Place{window, claims, 10, 10, 514, 24}, InspectorJwtHeaderLine(r), Ui::String_ReadOnly);
  const int list = Ui::VirtualListGadget(Ui::Any, Ui::Place{window, claims, 10, 40, 514, 318},
                                         {u"Claim", u"Decoded Value"}, {120, 370});
  // The list asks for cells after this function has returned, so the rows live in a shared vector
  // that the provider keeps alive; copies of the provider share it.
  auto rows = std::make_shared<std::vector<std::pair<std::u16string, std::u16string>>>(InspectorClaimRows(r));
  Ui::SetVirtualListProvider(list, [rows](int64_t row, int column) -> std::u16string {
    if (row < 0 || size_t(row) >= rows->size()) return {};
    return column == 0 ? (*rows)[size_t(row)].first : (*rows)[size_t(row)].second;
  });
  Ui::SetVirtualListRowCount(list, int64_t(rows->size()));

  const int treeTab = Ui::AddPanelTab(g.panel, Ui::Any, u"JSON Tree");
  const int tree = Ui::TreeGadget(Ui::Any, Ui::Place{window, treeTab, 10, 10, 514, 348});
  // Plain JSON is tested first. For a JWT the payload's text is parsed here, and if that fails the
  // tree stays empty.
  if (r.isJson) {
    FillJsonInspectorTree(tree, r.jsonDocument, u"root", 0);
  } else if (!r.isJwt) {
    Ui::AddTreeItem(tree, u"(Not a JSON document)", 0);
  } else {
    JsonValue payload;
    if (ParseJsonDocument(r.jwtPayloadJson, payload)) FillJsonInspectorTree(tree, payload, u"payload", 0);
  }
  Ui::ExpandAllTreeItems(tree, true);

  ReadOnlyText(Ui::AddPanelTab(g.panel, Ui::Any, u"Decoded"), InspectorDecodedText(r));
  ReadOnlyText(Ui::AddPanelTab(g.panel, Ui::Any, u"Timestamp"), InspectorTimestampText(r));
  ReadOnlyText(Ui::AddPanelTab(g.panel, Ui::Any, u"Raw Value"), r.rawValue);
  // The recommended kind doubles as the tab number. The clamp ends at Timestamp (4), so a kind of
  // 5 selects Timestamp and the Raw Value tab is never opened first.
  Ui::SetGadgetState(g.panel, std::clamp<int64_t>(r.primaryKind, kInspectorOverview, kInspectorTimestamp));

  g.copyRaw = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 10, 440, 150, 26}, u"Copy Raw Value");
  g.copyDecoded = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 170, 440, 150, 26}, u"Copy Decoded Value");
  g.close = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 450, 440, 100, 26}, u"Close (Esc)");
  // Esc arrives as a menu event with this id, which InspectorEvent treats like the close box.
  Ui::AddKeyboardShortcut(window, Ui::VK_Escape, kMenuEscape);
  return g;
}

// Input meant for the owner is stale while the owner is disabled; its timers, size changes and
// posted events still run.
bool OwnerInput(const Ui::UiEvent& e) {
  return e.window == kOwnerWindow && e.kind < Ui::Ev_FirstCustom && e.kind != Ui::Ev_Timer &&
         e.kind != Ui::Ev_SizeWindow;
}

// The window's own events: Close, Esc and the two copy buttons.
int InspectorEvent(const Ui::UiEvent& e, const InspectorGadgets& g, const InspectorResult& r) {
  if (e.kind == Ui::Ev_CloseWindow) return Ui::Modal_End;
  if (e.kind == Ui::Ev_Menu && e.menu == kMenuEscape) return Ui::Modal_End;
  // An event without a type counts as a click too; other gadget events, such as those from the
  // list or the tree with a type of their own, are ignored.
  if (e.kind != Ui::Ev_Gadget || (e.type != Ui::TypeLeftClick && e.type != Ui::TypeNone)) return Ui::Modal_Continue;
  if (e.gadget == g.close) return Ui::Modal_End;
  if (e.gadget == g.copyRaw) Ui::SetClipboardText(r.rawValue);
  if (e.gadget == g.copyDecoded) Ui::SetClipboardText(InspectorCopyDecodedText(r));
  return Ui::Modal_Continue;
}

// Events of other windows are routed on or, without a router, kept to be queued again; a close
// request of the owner ends the inspector and is queued again after it.
int InspectorOtherEvent(const Ui::UiEvent& e) {
  // This test has to come before OwnerInput, which would otherwise take the owner's close request
  // for stale input and drop it.
  if (e.kind == Ui::Ev_CloseWindow && e.window == kOwnerWindow) return Ui::Modal_KeepAndEnd;  // the program is to end
  if (OwnerInput(e)) return Ui::Modal_Continue;
  if (G_InspectorWindowSlots.routeOtherEvent) {
    // The router runs inside the modal loop, so what it handles takes effect while the inspector
    // is still open.
    G_InspectorWindowSlots.routeOtherEvent(e);
    return Ui::Modal_Continue;
  }
  return e.kind >= Ui::Ev_FirstCustom ? Ui::Modal_Keep : Ui::Modal_Continue;
}

}  // namespace

// Resets the origin first, so a value that is not a cell leaves row and column at -1. The sources
// are tried in order: table cell, selection, caret line. In table mode the cell is final, even
// when it is empty.
std::u16string ChooseInspectorValue(EditorSession* s, InspectorResult& where) {
  where.row = where.column = -1;
  where.columnName.clear();
  where.csvCell = 0;
  if (!s) return {};
  if (TableModeOf(s).CsvTableMode) {
    const int64_t row = std::max<int64_t>(0, TableModeOf(s).CsvCursorRow);
    // The cursor counts columns as displayed, while CsvFieldAt takes the column's place in the
    // data; a negative result falls back to column 0.
    const int64_t column = std::max<int64_t>(0, CsvDisplayToDataColumn(s, TableModeOf(s).CsvCursorColumn));
    const std::u16string& delimiter = TableModeOf(s).CsvDelimiter;
    // On row 0 the cell is itself the heading, so it also serves as the column name without a
    // second lookup.
    const std::u16string cell = CsvFieldAt(GetSessionLine(s, row), delimiter, column);
    where.row = row;
    where.column = column;
    where.columnName = row == 0 ? cell : CsvFieldAt(GetSessionLine(s, 0), delimiter, column);
    // A blank heading gets a one-based name: data column 2 becomes "Column 3".
    if (where.columnName.empty()) where.columnName = u"Column " + FormatIntU16(column + 1);
    where.csvCell = 1;
    return cell.substr(0, size_t(kInspectorMaxValueChars));
  }
  const SessionCaretState& c = CaretOf(s);
  // A selection whose ends coincide is empty and falls through to the caret line.
  if (c.hasStreamSelection && c.selectionAnchor != c.selectionActive) {
    // The anchor may lie after the active end: anchor 50 and active 20 give start 20 and length
    // 30. The length is capped before the text is fetched, so a huge selection is not read whole.
    const int64_t start = std::min(c.selectionAnchor, c.selectionActive);
    const int64_t length = std::min<int64_t>(std::max(c.selectionAnchor, c.selectionActive) - start, kInspectorMaxValueChars);
    return GetSessionTextRange(s, start, length);
  }
  // Trimming comes before the cut, so leading spaces do not use up the character limit.
  return TrimSpaces(GetSessionLine(s, c.caretLine)).substr(0, size_t(kInspectorMaxValueChars));
}

// Flattens the value into texts with levels, then adds them one by one. AddTreeItem gets a level
// but no parent, so the nesting depends on keeping the items in this order.
void FillJsonInspectorTree(int tree, const JsonValue& value, const std::u16string& label, int depth) {
  std::vector<JsonTreeItem> items;
  JsonInspectorTreeItems(value, label, depth, items);
  for (const JsonTreeItem& item : items) Ui::AddTreeItem(tree, item.text, item.depth);
}

int ShowSmartValueInspector(EditorSession* s) {
  if (!s) return 0;
  InspectorResult origin;
  const std::u16string value = ChooseInspectorValue(s, origin);
  InspectorResult r;
  InspectValue(value, r);
  // The origin was held in a result of its own and is copied in after the analysis, before the
  // title and the gadgets read it.
  r.row = origin.row;
  r.column = origin.column;
  r.columnName = origin.columnName;
  r.csvCell = origin.csvCell;
  if (!Ui::IsWindow(kOwnerWindow) || Ui::IsEventWindow(kOwnerWindow)) {
    FreeInspectorResult(r);
    return 1;
  }
  // Centres on the owner: at x 100 and 1200 wide, the window goes to 100 + (1200 - 560) / 2 = 420.
  // An owner narrower than the window can give a negative position, which is raised to 0 on
  // opening.
  const int x = Ui::WindowX(kOwnerWindow) + (Ui::WindowWidth(kOwnerWindow) - kWidth) / 2;
  const int y = Ui::WindowY(kOwnerWindow) + (Ui::WindowHeight(kOwnerWindow) - kHeight) / 2;
  // Opened invisible so that BuildWindow can fill it before it appears.
  const int window = Ui::OpenWindow(Ui::Any, std::max(0, x), std::max(0, y), kWidth, kHeight, InspectorWindowTitle(r),
                                    Ui::Window_Tool | Ui::Window_Invisible, kOwnerWindow);
  if (window < 0) {
    FreeInspectorResult(r);
    return 0;
  }
  const InspectorGadgets gadgets = BuildWindow(window, r);
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = kOwnerWindow;
  dialog.pollMs = -1;
  dialog.onShown = [window] {
    if (G_InspectorOpenedForTest) G_InspectorOpenedForTest(window);
  };
  // Captures the gadgets and the result by reference, which holds because both outlive the modal
  // run below.
  dialog.onEvent = [&](const Ui::UiEvent& e) { return InspectorEvent(e, gadgets, r); };
  dialog.onOtherEvent = InspectorOtherEvent;
  Ui::RunModalDialog(dialog);
  FreeInspectorResult(r);
  return 1;
}
