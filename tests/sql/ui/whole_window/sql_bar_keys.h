// The SQL bar as the user drives it in the window tests: a query typed into the field and Enter
// pressed, then the main loop until the query is done (the in-place road on a worker for a big
// tab, the engine's always).
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "core/work/main_thread_calls.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "tests/support/window/main_window_fixture.h"

namespace QuorvexTest {

// Types the query and presses Enter; the loop has not run yet when this returns.
inline void EnterSqlBarQuery(const std::u16string& query) {
  Ui::SetGadgetText(SqlBarGadgets::kField, query);
  Ui::SetActiveGadget(SqlBarGadgets::kField);
  Ui::SimulateKey(1, SqlBarGadgets::kField, Ui::VK_Return);
}

// Runs the loop until no query of the bar runs (at most about 30 s).
inline void WaitForSqlBarQuery() {
  MainWindowFixture::Pump();
  for (int i = 0; i < 3000 && SqlBarQueryRunning(); ++i) {
    MainThreadCalls::Service();
    MainWindowFixture::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace QuorvexTest
