// The welcome page; see welcome_page.h.
#include "shell/canvas/welcome_page.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "shell/commands/recent_files_menu.h"
#include "shell/startup/session_registry.h"
#include "shell/canvas/welcome_links.h"
#include "view/paint/draw_list.h"
#include "view/ui/draw_list_painter.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

// Decides whether the welcome page is due, lays it out and paints it. ShowWelcomePage gathers the
// recent files and the text measures, LayoutWelcomePage turns them into a draw list, and the
// painter draws that list. The layout also rewrites the shared list of clickable rows, so running
// it without painting would leave clicks answering to rows that are not on screen.
constexpr int kMaxRows = 5;

int DiffActive() {
  // An unset hook counts as no diff.
  const auto& hook = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return hook && hook() ? 1 : 0;
}

// The badge's initial: a ring of bars with a tail, inside the 52-pixel square.
void DrawInitial(DrawList& out, int x, int y, int64_t color) {
  const int w = 28, h = 32, t = 5;
  out.Box(x, y, w, t, color);
  out.Box(x, y + h - t, w, t, color);
  out.Box(x, y, t, h, color);
  out.Box(x + w - t, y, t, h, color);
  out.Box(x + w - 10, y + h - 12, 6, 6, color);
  out.Box(x + w - 4, y + h - 6, 8, 6, color);
}

std::u16string RowLabel(const std::string& path) {
  // A path such as docs/a.txt is shown as the name, a dash and then docs/, so the name survives
  // when a long label is cut at its end. A path without a slash is shown as it is.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return Utf8ToUtf16(folder.empty() ? name : name + "  -  " + folder);
}

}  // namespace

int ShouldShowWelcomePage(EditorSession* s) {
  if (!s) {
    s = SessionManager::ValidateSession(SessionManager::GetCurrentSession());
    if (!s && !G_SessionList.empty()) s = G_SessionList.front();
  }
  if (DiffActive() || (s && IsSplitViewActive(s))) return 0;
  const int64_t count = GetSessionCount();
  if (count < 1) return 1;
  // A lone tab hides the page as soon as it is no longer pristine; two tabs hide it even if both
  // are untouched.
  if (count == 1) return IsSessionPristine(s ? s : G_SessionList.front());
  return 0;
}

WelcomeColumn WelcomeListColumn(int pageWidth) {
  // A page 1000 wide gives a column of 860 at left 70. At 300 the first formula gives 160, below
  // 220, so the column is 280 at left 10. At 100 it is 140 at left 0, wider than the page.
  int width = std::min(pageWidth - 140, 900);
  if (width < 220) width = std::max(pageWidth - 20, 140);
  return {std::max(0, (pageWidth - width) / 2), width};
}

std::u16string TruncateTextToWidth(const std::u16string& text, int maxWidth, const TextMeasure& width) {
  if (maxWidth <= 0) return {};
  if (width(text) <= maxWidth) return text;
  std::u16string cut = text;
  // Drops one UTF-16 unit a turn and measures again with the dots. With 10 pixels a character and
  // room for 50, abcdef passes through abcde... and abc... and ends as ab... with exactly 50.
  while (cut.size() > 1) {
    cut.pop_back();
    const std::u16string candidate = cut + u"...";
    if (width(candidate) <= maxWidth) return candidate;
  }
  return u"...";
}

void LayoutWelcomePage(DrawList& out, int width, int height, const WelcomeMetrics& m,
                       const std::vector<std::string>& recentFiles) {
  // Comes before the size test, so a page without area leaves no rows to click.
  ResetWelcomeRecentLinks();
  const ThemeConfig& t = AppConfig.Theme;
  out.Box(0, 0, width, height, t.BgColor);
  if (width < 1 || height < 1) return;
  const int64_t accent = MixColors(t.CaretColor, 2, t.TextColor, 1);
  const int64_t badge = MixColors(t.BgColor, 5, t.CommandPaletteListBgColor, 3);
  const int64_t hint = MixColors(t.TextColor, 3, t.BgColor, 1);
  const int64_t rowColor = MixColors(t.BgColor, 3, t.CommandPaletteListBgColor, 1);
  const int64_t separator = MixColors(t.LineNumberColor, 2, t.BgColor, 1);

  // 26 is half the badge. At a height of 600 the badge starts at 130; at 300 the formula would
  // give -20, and the minimum of 20 holds.
  const int badgeX = width / 2 - 26, badgeY = std::max(20, height / 2 - 170);
  out.Box(badgeX, badgeY, 52, 52, badge);
  // The initial is 28 by 32, so offsets of 12 and 10 centre it in the 52-pixel square; its tail
  // reaches 4 pixels further right.
  DrawInitial(out, badgeX + 12, badgeY + 10, accent);

  // Returns the y just below the text, from which the caller places the next line with its own
  // gap.
  auto centred = [&](const std::u16string& text, int y, int64_t color) {
    out.Text(width / 2 - m.textWidth(text) / 2, y, text, color);
    return y + m.textHeight(text);
  };
  int y = centred(u"Quorvex", badgeY + 52 + 12, t.CaretColor) + 8;
  y = centred(u"Ctrl+O - Open File", y, hint) + 2;
  y = centred(u"Ctrl+Shift+P - Command Palette", y, hint) + 16;

  const WelcomeColumn column = WelcomeListColumn(width);
  out.Text(column.left, y, u"Recent Files", accent);
  y += m.textHeight(u"Recent Files") + 8;
  if (recentFiles.empty()) {
    out.Text(column.left, y, u"No recent files yet.", hint);
    return;
  }
  const int rowHeight = std::max(20, m.lineHeight + 10);
  int drawn = 0;
  for (const std::string& path : recentFiles) {
    if (drawn >= kMaxRows || y + rowHeight > height - 8) break;
    // The 20 pixels are the padding of 10 on either side of the label.
    const std::u16string label = TruncateTextToWidth(RowLabel(path), column.width - 20, m.textWidth);
    out.Box(column.left, y, column.width, rowHeight, rowColor);
    out.Line(column.left, y + rowHeight - 1, column.left + column.width - 1, y + rowHeight - 1, separator);
    out.Text(column.left + 10, y + (rowHeight - m.textHeight(label)) / 2, label, t.TextColor);
    // The clickable area is exactly the painted box, so the 4-pixel gap between rows opens
    // nothing. The full path is kept, not the shortened label.
    AddWelcomeRecentLink(column.left, y, column.width, rowHeight, path);
    ++drawn;
    y += rowHeight + 4;
  }
}

void ShowWelcomePage(int width, int height) {
  // The font is selected before the layout, because the measures below use the drawing font;
  // otherwise labels would be cut and centred for another font.
  if (Ui::IsFont(G_EditorFont)) Ui::DrawingFont(G_EditorFont);
  std::vector<std::string> files;
  CollectRecentFiles(files, kMaxRows, 1);
  WelcomeMetrics m;
  m.textWidth = [](const std::u16string& text) { return Ui::TextWidth(text); };
  m.textHeight = [](const std::u16string& text) { return Ui::TextHeight(text); };
  m.lineHeight = int(G_LineHeight);
  DrawList list;
  LayoutWelcomePage(list, width, height, m, files);
  PaintDrawList(list);
}

void RegisterWelcomePage() {
  Document_Core::G_DocumentHooks.shouldShowWelcomePage = [] { return ShouldShowWelcomePage(nullptr); };
}
