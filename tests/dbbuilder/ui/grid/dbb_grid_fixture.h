// A DB Builder window on a small table, with the helpers the grid and view tests use: input on
// the canvas through the runtime, the window's events routed as DB Builder mode routes them, a
// grab of the canvas and its pixels, and what the database holds.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace DbbGridTest {

// Ten people; the fifth name holds a tab.
inline constexpr char16_t kPeople[] =
    u"CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INT CHECK (qty >= 0));"
    u"INSERT INTO people VALUES (1, 'Ann', 1), (2, 'Bob', 2), (3, 'Cy', 3), (4, 'Dee', 4),"
    u" (5, 'Tab' || char(9) || 'here', 5), (6, 'Fay', 6), (7, 'Gus', 7), (8, 'Hal', 8), (9, 'Ivy', 9),"
    u" (10, 'Jo', 10);";

class DbbGridFixture : public DbbWindowTest::DbbWindowFixture {
 protected:
  void TearDown() override {
    Ui::SetEventClockForTests(nullptr);
    DbbWindowFixture::TearDown();
  }
  // A window of that size; with SQL, on a database made of it. False when something failed.
  bool OpenWindow(const std::u16string& sql, int width = 1024, int height = 768) {
    window_ = Dbb::ShowDbbWindow(u"", width, height);
    if (window_ <= 0) return false;
    if (!sql.empty() && !Dbb::DbbOpenDatabase(MakeDatabase("grid.sqlite", sql), session())) return false;
    Pump();
    return grid() != nullptr;
  }
  int64_t window() const { return window_; }
  Dbb::DbbSession* session() const { return Dbb::DbbSessionByWindow(window_); }
  Dbb::DbbGridContext* grid() const { return session() ? session()->grid : nullptr; }
  int canvas() const { return int(session()->canvas); }

  // Every waiting event, routed as DB Builder mode's loop routes it.
  // The waiting events, then, while the grid's found set counts, its count and the event that
  // tells the window, so what follows sees the settled grid.
  void Pump() {
    PumpEvents();
    while (WaitForCountThreads()) {
      // The count's event is posted from its thread: on a busy machine it can arrive after the
      // queue looked empty, so wait for it before pumping on.
      if (Ui::WaitWindowEvent(2000) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
      PumpEvents();
    }
  }
  void PumpEvents() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
  }
  // True when a count thread of the window's found set ran (its event is then posted).
  bool WaitForCountThreads() {
    Dbb::DbbSession* s = session();
    Dbb::FoundSet* fs = s && s->source ? s->source->Found : nullptr;
    if (!fs) return false;
    Dbb::FoundSetCountState& state = *fs->CountState();
    std::unique_lock<std::mutex> lock(state.countMutex);
    if (state.threads == 0 && !state.countPending) return false;
    state.changed.wait_for(lock, std::chrono::seconds(30), [&] { return state.threads == 0 && !state.countPending; });
    return true;
  }
  void Key(int fullKeyCode) {
    Ui::SimulateKey(int(window_), canvas(), fullKeyCode);
    Pump();
  }
  void Mouse(int action, int x, int y) {
    Ui::SimulateMouse(canvas(), action, x, y);
    Pump();
  }
  void Wheel(int rawDelta) {
    Ui::SimulateWheel(canvas(), 200, 100, rawDelta);
    Pump();
  }
  // A left press and release in the middle of the cell (it must be painted).
  void ClickCell(int64_t row, int64_t column) {
    int x = 0, y = 0, w = 0, h = 0;
    Dbb::GridEnsureRowVisible(grid(), row);
    ASSERT_TRUE(Dbb::GridCellRect(grid(), row, column, &x, &y, &w, &h)) << row << "," << column;
    Mouse(Ui::Mouse_Press, x + w / 2, y + h / 2);
    Mouse(Ui::Mouse_Release, x + w / 2, y + h / 2);
  }
  std::u16string Counter() const { return Ui::GetGadgetText(int(session()->counter_label)); }
  static std::u16string ToText(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

  int Grab() { return Ui::GrabGadgetImage(canvas(), Ui::Any); }
  // The pixel without alpha (offscreen, device pixels are logical pixels).
  static int Pixel(int image, int x, int y) { return Ui::GetImagePixel(image, x, y) & 0xFFFFFF; }
  static bool HasPixelBrighterThan(int image, int x, int y, int w, int h, int level) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) {
        const int p = Ui::GetImagePixel(image, xx, yy);
        if (Ui::RedOf(p) > level && Ui::GreenOf(p) > level) return true;
      }
    return false;
  }
  // The first column of the query's first row on the open connection, "" for none.
  std::u16string Stored(const std::u16string& sql) const {
    Dbb::DbStatement st(Dbb::G_DbbDatabase, sql);
    if (!st.Row()) return u"";
    return Dbb::DbColumnText(st.get(), 0);
  }

  int64_t window_ = 0;
};

}  // namespace DbbGridTest
