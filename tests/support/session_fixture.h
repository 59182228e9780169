// A test of one tab's records: a session made for the test's own tab and freed after it.
#pragma once

#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"

namespace QuorvexTest {

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = CreateEditorSession(&tab_);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    if (session_) DestroyEditorSession(session_);
    G_ActiveTab = nullptr;
  }
  TabContext tab_;
  EditorSession* session_ = nullptr;
};

}  // namespace QuorvexTest
