// The column filter's dialog through the runtime's requesters (answered by the hook): the boxes
// for a bad column, an empty and an invalid pattern, and a filter started from good answers.
#include "tabular/ui/csv_filter_dialog.h"

#include <deque>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "core/text/regex/regex.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

class CsvFilterDialog : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    session_ = CreateEditorSession(&tab_);
    Document_Core::InsertText(session_->text, 0, u"a,b,c\n1,error,3\n2,ok,4\n3,ERROR,5");
    ++session_->serials.textRevision;
    TableModeOf(session_).CsvTableMode = TableModeOf(session_).CsvGridView = 1;
    TableModeOf(session_).CsvGridColumnCount = 3;
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer answer;
      if (call.kind == Ui::Request_Message) {
        boxes_.push_back(call.title + u"|" + call.text);
        answer.answer = Ui::Answer_Ok;
      } else if (call.kind == Ui::Request_Input) {
        prompts_.push_back(call.title + u"|" + call.text + u"|" + call.initial);
        if (!answers_.empty()) {
          answer.answer = 1;
          answer.texts = {answers_.front()};
          answers_.pop_front();
        }
      }
      return answer;
    });
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    DestroyEditorSession(session_);
    UiTest::TearDown();
  }
  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::deque<std::u16string> answers_;
  std::vector<std::u16string> boxes_, prompts_;
};

TEST_F(CsvFilterDialog, BadAnswersGetTheirBoxes) {
  struct Case {
    std::vector<std::u16string> answers;
    std::u16string box;
  };
  const Case cases[] = {
      {{u"0"}, u"CSV Filter|Column index is out of range (1-3)."},
      {{u"4"}, u"CSV Filter|Column index is out of range (1-3)."},
      {{u"2", u"//"}, u"CSV Filter|Regex pattern must not be empty."},
      {{u"2", u"[x"}, u"CSV Filter|Invalid regex pattern."},
  };
  for (const Case& c : cases) {
    answers_.assign(c.answers.begin(), c.answers.end());
    boxes_.clear();
    ShowCsvFilterDialog(session_);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], c.box);
    EXPECT_TRUE(TableModeOf(session_).CsvFilterPatterns.empty());
  }
  answers_.clear();
  boxes_.clear();
  ShowCsvFilterDialog(session_);  // cancelled at the first question: nothing happens
  EXPECT_TRUE(boxes_.empty());

  // A mapped large file is read-only: the dialog says so before asking anything.
  session_->largeFile.largeFileMode = 1;
  session_->largeIndex.open.store(1);
  prompts_.clear();
  ShowCsvFilterDialog(session_);
  session_->largeFile.largeFileMode = 0;
  session_->largeIndex.open.store(0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"CSV Filter|Column filtering is unavailable in read-only mapped mode.");
  EXPECT_TRUE(prompts_.empty());
}

TEST_F(CsvFilterDialog, GoodAnswersFilterTheColumn) {
  answers_ = {u" 2 ", u"/error/i"};
  ShowCsvFilterDialog(session_);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_EQ(prompts_[0], u"Filter Column|Column index (1-based):|1");
  EXPECT_EQ(prompts_[1], u"Filter Column|Regex pattern (e.g. /error/i):|");
  EXPECT_TRUE(IsCsvFilterProjectionActive(session_));
  EXPECT_EQ(TableModeOf(session_).CsvFilterRowCount, 2);
  EXPECT_EQ(TableModeOf(session_).CsvFilterPatterns.at(1), u"error");
  EXPECT_EQ(TableModeOf(session_).CsvFilterPatternFlags.at(1), int64_t(Regex_NoCase));
  // The next time the pattern is offered again.
  answers_ = {u"2"};
  prompts_.clear();
  TableModeOf(session_).CsvGridColumnCount = 3;  // the grid's recount needs the view, absent here
  ShowCsvFilterDialog(session_);
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_EQ(prompts_[1], u"Filter Column|Regex pattern (e.g. /error/i):|error");
}

}  // namespace
