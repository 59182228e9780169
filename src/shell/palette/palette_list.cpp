// Palette list rules and command categories; see palette_list.h.
#include "shell/palette/palette_list.h"

#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/palette/command_palette.h"

std::u16string CommandCategoryName(int64_t id) {
  if (id == Cmd_CheckForUpdates) return u"Help";
  if (id >= Cmd_New && id <= Cmd_Exit) return u"File";
  if ((id >= Cmd_Undo && id <= Cmd_SelectAll) || (id >= Cmd_Uppercase && id <= Cmd_RemoveDuplicateLines))
    return u"Edit";
  if ((id >= Cmd_Find && id <= Cmd_ClearLineRange) || id == Cmd_GoToLine) return u"Search";
  if (id >= Cmd_ToggleBookmark && id <= Cmd_ClearAllBookmarks) return u"Bookmarks";
  if ((id >= Cmd_NoWrap && id <= Cmd_SplitHorizontal) || id == Cmd_MarkdownEditorOnly || id == Cmd_MarkdownSplit ||
      id == Cmd_MarkdownPreviewOnly)
    return u"View";
  if (id >= Cmd_NextFile && id <= Cmd_CloseAll) return u"Window";
  if (id >= Cmd_StartMacroRecording && id <= Cmd_NextDiffHunk) return u"Tools";
  if (id == Cmd_JsonOpenAsGrid) return u"JSON";
  if (id >= Cmd_RunScript && id <= Cmd_LastScript) return u"Script";
  if (id == Cmd_About) return u"Help";
  if (id >= Cmd_DocumentStart && id <= Cmd_DocumentEnd) return u"Caret";
  return u"Command";
}

int64_t PaletteVisibleRows() {
  if (!Ui::IsGadget(kPaletteListGadget)) return 1;
  const int64_t rows = Ui::GadgetHeight(kPaletteListGadget) / kPaletteRowHeight;
  return rows < 1 ? 1 : rows;
}

int64_t PaletteMaxTop() {
  const int64_t top = G_PaletteItemCount - PaletteVisibleRows();
  return top < 0 ? 0 : top;
}

int ClampPaletteState() {
  if (G_PaletteSelected >= G_PaletteItemCount) G_PaletteSelected = G_PaletteItemCount - 1;
  if (G_PaletteItemCount < 1) G_PaletteSelected = -1;
  if (G_PaletteTop < 0) G_PaletteTop = 0;
  if (G_PaletteTop > PaletteMaxTop()) G_PaletteTop = PaletteMaxTop();
  if (G_PaletteHover >= G_PaletteItemCount) G_PaletteHover = -1;
  return 0;
}

int ScrollCommandPaletteToSelection() {
  ClampPaletteState();
  if (G_PaletteSelected >= 0) {
    const int64_t rows = PaletteVisibleRows();
    if (G_PaletteSelected < G_PaletteTop) G_PaletteTop = G_PaletteSelected;
    else if (G_PaletteSelected >= G_PaletteTop + rows) G_PaletteTop = G_PaletteSelected - rows + 1;
  }
  ClampPaletteState();
  return 0;
}

int64_t CommandPaletteHitTest(int x, int y) {
  if (!Ui::IsGadget(kPaletteListGadget) || x < 0 || y < 0) return -1;
  if (x >= Ui::GadgetWidth(kPaletteListGadget) || y >= Ui::GadgetHeight(kPaletteListGadget)) return -1;
  const int64_t index = G_PaletteTop + y / kPaletteRowHeight;
  return index >= 0 && index < G_PaletteItemCount ? index : -1;
}

int RunPaletteSelection(int* quitFlag) {
  if (G_PaletteItemCount < 1 || G_PaletteSelected < 0 || G_PaletteSelected >= G_PaletteItemCount ||
      G_PaletteSelected >= int64_t(G_PaletteItemIds.size()))
    return 0;
  const int64_t id = G_PaletteItemIds[size_t(G_PaletteSelected)];
  if (id <= 0 || id == Cmd_CommandPalette) return 0;
  HideCommandPalette(1);
  if (!IsBackgroundOpRunning()) return ExecuteCommand(int(id), quitFlag);
  if (id != Cmd_CancelOperation && id != Cmd_Exit) return 0;
  CancelBackgroundOperation();
  return 1;
}

std::u16string FitTextWithEllipsis(const std::u16string& text, int maxWidth) {
  if (maxWidth <= 0) return {};
  if (Ui::TextWidth(text) <= maxWidth) return text;
  static const std::u16string kEllipsis = u"...";
  if (Ui::TextWidth(kEllipsis) > maxWidth) return {};
  // The longest start that fits with "..." (widths grow with the length, so halve the range):
  // a start of length lo fits (0 trivially), one of length hi does not.
  size_t lo = 0, hi = text.size();
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Ui::TextWidth(text.substr(0, mid) + kEllipsis) <= maxWidth) lo = mid;
    else hi = mid;
  }
  if (lo > 0 && IsLowSurrogate(text[lo])) --lo;  // never split a surrogate pair
  return lo == 0 ? std::u16string() : text.substr(0, lo) + kEllipsis;
}
