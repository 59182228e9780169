// What the join tests share: a folder of the test's own, files written into it, an active tab
// record (tokens and cancels need one) and the headless worker-event queue emptied.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "tests/support/test_env.h"

class CsvJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    saved_ = G_ActiveTab;
    G_ActiveTab = &tab_;
    DiscardHeadlessWorkerEvents();
  }
  void TearDown() override {
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    ClearBackgroundOpState();
    G_ActiveTab = saved_;
    G_RunningBackgroundKind.store(kOpNone);
    DiscardHeadlessWorkerEvents();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A tab holding `text` unsaved under `path`, in table mode with the delimiter given.
  EditorSession* OpenTab(const std::string& path, const std::u16string& text, const std::u16string& delimiter) {
    EditorSession* s = CreateEditorSession(&tab_);
    sessions_.push_back(s);
    Document_Core::InsertText(s->text, 0, text);
    s->path = path;
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvDelimiter = delimiter;
    return s;
  }
  std::string dir_;
  TabContext tab_;
  TabContext* saved_ = nullptr;
  std::vector<EditorSession*> sessions_;
};
