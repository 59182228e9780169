// Palette list rules and command categories; see palette_list.h.
#include "shell/palette/palette_list.h"

#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_dispatcher.h"

std::u16string CommandCategoryName(int64_t id) {
  if (id == 115) return u"Help";
  if (id >= 1 && id <= 22) return u"File";
  if ((id >= 23 && id <= 28) || (id >= 581 && id <= 585)) return u"Edit";
  if ((id >= 29 && id <= 37) || id == 580) return u"Search";
  if (id >= 586 && id <= 589) return u"Bookmarks";
  if ((id >= 38 && id <= 58) || id == 86 || id == 87 || id == 88) return u"View";
  if (id >= 59 && id <= 62) return u"Window";
  if (id >= 68 && id <= 81) return u"Tools";
  if (id == 139) return u"JSON";
  if (id >= 140 && id <= 194) return u"Script";
  if (id == 85) return u"Help";
  if (id >= 89 && id <= 119) return u"Caret";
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
  if (id <= 0 || id == kPaletteCommandId) return 0;
  if (G_PaletteSlots.hideCommandPalette) G_PaletteSlots.hideCommandPalette(1);
  if (!IsBackgroundOpRunning()) return ExecuteCommand(int(id), quitFlag);
  if (id != kCancelOperationId && id != kExitCommandId) return 0;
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
