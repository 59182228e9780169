// The command palette; see command_palette.h.
#include "shell/palette/command_palette.h"

#include <algorithm>
#include <numeric>

#include "core/document/settings_record.h"
#include "core/text/ascii_text.h"
#include "core/text/fuzzy_match.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/main_loop.h"
#include "shell/palette/palette_list.h"
#include "shell/startup/session_registry.h"
#include "view/paint/draw_list.h"
#include "view/wiring/view_settings.h"
#include "search/editor/find/find_options.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"

namespace {

constexpr int kMaxScriptRows = Cmd_LastScript - Cmd_FirstScript + 1;

bool PanelExists() { return Ui::HasGuiContext() && Ui::IsGadget(Gadget_PaletteContainer); }
bool ListExists() { return Ui::HasGuiContext() && Ui::IsGadget(Gadget_PaletteList); }

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A channel-wise blend: n percent of b over a.
int Mix(int64_t a, int64_t b, int n) { return int(MixColors(a, 100 - n, b, n)); }

void Repaint() { DrawCommandPaletteList(); }

// The state as it was, to repaint only when something moved.
struct ListMark {
  int64_t selected = G_PaletteSelected, top = G_PaletteTop, hover = G_PaletteHover;
  bool Moved() const { return selected != G_PaletteSelected || top != G_PaletteTop || hover != G_PaletteHover; }
};

// The glyph of a command: a few one-pixel strokes in a size-pixel square at (x, y).
void DrawPaletteCommandIcon(int64_t id, int x, int y, int size, int color) {
  auto at = [&](int k) { return k * size / 13; };  // designed on 13 pixels
  auto line = [&](int x1, int y1, int x2, int y2) { Ui::LineXY(x + at(x1), y + at(y1), x + at(x2), y + at(y2), color); };
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::SetPenWidth(1);
  if (id == Cmd_CheckForUpdates || id == Cmd_About) {  // a question mark
    Ui::Arc(x + at(3), y + at(1), at(7), at(6), -90, 270, color);
    line(6, 7, 6, 9);
    line(6, 11, 6, 12);
  } else if (id == Cmd_Preferences) {  // a circle with a dot and eight spokes
    Ui::Circle(x + at(6), y + at(6), at(3), color);
    Ui::Plot(x + at(6), y + at(6), color);
    line(6, 0, 6, 2), line(6, 10, 6, 12), line(0, 6, 2, 6), line(10, 6, 12, 6);
    line(2, 2, 3, 3), line(9, 9, 10, 10), line(10, 2, 9, 3), line(2, 10, 3, 9);
  } else if (id >= Cmd_Find && id <= Cmd_ClearLineRange) {  // a magnifying glass
    Ui::Circle(x + at(5), y + at(5), at(4), color);
    line(8, 8, 12, 12);
  } else if (id >= Cmd_New && id <= Cmd_Exit) {  // a page with a folded corner
    line(2, 0, 8, 0), line(8, 0, 11, 3), line(11, 3, 11, 12), line(11, 12, 2, 12), line(2, 12, 2, 0);
    line(8, 0, 8, 3), line(8, 3, 11, 3);
  } else if (id >= Cmd_Undo && id <= Cmd_SelectAll) {  // two slanted strokes
    line(2, 11, 7, 1), line(6, 11, 11, 1);
  } else if ((id >= Cmd_NoWrap && id <= Cmd_SplitHorizontal) ||
             (id >= Cmd_MarkdownEditorOnly && id <= Cmd_MarkdownPreviewOnly)) {  // an eye
    Ui::Arc(x, y + at(3), at(12), at(10), 20, 140, color);
    Ui::Arc(x, y, at(12), at(10), 200, 140, color);
    Ui::SetDrawingMode(Ui::Draw_Default);
    Ui::Circle(x + at(6), y + at(6), std::max(1, at(1)), color);
  } else if (id >= Cmd_NextFile && id <= Cmd_CloseAll) {  // two overlapping rectangles
    Ui::Box(x + at(1), y + at(1), at(7), at(6), color);
    Ui::Box(x + at(4), y + at(5), at(8), at(7), color);
  } else if (id >= Cmd_DocumentStart && id <= Cmd_DocumentEnd) {  // a stroke with a short bar at its top
    line(6, 1, 6, 12), line(3, 1, 9, 1);
  } else {  // a small dot
    Ui::SetDrawingMode(Ui::Draw_Default);
    Ui::Box(x + at(5), y + at(5), std::max(2, at(3)), std::max(2, at(3)), color);
  }
  Ui::SetDrawingMode(Ui::Draw_Default);
}

}  // namespace

int IsPaletteCommand(int64_t id) {
  if (id < 1 || id >= kCommandTableSize || id == Cmd_Exit || id == Cmd_CommandPalette) return 0;
  return CommandTable[size_t(id)].registered ? 1 : 0;
}

void BuildScriptCommandList() {
  RegisterCommands();
  G_PaletteEntries.clear();
  for (int id = 1; id < kCommandTableSize; ++id) {
    if (!IsPaletteCommand(id)) continue;
    PaletteEntry e;
    e.id = id;
    e.label = CommandCategoryName(id) + u": " + CommandTable[size_t(id)].label;
    e.shortcut = CommandShortcutText(id);
    e.search = Utf16ToLower(e.label + u" " + e.shortcut);
    G_PaletteEntries.push_back(std::move(e));
  }
  ListUserScripts(&G_UserScripts);
  for (size_t i = 0; i < G_UserScripts.size() && i < size_t(kMaxScriptRows); ++i) {
    PaletteEntry e;
    e.id = Cmd_FirstScript + int64_t(i);
    e.label = u"Script: " + FileNameOf(Utf8ToUtf16(G_UserScripts[i]));
    e.search = Utf16ToLower(e.label);
    G_PaletteEntries.push_back(std::move(e));
  }
}

void PopulateCommandPalette(const std::u16string& text) {
  if (!ListExists()) return;
  const std::u16string typed(TrimBlanks(text));
  struct Scored {
    int64_t score;
    size_t entry;
  };
  std::vector<Scored> kept;
  for (size_t i = 0; i < G_PaletteEntries.size(); ++i) {
    const PaletteEntry& e = G_PaletteEntries[i];
    if (!IsCommandRunnable(int(e.id))) continue;
    if (const int64_t score = FuzzyMatchScore(typed, e.search); score > 0) kept.push_back({score, i});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return G_PaletteEntries[a.entry].label < G_PaletteEntries[b.entry].label;
  });
  if (kept.size() > size_t(kPaletteMaxItems)) kept.resize(size_t(kPaletteMaxItems));
  G_PaletteItemIds.clear();
  G_PaletteItemLabels.clear();
  G_PaletteItemShortcuts.clear();
  for (const Scored& s : kept) {
    const PaletteEntry& e = G_PaletteEntries[s.entry];
    G_PaletteItemIds.push_back(e.id);
    G_PaletteItemLabels.push_back(e.label);
    G_PaletteItemShortcuts.push_back(e.shortcut);
  }
  G_PaletteItemCount = int64_t(kept.size());
  G_PaletteSelected = kept.empty() ? -1 : 0;
  G_PaletteTop = 0;
  G_PaletteHover = -1;
  Repaint();
}

void ShowCommandPalette() {
  if (!PanelExists()) return;
  UpdateCommandStates(SessionManager::GetCurrentSession());
  BuildScriptCommandList();
  G_PaletteVisible = 1;
  UpdateCommandStates(SessionManager::GetCurrentSession());
  LayoutCommandPalette();
  Ui::HideGadget(Gadget_PaletteContainer, false);
  Platform_Input::BringGadgetToTop(Gadget_PaletteContainer);
  Ui::SetGadgetText(Gadget_PaletteInput, u"");
  PopulateCommandPalette(u"");
  Ui::SetActiveGadget(Gadget_PaletteInput);
}

void HideCommandPalette(int refocus) {
  if (!PanelExists()) return;
  Ui::HideGadget(Gadget_PaletteContainer, true);
  G_PaletteVisible = 0;
  G_PaletteHover = -1;
  UpdateCommandStates(SessionManager::GetCurrentSession());
  if (!refocus) return;
  const bool findBar = G_FindBarVisible != 0;
  const int target = findBar ? int(Gadget_FindField) : int(Gadget_EditorCanvas);
  if (Ui::IsGadget(target)) Ui::SetActiveGadget(target);
}

PaletteGeometry CommandPaletteGeometry(int w, int h, int top) {
  PaletteGeometry g;
  g.width = std::max(std::min({std::max(w * 65 / 100, 460), 900, w - 24}), 260);
  g.y = std::max(top + 44, 0);
  g.height = std::max(std::min({std::max(std::min(h - g.y - 40, 360), 180), h - 8}), 100);
  g.x = std::max((w - g.width) / 2, 0);
  return g;
}

int LayoutCommandPalette() {
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow) || !PanelExists()) return 1;
  // The runtime keeps the toolbar above the client area, so the panel's offset starts at 0.
  const PaletteGeometry g = CommandPaletteGeometry(Ui::WindowWidth(kMainWindow), Ui::WindowHeight(kMainWindow), 0);
  Ui::ResizeGadget(Gadget_PaletteContainer, g.x, g.y, g.width, g.height);
  Ui::ResizeGadget(Gadget_PaletteInput, 8, 8, g.width - 16, 24);
  Ui::ResizeGadget(Gadget_PaletteList, 8, 36, g.width - 16, std::max(g.height - 44, 60));
  Ui::HideGadget(Gadget_PaletteContainer, !G_PaletteVisible);
  if (G_PaletteVisible) {
    Platform_Input::BringGadgetToTop(Gadget_PaletteContainer);
    ScrollCommandPaletteToSelection();
    Repaint();
  }
  return 0;
}

void DrawCommandPaletteList() {
  if (!ListExists()) return;
  const int width = Ui::GadgetWidth(Gadget_PaletteList), height = Ui::GadgetHeight(Gadget_PaletteList);
  if (width < 1 || height < 1) return;
  ClampPaletteState();
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t bg = t.CommandPaletteListBgColor, fg = t.CommandPaletteListTextColor;
  const int border = Mix(bg, fg, 16), separator = Mix(bg, fg, 10), selectedRow = Mix(bg, t.SelectionColor, 58),
            hoveredRow = Mix(bg, t.SelectionColor, 34), selectedText = Mix(fg, t.CaretColor, 42),
            chip = Mix(bg, fg, 20), chipText = Mix(fg, t.CaretColor, 26), icon = Mix(fg, t.CaretColor, 20),
            emptyText = Mix(bg, fg, 46), track = Mix(bg, fg, 10), thumb = Mix(bg, t.CaretColor, 48);
  if (!Ui::StartDrawingCanvas(Gadget_PaletteList)) return;
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::Box(0, 0, width, height, int(bg));
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::SetPenWidth(1);
  Ui::Box(0, 0, width, height, border);
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::DrawingFont(Ui::IsFont(G_EditorFont) ? G_EditorFont : -1);
  const int textHeight = Ui::TextHeight(u"Ag");
  if (G_PaletteItemCount < 1) {
    Ui::DrawText(12, 10, u"No matching commands", emptyText);
    Ui::StopDrawing();
    return;
  }
  const int64_t rows = PaletteVisibleRows();
  for (int64_t index = G_PaletteTop; index < G_PaletteItemCount; ++index) {
    const int y = int((index - G_PaletteTop) * kPaletteRowHeight);
    if (y >= height) break;
    const size_t i = size_t(index);
    if (index == G_PaletteSelected) Ui::RoundBox(4, y + 3, width - 8, 24, 6, 6, selectedRow);
    else if (index == G_PaletteHover) Ui::RoundBox(4, y + 3, width - 8, 24, 6, 6, hoveredRow);
    int labelRight = width - 12;
    const std::u16string& shortcut = G_PaletteItemShortcuts[i];
    if (!shortcut.empty()) {
      const int textWidth = Ui::TextWidth(shortcut), chipWidth = textWidth + 14;
      const int chipX = width - 12 - chipWidth;
      Ui::RoundBox(chipX, y + 6, chipWidth, 18, 6, 6, chip);
      Ui::DrawText(chipX + (chipWidth - textWidth) / 2, y + 6 + (18 - textHeight) / 2, shortcut, chipText);
      labelRight = chipX - 10;
    }
    DrawPaletteCommandIcon(G_PaletteItemIds[i], 12, y + 8, 13, icon);
    const std::u16string label = FitTextWithEllipsis(G_PaletteItemLabels[i], labelRight - 35);
    Ui::DrawText(35, y + (kPaletteRowHeight - textHeight) / 2, label, index == G_PaletteSelected ? selectedText : int(fg));
    const bool lastVisible = index == G_PaletteItemCount - 1 || index == G_PaletteTop + rows - 1;
    if (!lastVisible && y + 29 < height) Ui::LineXY(6, y + 29, width - 7, y + 29, separator);
  }
  if (G_PaletteItemCount > rows) {
    const int trackHeight = std::max(height - 8, 12);
    const int thumbHeight = int(std::min<int64_t>(std::max<int64_t>(trackHeight * rows / G_PaletteItemCount, 16), trackHeight));
    const int64_t maxTop = PaletteMaxTop();
    const int thumbY = 4 + int(maxTop > 0 ? (trackHeight - thumbHeight) * G_PaletteTop / maxTop : 0);
    Ui::Box(width - 6, 4, 2, trackHeight, track);
    Ui::Box(width - 6, thumbY, 2, thumbHeight, thumb);
  }
  Ui::StopDrawing();
}

void ApplyCommandPaletteColors() {
  if (!PanelExists()) return;
  const ThemeConfig& t = AppConfig.Theme;
  Ui::SetGadgetColor(Gadget_PaletteContainer, Ui::Color_Back, int(t.CommandPaletteBgColor));
  Ui::SetGadgetColor(Gadget_PaletteInput, Ui::Color_Back, int(t.CommandPaletteInputBgColor));
  Ui::SetGadgetColor(Gadget_PaletteInput, Ui::Color_Front, int(t.CommandPaletteInputTextColor));
  Ui::SetGadgetColor(Gadget_PaletteList, Ui::Color_Back, int(t.CommandPaletteListBgColor));
  Ui::SetGadgetColor(Gadget_PaletteList, Ui::Color_Front, int(t.CommandPaletteListTextColor));
  if (G_PaletteVisible) Repaint();
}

void CommandPaletteMoveSelection(int delta) {
  if (!ListExists() || G_PaletteItemCount < 1) return;
  const ListMark mark;
  if (G_PaletteSelected < 0) G_PaletteSelected = 0;
  else G_PaletteSelected = std::clamp<int64_t>(G_PaletteSelected + delta, 0, G_PaletteItemCount - 1);
  ScrollCommandPaletteToSelection();
  if (mark.Moved()) Repaint();
  Ui::SetActiveGadget(Gadget_PaletteInput);
}

int CommandPaletteClick(int x, int y) {
  const int64_t hit = CommandPaletteHitTest(x, y);
  if (hit < 0) return 0;
  const ListMark mark;
  G_PaletteSelected = G_PaletteHover = hit;
  ScrollCommandPaletteToSelection();
  if (mark.Moved()) Repaint();
  Ui::SetActiveGadget(Gadget_PaletteInput);
  return 1;
}

void CommandPaletteHover(int x, int y) {
  const int64_t hit = CommandPaletteHitTest(x, y);
  if (hit == G_PaletteHover) return;
  G_PaletteHover = hit;
  Repaint();
}

void ScrollCommandPalette(int rows) {
  if (!ListExists()) return;
  const ListMark mark;
  G_PaletteTop += rows;
  G_PaletteHover = -1;
  ClampPaletteState();
  if (mark.Moved()) Repaint();
}

int PaletteWheelRows(int delta) {
  if (delta == 0) return 0;
  const int notches = delta % 120 == 0 ? delta / 120 : delta;
  return -notches * 3;
}

bool HandleCommandPaletteEvent(const Ui::UiEvent& e, int* quitFlag) {
  if (e.kind != Ui::Ev_Gadget || e.window != kMainWindow) return false;
  if (e.gadget == Gadget_PaletteInput) {
    if (e.type == Ui::TypeChange) {
      PopulateCommandPalette(Ui::GetGadgetText(Gadget_PaletteInput));
    } else if (e.type == Ui::TypeKeyDown) {
      switch (e.keyCode) {
        case Ui::VK_Up: CommandPaletteMoveSelection(-1); break;
        case Ui::VK_Down: CommandPaletteMoveSelection(1); break;
        case Ui::VK_Return: RunPaletteSelection(quitFlag); break;
        case Ui::VK_Escape: HideCommandPalette(1); break;
        default: break;
      }
    }
    return true;
  }
  if (e.gadget != Gadget_PaletteList) return false;
  switch (e.type) {
    case Ui::TypeLeftButtonDown: CommandPaletteClick(e.mouseX, e.mouseY); break;
    case Ui::TypeLeftDoubleClick:
      CommandPaletteClick(e.mouseX, e.mouseY);
      RunPaletteSelection(quitFlag);
      break;
    case Ui::TypeMouseMove: CommandPaletteHover(e.mouseX, e.mouseY); break;
    case Ui::TypeMouseWheel:
      if (const int rows = PaletteWheelRows(e.wheelRaw != 0 ? e.wheelRaw : e.wheelNotches)) ScrollCommandPalette(rows);
      break;
    default: break;
  }
  return true;
}
