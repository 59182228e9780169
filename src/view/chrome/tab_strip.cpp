// The tab strip; see tab_strip.h.
#include "view/chrome/tab_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "view/open/time_sliced_open.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_slots.h"

namespace {

int64_t U(int64_t n) { return TabUnits(n); }

// One width per tab, in the order of G_SessionList, measured anew at each call. Titles change with
// the path and the modified mark, so the vector holds only until the list or a title changes.
std::vector<int64_t> TabWidths() {
  std::vector<int64_t> widths;
  widths.reserve(G_SessionList.size());
  for (EditorSession* s : G_SessionList) widths.push_back(GetSessionTabWidth(s));
  return widths;
}

// Gives 0 also when no session is active or the active one is not in the list, so 0 does not prove
// that a tab exists. Callers compare it with the number of widths before using it as an index.
int64_t ActiveIndex() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return 0;
  for (size_t i = 0; i < G_SessionList.size(); ++i)
    if (G_SessionList[i] == s) return int64_t(i);
  return 0;
}

// Takes the strip's width from callers that have already measured the tabs. At scale 1 a strip of
// 600 in a bar of 500 leaves 500 - 44 = 456. A bar narrower than its two buttons still gives 1.
int64_t VisibleWidthOf(int64_t barWidth, int64_t strip) {
  if (strip <= barWidth) return barWidth;
  return std::max<int64_t>(1, barWidth - 2 * U(22));
}

}  // namespace

// Each size is rounded on its own, so sums must be built from the same parts everywhere: at scale
// 1.5, U(3) + U(3) is 10 but U(6) is 9. Layout and hit test agree because both use the same terms.
int64_t TabUnits(int64_t units) { return int64_t(std::llround(double(units) * ViewDisplayScale())); }

std::u16string GetTabTitle(EditorSession* s) {
  if (!s) return {};
  std::u16string title;
  // A file being opened in the background names its tab from the start.
  const std::string path = s->path.empty() ? PathBeingOpened(s) : s->path;
  if (path.empty()) {
    title = u"Untitled";
  } else {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    title = Utf8ToUtf16(name.empty() ? path : name);
  }
  // The mark counts toward the tab's width: a 15-character title takes 156 units, and 172 once
  // modified.
  if (s->stamp.modified) title += u" *";
  return title;
}

std::u16string TabDisplayTitle(const std::u16string& title) {
  std::u16string shown = title;
  if (shown.size() > 30) shown.replace(27, std::u16string::npos, u"...");
  return shown;
}

int64_t GetTabWidthForTitle(const std::u16string& displayTitle) {
  // Clamped before scaling, so the limits grow with the display. Up to 10 characters give 120
  // units, 11 give 124, and 28 or more give 260.
  return U(std::clamp<int64_t>(8 * int64_t(displayTitle.size()) + 36, 120, 260));
}

int64_t GetSessionTabWidth(EditorSession* s) { return GetTabWidthForTitle(TabDisplayTitle(GetTabTitle(s))); }

int64_t GetTabStripWidth() {
  int64_t total = 0;
  for (const int64_t w : TabWidths()) total += w;
  return total;
}

int64_t TabBarVisibleWidth(int64_t barWidth) { return VisibleWidthOf(barWidth, GetTabStripWidth()); }

void ClampTabBarScroll(int64_t barWidth) {
  if (barWidth < 1) {
    G_TabBarScrollOffset = 0;
    return;
  }
  // With a strip of 600 and 456 visible, the offset may reach 144. A strip that fits gives 0,
  // which brings the tabs back to the left edge after tabs close or the bar widens.
  const int64_t largest = std::max<int64_t>(0, GetTabStripWidth() - TabBarVisibleWidth(barWidth));
  G_TabBarScrollOffset = std::clamp<int64_t>(G_TabBarScrollOffset, 0, largest);
}

void ScrollActiveTabIntoView(int64_t barWidth) {
  if (barWidth < 1) return;
  const std::vector<int64_t> widths = TabWidths();
  const int64_t active = ActiveIndex();
  int64_t left = 0;
  for (int64_t i = 0; i < active && i < int64_t(widths.size()); ++i) left += widths[size_t(i)];
  const int64_t right = left + (active < int64_t(widths.size()) ? widths[size_t(active)] : 0);
  const int64_t visible = TabBarVisibleWidth(barWidth);
  // Scrolls no further than needed. With five tabs of 120, 456 visible and offset 0, the tab at
  // index 3 ends at 480, so the offset becomes 24.
  if (left < G_TabBarScrollOffset) G_TabBarScrollOffset = left;
  else if (right > G_TabBarScrollOffset + visible) G_TabBarScrollOffset = right - visible;
  ClampTabBarScroll(barWidth);
}

int TabBarHitTest(int64_t x, int64_t barWidth, TabHit* hit) {
  TabHit h;
  // Clamped as LayoutTabBar does before drawing, so a click is measured against the same offset.
  // The call can therefore change the scroll position even when nothing is hit.
  ClampTabBarScroll(barWidth);
  const std::vector<int64_t> widths = TabWidths();
  int64_t strip = 0;
  for (const int64_t w : widths) strip += w;
  const int64_t visible = VisibleWidthOf(barWidth, strip);
  int result = 0;
  // The buttons are tested before the tabs, because a tab cut off at the visible edge continues
  // beneath them.
  if (strip > barWidth && x >= visible) {
    h.kind = x < visible + U(22) ? kTabHitScrollLeft : kTabHitScrollRight;
    result = 1;
  } else {
    int64_t left = -G_TabBarScrollOffset;
    for (size_t i = 0; i < widths.size(); ++i) {
      const int64_t right = left + widths[i];
      if (right >= 1 && left >= visible) break;
      if (right >= 1 && x >= left && x < right) {
        h.kind = kTabHitTab;
        h.index = int64_t(i);
        // This zone is wider than the cross, which is drawn U(3) to either side of a point U(13)
        // from the tab's right edge.
        h.onClose = x >= right - U(20) ? 1 : 0;
        result = 1;
        break;
      }
      left = right;
    }
  }
  if (hit) *hit = h;
  return result;
}

void LayoutTabBar(int64_t W, int64_t H, int64_t textHeight, DrawList& list) {
  const ThemeConfig& t = AppConfig.Theme;
  ClampTabBarScroll(W);
  const std::vector<int64_t> widths = TabWidths();
  int64_t strip = 0;
  for (const int64_t w : widths) strip += w;
  const bool overflow = strip > W;
  const int64_t visible = VisibleWidthOf(W, strip);
  const int64_t active = ActiveIndex();
  list.Box(0, 0, W, H, t.TabBarBgColor);
  int64_t x = -G_TabBarScrollOffset;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int64_t right = x + widths[i];
    if (x >= visible) break;
    if (right >= 1) {
      // Only the boxes are cut to the visible part. Title and cross are placed from the tab's
      // unclipped edges, so they move with a half-scrolled tab.
      const int64_t from = std::max<int64_t>(0, x), to = std::min(right, visible);
      const bool on = int64_t(i) == active;
      if (on) {
        list.Box(from, 0, to - from, H, t.TabBarActiveBgColor);
        list.Box(from, 0, to - from, U(2), t.TabBarActiveAccentColor);
      } else {
        list.Box(from, 0, to - from, H - U(1), t.TabBarInactiveBgColor);
        list.Box(from, H - U(1), to - from, U(1), t.TabBarBottomBorderColor);
      }
      if (right - U(1) >= 0 && right - U(1) <= visible - 1) list.Box(right - U(1), 0, U(1), H - U(1), t.TabBarDividerColor);
      const int64_t color = on ? t.TabBarActiveTextColor : t.TabBarInactiveTextColor;
      list.Text(x + U(10), int64_t(std::llround(double(H - textHeight) / 2.0)),
                TabDisplayTitle(GetTabTitle(G_SessionList[i])), color);
      const int64_t cx = right - U(13), cy = H / 2;
      // The cross reaches U(3) from its centre, so a margin of U(4) drops only those wholly
      // outside the visible part.
      if (cx >= -U(4) && cx <= visible + U(4)) {
        list.Line(cx - U(3), cy - U(3), cx + U(3), cy + U(3), color);
        list.Line(cx + U(3), cy - U(3), cx - U(3), cy + U(3), color);
      }
    }
    x = right;
  }
  if (!overflow) return;
  const int64_t cy = H / 2;
  // Added after the tabs, so it covers titles and crosses that run past the visible edge.
  list.Box(visible, 0, W - visible, H, t.TabBarScrollAreaColor);
  const int64_t largest = strip - visible;
  for (int side = 0; side < 2; ++side) {
    const int64_t bx = visible + side * U(22);
    list.Box(bx, 0, U(22), H, t.TabBarScrollButtonBgColor);
    // The same bounds as in ClampTabBarScroll, so an arrow looks disabled exactly when the offset
    // can go no further that way.
    const bool can = side == 0 ? G_TabBarScrollOffset > 0 : G_TabBarScrollOffset < largest;
    const int64_t color = can ? t.TabBarScrollButtonEnabledColor : t.TabBarScrollButtonDisabledColor;
    const int64_t outer = bx + U(side == 0 ? 14 : 8), tip = bx + U(side == 0 ? 8 : 14);
    list.Line(outer, cy - U(5), tip, cy, color);
    list.Line(tip, cy, outer, cy + U(5), color);
  }
  list.Box(visible - U(1), 0, U(1), H, t.TabBarBottomBorderColor);
}

int CycleActiveTab(TabContext* tab, int direction) {
  if (!tab || IsBackgroundOpRunning() || G_SessionList.size() < 2) return 0;
  const int64_t n = int64_t(G_SessionList.size());
  int64_t current = -1;
  for (int64_t i = 0; i < n; ++i)
    if (G_SessionList[size_t(i)] == tab->activeSession) current = i;
  // Adding n - 1 steps back without a negative remainder: with 3 tabs, from index 0, (0 + 2) % 3
  // is 2. Direction 0 counts as forward, and an active session outside the list leads to the first
  // tab.
  const int64_t target = current < 0 ? 0 : (current + (direction >= 0 ? 1 : n - 1)) % n;
  return ActivateSession(tab, G_SessionList[size_t(target)]);
}

int ActivateSession(TabContext* tab, EditorSession* s) {
  if (!tab || !s || IsBackgroundOpRunning()) return 0;
  EditorSession* before = tab->activeSession;
  // The commit must come before the switch, while the edited session is still the active one.
  // FindOpenSession is asked first, so table state is read only for a session still found open.
  if (before && FindOpenSession(before) && TableModeOf(before).CsvEditModeActive && G_ViewTabularSlots.commitCsvCellEdit)
    G_ViewTabularSlots.commitCsvCellEdit(before);
  if (G_ViewShellSlots.setActiveSession) G_ViewShellSlots.setActiveSession(s, tab);
  else tab->activeSession = s;
  Document_Core::RedetectSessionLanguage(s, 0);
  if (Document_Core::G_DocumentHooks.refreshAfterTabSwitch) Document_Core::G_DocumentHooks.refreshAfterTabSwitch(s);
  return 1;
}
