// A DB Builder window test: the box slots filled, boxes and file dialogs answered by a script of
// answers (recorded), DB Builder databases made in the test's own folder, and every window,
// database and demo copy gone again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_requesters.h"
#include "tests/support/test_env.h"

namespace DbbWindowTest {

class DbbWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    Dbb::RegisterDbbBoxSlots();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      calls_.push_back(call);
      Ui::RequesterAnswer a;
      if (!answers_.empty()) {
        a = answers_.front();
        answers_.pop_front();
      } else if (call.kind == Ui::Request_Message) {
        a.answer = (call.flags & 3) == Ui::Msg_Ok ? Ui::Answer_Ok : Ui::Answer_Cancel;
      }
      return a;
    });
  }
  void TearDown() override {
    Dbb::CloseAllDbbWindows(0);
    Dbb::CloseDbbSessionDatabase();
    ShutdownWorkers();  // the found-set counts the windows started
    Ui::SetRequesterHook({});
    Dbb::G_DbbAskYesNo = {};
    Dbb::G_DbbAskYesNoCancel = {};
    Dbb::G_DbbMessageBox = {};
    Dbb::G_DbbIsWindowVisible = {};
    Dbb::G_DbbPostWindowEvent = {};
  }

  // A DB Builder database with the metadata and the SQL given.
  std::u16string MakeDatabase(const std::string& name, const std::u16string& sql, bool metadata = true) {
    const std::u16string path = Utf8ToUtf16(dir_ + "/" + name);
    sqlite3* db = nullptr;
    EXPECT_EQ(Dbb::DbOpen(path, false, &db), 0);
    if (metadata) {
      EXPECT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0"));
    }
    EXPECT_EQ(Dbb::DbExec(db, sql), 0) << Utf16ToUtf8(Dbb::DbErrorMessage(db));
    Dbb::DbClose(db);
    return path;
  }
  // A database made as MakeDatabase does, open in a new DB Builder window; its session.
  Dbb::DbbSession* OpenInWindow(const std::string& name, const std::u16string& sql) {
    const std::u16string path = MakeDatabase(name, sql);
    Dbb::DbbSession* s = Dbb::DbbSessionByWindow(Dbb::ShowDbbWindow(u"", 1024, 768));
    EXPECT_TRUE(Dbb::DbbOpenDatabase(path, s));
    return s;
  }
  void Answer(int messageAnswer) {
    Ui::RequesterAnswer a;
    a.answer = messageAnswer;
    answers_.push_back(a);
  }
  void AnswerPath(const std::u16string& path) {
    Ui::RequesterAnswer a;
    a.answer = 1;
    a.texts = {path};
    answers_.push_back(a);
  }
  std::vector<Ui::RequesterCall> Messages() const {
    std::vector<Ui::RequesterCall> out;
    for (const auto& c : calls_)
      if (c.kind == Ui::Request_Message) out.push_back(c);
    return out;
  }

  std::string dir_;
  std::vector<Ui::RequesterCall> calls_;
  std::deque<Ui::RequesterAnswer> answers_;
};

}  // namespace DbbWindowTest
