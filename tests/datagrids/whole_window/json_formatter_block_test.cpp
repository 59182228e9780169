// The stability suite's JSON formatter block in the real main window, with the program's own
// registrations: every check holds, the preview tabs are closed again and the test session is
// active at the end.
#include <gtest/gtest.h>

#include "selfcheck/stability/json_formatter_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "tests/support/window/main_window_fixture.h"

namespace {

class JsonFormatterBlock : public QuorvexTest::MainWindowFixture {};

TEST_F(JsonFormatterBlock, EveryCheckHolds) {
  EditorSession* s = Session(u"", 0);
  StabilitySuiteRun run;
  run.session = s;
  run.tab = &tab_;
  std::vector<std::string> points;
  run.checkpoint = [&](const std::string& line) { points.push_back(line); };
  const size_t sessions = G_SessionList.size();
  RunJsonFormatterChecks(run);
  EXPECT_EQ(run.ok, 1) << run.failureText;
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(G_SessionList.size(), sessions);  // every preview closed
  EXPECT_EQ(tab_.activeSession, s);
  EXPECT_EQ(points, (std::vector<std::string>{"Point 15f: JSON formatter test", "Point 15g: JSON collapsed selection",
                                               "Point 15h: JSON trailing test", "Point 15i: JSON multiline key",
                                               "Point 15j: Status bar temp message"}));
}

}  // namespace
