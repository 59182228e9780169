// "Format JSON to New Tab": where it takes the JSON from (selection, caret line, whole document),
// what it refuses, and that the source document stays as it was.
#include "datagrids/json/json_format_command.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "datagrids/json/grid_view_slots.h"
#include "view/state/caret_state.h"

namespace {

class FormatJson : public ::testing::Test {
 protected:
  void SetUp() override {
    G_JsonGridViewSlots = {};
    G_JsonGridViewSlots.statusMessage = [this](const std::u16string& t) { status_ = t; };
    G_JsonFormatterSlots = {};
    G_JsonFormatterSlots.openPreviewTab = [this](const std::u16string& text) {
      previews_.push_back(text);
      return 1;
    };
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
  }
  void TearDown() override {
    G_JsonGridViewSlots = {};
    G_JsonFormatterSlots = {};
  }
  void SetText(const std::u16string& text, int64_t caretLine = 0) {
    Document_Core::SetText(s_->text, text, "", 0);
    CaretOf(s_).caretLine = caretLine;
  }
  std::u16string Text() const { return Document_Core::GetText(s_->text, 0, Document_Core::GetLength(s_->text)); }
  std::u16string status_;
  std::vector<std::u16string> previews_;
  std::unique_ptr<EditorSession> s_;
};

TEST_F(FormatJson, TheCaretLineIsFormattedIntoANewTab) {
  const std::u16string source = u"first line\n2024-05-12 [ERROR] {\"user_id\":402,\"ok\":true} (thread 7)";
  SetText(source, 1);
  EXPECT_EQ(FormatJsonSelection(s_.get()), 1);
  ASSERT_EQ(previews_.size(), 1u);
  EXPECT_EQ(previews_[0], u"{\n  \"user_id\": 402,\n  \"ok\": true\n}");
  EXPECT_EQ(status_, u"JSON formatter: preview opened in a new tab.");
  EXPECT_EQ(Text(), source);  // the source is never changed
}

TEST_F(FormatJson, ASelectionComesFirstAndFallsBackToTheWholeDocument) {
  SetText(u"[1, 2]\n// not json");
  CaretOf(s_).hasStreamSelection = 1;
  CaretOf(s_).selectionAnchor = 1;  // "1"
  CaretOf(s_).selectionActive = 2;
  EXPECT_EQ(FormatJsonSelection(s_.get()), 1);
  EXPECT_EQ(previews_.back(), u"1");

  // Invalid JSON selected, the caret's line holds none: the whole document is searched.
  SetText(u"// header comment line\n{\"multiline_key\": 123}");
  CaretOf(s_).selectionAnchor = 0;
  CaretOf(s_).selectionActive = 5;
  EXPECT_EQ(FormatJsonSelection(s_.get()), 1);
  EXPECT_EQ(previews_.back(), u"{\n  \"multiline_key\": 123\n}");

  // A selection of length 0 counts as none: the caret line.
  SetText(u"2024-05-12 [ERROR] {\"collapsed_test\":1}");
  CaretOf(s_).selectionAnchor = CaretOf(s_).selectionActive = 0;
  EXPECT_EQ(FormatJsonSelection(s_.get()), 1);
  EXPECT_EQ(previews_.back(), u"{\n  \"collapsed_test\": 1\n}");
}

TEST_F(FormatJson, RefusalsSayWhyAndOpenNothing) {
  SetText(u"");
  EXPECT_EQ(FormatJsonSelection(s_.get()), 0);
  EXPECT_EQ(status_, u"JSON formatter: valid JSON not found in selection/line/document.");
  SetText(u"2024-05-12 INFO not-json payload");
  EXPECT_EQ(FormatJsonSelection(s_.get()), 0);
  EXPECT_EQ(status_, u"JSON formatter: valid JSON not found in selection/line/document.");
  // Text that opens as JSON and is not: where it stops being JSON.
  SetText(u"{\"a\": 01}");
  EXPECT_EQ(FormatJsonSelection(s_.get()), 0);
  EXPECT_EQ(status_, u"JSON formatter: valid JSON not found in selection/line/document. The first error is at "
                     u"character 7.");
  EXPECT_TRUE(previews_.empty());

  SetText(u"{\"a\":1}");
  G_JsonFormatterSlots.openPreviewTab = nullptr;
  EXPECT_EQ(FormatJsonSelection(s_.get()), 0);
  EXPECT_EQ(status_, u"JSON formatter: could not create preview tab.");
  EXPECT_EQ(FormatJsonSelection(nullptr), 0);
}

// The formatter goes 128 levels deep, the innermost value counted: a document that goes deeper is
// valid JSON, and is told that it is too deep, not that it has an error; an error is an error.
TEST_F(FormatJson, ADocumentNestedDeeperThanItFormatsIsToldSo) {
  const std::u16string tooDeep = u"JSON formatter: valid JSON not found in selection/line/document. It is nested "
                                 u"deeper than the 128 levels it formats.";
  for (const bool objects : {false, true}) {
    for (const int depth : {127, 128, 200}) {
      SCOPED_TRACE((objects ? "objects " : "arrays ") + std::to_string(depth));
      std::u16string text;
      for (int i = 0; i < depth; ++i) text += objects ? u"{\"k\": " : u"[";
      text += u"1";
      for (int i = 0; i < depth; ++i) text += objects ? u"}" : u"]";
      SetText(text);
      status_.clear();
      EXPECT_EQ(FormatJsonSelection(s_.get()), depth < 128 ? 1 : 0);
      if (depth >= 128) {
        EXPECT_EQ(status_, tooDeep);
      }
    }
  }
  std::u16string error;
  for (int i = 0; i < 100; ++i) error.push_back(u'[');
  for (const char16_t c : std::u16string_view(u"01")) error.push_back(c);
  for (int i = 0; i < 100; ++i) error.push_back(u']');
  SetText(error);
  EXPECT_EQ(FormatJsonSelection(s_.get()), 0);
  EXPECT_EQ(status_, u"JSON formatter: valid JSON not found in selection/line/document. The first error is at "
                     u"character 101.");
}

}  // namespace
