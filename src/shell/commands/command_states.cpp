// Command states and menu checks; see command_states.h.
#include "shell/commands/command_states.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_encodings.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/startup/session_registry.h"

using Document_Core::G_DocumentHooks;

namespace {

template <class F, class... A>
int Ask(const F& slot, A&&... args) {
  return slot ? int(slot(std::forward<A>(args)...)) : 0;
}

bool In(int id, std::initializer_list<int> ids) {
  for (int x : ids)
    if (x == id) return true;
  return false;
}
bool Between(int id, int first, int last) { return id >= first && id <= last; }

int RunningKind() {
  return G_ActiveTab ? G_ActiveTab->runningKind.load() : G_RunningBackgroundKind.load();
}

bool LineFilterActive(EditorSession* s) { return s && Ask(G_DocumentHooks.isLineFilterActive, s); }
bool SideBySideDiff() { return Ask(G_DocumentHooks.isSideBySideDiffActive) != 0; }
bool GridView(EditorSession* s) { return s && s->table.CsvTableMode && Ask(G_DocumentHooks.isCsvGridView, s); }
bool HasPath(EditorSession* s) { return s && !s->path.empty(); }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}
bool MarkdownPath(EditorSession* s) {
  if (!s) return false;
  const std::string p = Trimmed(s->path);
  return !p.empty() && IsMarkdownFile(p);
}

bool SelectedColumnHidden(EditorSession* s) {
  if (!G_CommandServices.selectedCsvColumn || !G_CommandServices.csvDisplayToDataColumn) return false;
  const int column = G_CommandServices.csvDisplayToDataColumn(s, G_CommandServices.selectedCsvColumn(s));
  return s->table.CsvHiddenColumns.count(column) != 0;
}

// The grid commands 47, 48, 50, 101..104, 135 and 550..555.
bool GridCommandEnabled(EditorSession* s, int id) {
  if (!GridView(s)) return false;
  if (s->table.JsonGridMode && (In(id, {50, 102, 103, 135}) || Between(id, 550, 555))) return false;
  const bool editsCells = In(id, {102, 103, 550, 551, 552, 554, 555});
  if (IsSessionReadOnly(s) && (id == 50 || editsCells)) return false;
  if ((LineFilterActive(s) || s->liveTail.LiveTailEnabledState || SideBySideDiff()) && editsCells) return false;
  return true;
}

bool MainWindowUp() { return Ui::HasGuiContext() && Ui::IsWindow(kMainWindow); }
bool ToolbarUp() { return MainWindowUp() && Ui::ToolbarHeight(kMainWindow) > 0; }

void CheckItem(int id, bool on) { Ui::SetMenuItemChecked(kMainWindow, id, on); }

}  // namespace

CommandStateInputs ComputeCommandStateInputs(EditorSession* s) {
  CommandStateInputs in;
  in.busy = IsBackgroundOpRunning();
  in.blocked = in.busy && RunningKind() != kOpLineFilter;
  in.readOnlyView = (IsSessionReadOnly(s) || LineFilterActive(s) || (s && s->liveTail.LiveTailEnabledState) ||
                     SideBySideDiff())
                        ? 1
                        : 0;
  // The edit guard's own answer: a mapped large file with same-length edits saves them in place.
  in.canSave = s && s->stamp.modified && CommandUnavailableReason(u"Save", s, 1).empty();
  in.canUndo = s && !s->text.undoList.empty() && !in.readOnlyView;
  in.canRedo = s && !s->text.redoList.empty() && !in.readOnlyView;
  in.severalTabs = GetSessionCount() > 1;
  in.hasResult = Ask(G_CommandServices.searchResultSelected);
  in.hasHunks = Ask(G_CommandServices.diffHunkCount) > 0;
  return in;
}

int IsCommandEnabled(EditorSession* s, int id, const CommandStateInputs& in) {
  if (id == 77) return in.busy || Ask(G_CommandServices.commandPaletteVisible) || Ask(G_CommandServices.findBarVisible);
  const bool always = In(id, {22, 84, 85, 115}) || Between(id, 140, 194);
  // The wrap modes 38..41 and Reset Font Size 118 have no rule of their own: always enabled.
  const bool known = (Between(id, 1, 63) && !Between(id, 38, 41)) || Between(id, 68, 82) || Between(id, 86, 104) ||
                     Between(id, 119, 139) || id == 205 || id == 206 || Between(id, 550, 591);
  if (always || !known) return 1;
  if (in.busy) return 0;

  if (id == 134) return HasPath(s) && !IsFavoriteFile(s->path);
  if (id == 3) return in.canSave || (s && s->table.CsvTableMode && s->path.empty());
  if (id == 4)
    return !in.readOnlyView || (s && s->table.CsvTableMode && (!s->table.CsvHiddenColumns.empty() || s->path.empty()));
  if (Between(id, 6, 10)) return HasPath(s);
  if (id == 23) return !in.readOnlyView && in.canUndo;
  if (id == 24) return !in.readOnlyView && in.canRedo;
  if (In(id, {25, 27, 570, 33, 34}) || Between(id, 581, 585)) return !in.readOnlyView;
  if (id == 35) return in.hasResult;
  if (In(id, {139, 136, 137})) return s != nullptr;
  if (id == 42) return s && s->language.CurrentHostGrammarID == 6 && s->language.previewEnabled;
  if (id == 138) return s && s->table.csvCompareResult != nullptr;
  if (In(id, {47, 48, 50, 101, 102, 103, 104, 135}) || Between(id, 550, 555)) return GridCommandEnabled(s, id);
  if (id == 49) return GridView(s) && !s->table.CsvHiddenColumns.empty();
  if (id == 51 || id == 206)
    return GridView(s) && (!s->table.CsvFilterPatterns.empty() || Ask(G_CommandServices.csvColumnFilterApplied, s));
  if (Between(id, 52, 55))
    return GridView(s) && !s->table.JsonGridMode && !s->table.NdjsonGridMode && !s->table.ParquetGridMode &&
           !Ask(G_CommandServices.csvColumnFilterApplied, s) &&
           !SelectedColumnHidden(s);
  if (id == 63) return s && s->table.CsvTableMode && Ask(G_CommandServices.csvHasExportableView, s);
  if (id == 205) return Ask(G_CommandServices.exportMadeThisRun);
  if (id == 56) return IsSplitViewActive(s);
  if (id == 57 || id == 58) return !SideBySideDiff();
  if (Between(id, 86, 88)) return MarkdownPath(s);
  if (id == 59 || id == 60 || Between(id, 124, 132)) return in.severalTabs;
  if (id == 68) return !Ask(G_CommandServices.isMacroRecording);
  if (id == 69) return Ask(G_CommandServices.isMacroRecording);
  if (id == 70) return !Ask(G_CommandServices.isMacroRecording) && Ask(G_CommandServices.lastMacroStepCount) > 0;
  if (id == 71 || id == 73) return Ask(G_CommandServices.lastMacroStepCount) > 0;
  if (id == 80 || id == 81) return in.hasHunks;
  if (Between(id, 90, 98)) {
    const int64_t kind = s ? s->logLevels.detectedLogKind : 0;
    return s && (kind == 2 || kind == 3 || kind == 5 || kind == 6);
  }
  if (id == 99 || id == 100) return s && Ask(G_CommandServices.levelFilterShowsLines, s);
  if (id == 560 || id == 561) return s && s->encodingErrors.count > 0;
  // The rest (New, Open, Print, the encodings, Copy, Select All, find, the line range, the view
  // toggles, zoom, 133, Close, the macro dialogs, JSON formatting, diffs, Preferences, the tools,
  // 89 and 119) need only that nothing runs.
  return 1;
}

void RefreshCommandStates(EditorSession* s, const CommandStateInputs& in) {
  RegisterCommands();
  const bool menu = MainWindowUp();
  std::vector<std::pair<int, bool>> items;
  for (int id = 1; id < kCommandTableSize; ++id) {
    CommandEntry& e = CommandTable[size_t(id)];
    if (!e.registered) continue;
    e.enabled = IsCommandEnabled(s, id, in);
    if (menu && (Between(id, 1, 88) || Between(id, 90, 101) || id == 134)) items.emplace_back(id, e.enabled != 0);
  }
  if (menu) Ui::EnableMenuItems(kMainWindow, items);
  UpdateMarkdownModeCommands(s);
}

void UpdateCommandStates(EditorSession* s) {
  if (!s) return;
  const CommandStateInputs in = ComputeCommandStateInputs(s);
  RefreshCommandStates(s, in);
  if (ToolbarUp())
    for (int id : {1, 2, 3, 29, 30, 77, 86, 87, 88})
      Ui::EnableToolbarButton(kMainWindow, id, IsCommandRunnable(id) != 0);
  const int regexOff = in.blocked || (G_CommandServices.regexAvailable && !G_CommandServices.regexAvailable());
  if (G_CommandServices.setFindBarControlsEnabled)
    G_CommandServices.setFindBarControlsEnabled(in.blocked, regexOff, in.busy || in.readOnlyView);
  if (Ui::HasGuiContext())
    for (int gadget : {int(Gadget_SearchResultsList), int(Gadget_PaletteInput), int(Gadget_PaletteList)})
      if (Ui::IsGadget(gadget)) Ui::DisableGadget(gadget, in.busy != 0);
}

void UpdateEncodingMenuChecks(EditorSession* s) {
  Document_Core::G_OpenEncoding = NormalizeEncodingId(Document_Core::G_OpenEncoding, 1);
  if (s) {
    s->encoding.requestedEncoding = NormalizeEncodingId(s->encoding.requestedEncoding, 1);
    s->encoding.saveEncoding = NormalizeEncodingId(s->encoding.saveEncoding, 0);
  }
  if (!MainWindowUp()) return;
  for (int i = 0; i <= 4; ++i) {
    CheckItem(6 + i, s && s->encoding.requestedEncoding == i);
    CheckItem(11 + i, Document_Core::G_OpenEncoding == i);
  }
  for (int i = 1; i <= 4; ++i) CheckItem(15 + i, s ? s->encoding.saveEncoding == i : i == 1);
  CheckItem(20, s && s->encoding.writeUtf8Bom);
  CheckItem(21, s ? s->encoding.writeUtf16Bom != 0 : true);
}

void UpdateModeMenuChecks(EditorSession* s) {
  if (MainWindowUp()) {
    for (int mode = 0; mode <= 3; ++mode) CheckItem(38 + mode, G_WordWrapMode == mode);
    CheckItem(42, Ask(G_CommandServices.markdownPreviewWrap) != 0);
    CheckItem(43, LineFilterActive(s));
    CheckItem(44, s && s->table.CsvTableMode);
    CheckItem(45, s && s->liveTail.LiveTailEnabledState);
    CheckItem(46, Ask(G_CommandServices.indentGuidesShown) != 0);
    for (int mode = 0; mode <= 2; ++mode) CheckItem(56 + mode, s && s->view.splitMode == mode);
  }
  UpdateMarkdownModeCommands(s);
}

void UpdateMarkdownModeCommands(EditorSession* s) {
  const bool markdown = MarkdownPath(s);
  int mode = s ? int(s->language.previewMode) : -1;
  if (mode < 0 || mode > 2) mode = 0;
  const bool menu = MainWindowUp(), toolbar = ToolbarUp();
  for (int i = 0; i <= 2; ++i) {
    const int id = 86 + i;
    const bool enabled = markdown && IsCommandRunnable(id);
    const bool pressed = markdown && mode == i;
    if (toolbar) {
      Ui::EnableToolbarButton(kMainWindow, id, enabled);
      Ui::SetToolbarButtonChecked(kMainWindow, id, pressed);
    }
    if (menu) {
      Ui::EnableMenuItem(kMainWindow, id, enabled);
      CheckItem(id, pressed);
    }
  }
}

void RegisterCommandStateHooks() {
  G_DocumentHooks.updateCommandStates = UpdateCommandStates;
  G_DocumentHooks.updateEncodingMenuChecks = UpdateEncodingMenuChecks;
  G_DocumentHooks.updateModeMenuChecks = UpdateModeMenuChecks;
  G_SessionHooks.updateCommandStates = [] { UpdateCommandStates(CurrentSession()); };
}
