// A fresh suite record for one check group, headless, with the program's own registrations: a
// tab whose one session is the test session, a scratch folder, and the checkpoints collected.
// Tear-down puts the registrations back (a test may plant a faulty one) and closes every session.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_slots.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tests/support/test_env.h"

namespace QuorvexTest {

class SuiteGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillProgramSlots();
    G_ActiveTab = &tab_;
    run_.tab = &tab_;
    run_.session = SessionManager::NewSession(&tab_);
    SessionManager::ActivateSession(&tab_, run_.session);
    run_.scratchFolder = TestDir();
    run_.checkpoint = [this](const std::string& line) { points_.push_back(line); };
  }
  void TearDown() override {
    FillProgramSlots();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    G_ActiveTab = nullptr;
  }
  TabContext tab_;
  StabilitySuiteRun run_;
  std::vector<std::string> points_;
};

}  // namespace QuorvexTest
