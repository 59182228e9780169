// The tab hit-test self-check; see tab_hittest_check.h.
#include "view/ui/tab_hittest_check.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/document/session/editor_session.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/rows/split_panes.h"
#include "view/chrome/tab_strip.h"
#include "view/ui/tab_bar_canvas.h"

namespace {

// Puts three temporary sessions into the global session list and asks the tab bar's own hit test
// what lies at computed x positions. Run gathers the outcome: Probe makes one call, compares it,
// counts it and appends a report line, while S turns window units into pixels at the display's
// scale. The window, the bar's size and the session list must be set before the first probe,
// because the hit test reads the live gadget and the list.
std::string N(int64_t v) { return std::to_string(v); }

struct Run {
  double scale = 1.0;
  int64_t total = 0, passed = 0, failed = 0;
  std::string lines;
  // Rounds to the nearest pixel with halves away from zero: at scale 1.25, S(5) is 6.25 and gives
  // 6, S(2) is 2.5 and gives 3.
  int64_t S(int64_t n) const { return int64_t(std::llround(double(n) * scale)); }

  // One probe: expected close -1 is not compared.
  void Probe(const std::string& label, int64_t x, int hit, int64_t index, int close, int kind) {
    TabHit h;
    // These marks match no expected value, so an index or kind the hit test left unwritten fails
    // the probe and shows as -99 in the report.
    h.index = -99;
    h.onClose = -99;
    h.kind = -99;
    const int got = TabBarHitTestGadget(x, &h);
    ++total;
    const bool ok = got == hit && h.index == index && h.kind == kind && (close == -1 || h.onClose == close);
    const std::string gotText = "hit=" + N(got) + " idx=" + N(h.index) + " close=" + N(h.onClose) + " type=" + N(h.kind);
    if (ok) {
      ++passed;
      lines += "  [PASS] " + label + " (X=" + N(x) + "): " + gotText + "\r\n";
    } else {
      ++failed;
      lines += "  [FAIL] " + label + " (X=" + N(x) + "): expected(hit=" + N(hit) + " idx=" + N(index) +
               " close=" + N(close) + " type=" + N(kind) + ") got(" + gotText + ")\r\n";
    }
  }
};

}  // namespace

int64_t RunTabHitTestTests(std::string* out) {
  Run run;
  // Remembers what was created here, so that the cleanup closes or frees only that and leaves an
  // existing window or bar open.
  const bool openedWindow = !Ui::IsWindow(1);
  if (openedWindow) Ui::OpenWindow(1, 0, 0, 1000, 600, u"Tab HitTest Harness", Ui::Window_Invisible);
  const bool madeBar = !Ui::IsGadget(kTabBarGadget);
  if (madeBar) Ui::CanvasGadget(kTabBarGadget, Ui::Place{1, -1, 0, 0, 1000, 28});
  else Ui::ResizeGadget(kTabBarGadget, 0, 0, 1000, 28);
  run.scale = ViewDisplayScale();

  const std::vector<EditorSession*> saved = G_SessionList;
  std::vector<std::unique_ptr<EditorSession>> tabs;
  for (const char* path : {"/tmp/abc.txt", "/tmp/a_file_name_of_29_chars__.txt",
                           "/tmp/very_long_file_name_for_tab_bar_testing_exceeding_standard_limits.txt"}) {
    tabs.push_back(std::make_unique<EditorSession>());
    ResetEditorSession(tabs.back().get());
    tabs.back()->path = path;
  }
  // The list holds plain pointers while tabs owns the sessions, so it must not keep them once this
  // function returns.
  G_SessionList.clear();
  for (auto& t : tabs) G_SessionList.push_back(t.get());
  G_TabBarScrollOffset = 0;

  int64_t left = 0;
  for (size_t t = 0; t < tabs.size(); ++t) {
    const int64_t w = GetSessionTabWidth(tabs[t].get()), right = left + w;
    // The close area starts 20 scaled units before the tab's right edge, but at least 16 after its
    // left. At scale 1 a tab from 0 to 100 has it at 80, so the body is probed at 78 and the
    // button at 95.
    const int64_t close = std::max(right - run.S(20), left + run.S(16));
    int64_t nearRight = close - run.S(2);
    if (nearRight <= left + run.S(2)) nearRight = left + w / 2;
    const std::string tab = "Tab " + N(int64_t(t));
    const int64_t index = int64_t(t);
    run.Probe(tab + " near-left edge", left + run.S(2), 1, index, 0, 1);
    run.Probe(tab + " center", left + w / 2, 1, index, 0, 1);
    run.Probe(tab + " near-right body", nearRight, 1, index, 0, 1);
    run.Probe(tab + " close button", right - run.S(5), 1, index, 1, 1);
    run.Probe(tab + " exact left boundary (drawL)", left, 1, index, 0, 1);
    run.Probe(tab + " exact right-minus-1 boundary (drawR-1)", right - 1, 1, index, 1, 1);
    // Tabs adjoin without a gap: right - 1 is the last pixel of this tab and right the first of
    // the next.
    left = right;
  }
  const int64_t strip = GetTabStripWidth();
  run.Probe("Miss negative X (-10 scaled)", -run.S(10), 0, -1, 0, 0);
  run.Probe("Miss past last tab (+50 scaled)", strip + run.S(50), 0, -1, 0, 0);
  run.Probe("Miss far past last tab (+200 scaled)", strip + run.S(200), 0, -1, 0, 0);
  Ui::ResizeGadget(kTabBarGadget, 0, 0, 200, 28);
  // The two scroll buttons take the bar's right end. At scale 1 the tabs keep 200 - 44 = 156
  // pixels, so the button centres are at 167 and 189.
  const int64_t button = run.S(22), visible = std::max<int64_t>(1, run.S(200) - 2 * button);
  run.Probe("Scroll-Left button center", visible + button / 2, 1, -1, -1, 2);
  run.Probe("Scroll-Right button center", visible + button + button / 2, 1, -1, -1, 3);

  Ui::ResizeGadget(kTabBarGadget, 0, 0, 1000, 28);
  // Must come before the return, where tabs destroys the sessions the list still points to.
  G_SessionList = saved;
  if (madeBar && Ui::IsGadget(kTabBarGadget)) Ui::FreeGadget(kTabBarGadget);
  if (openedWindow && Ui::IsWindow(1)) Ui::CloseWindow(1);
  for (auto& t : tabs) Document_Core::Free(t->text);

  char factor[32];
  std::snprintf(factor, sizeof factor, "%.4f", run.scale);
  const bool ok = run.failed == 0;
  std::string report = "mode=test-tab-hittest\r\n";
  report += "dpi_scale_pct=" + N(std::llround(run.scale * 100.0)) + "\r\n";
  report += "dpi_scale_factor=" + std::string(factor) + "\r\n";
  report += "total_cases=" + N(run.total) + "\r\npassed=" + N(run.passed) + "\r\nfailed=" + N(run.failed) + "\r\n";
  report += ok ? "status=PASS\r\n" : "status=FAIL\r\n";
  report += "details:\r\n" + run.lines;
  if (out) *out = report;
  return ok ? 1 : 0;
}
