// Sessions for the find and replace tests: editable and read-only piece tables and mapped large
// files, made the active tab's, with the status messages collected and every program-wide value
// the find engine reads put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/find_hooks.h"
#include "core/document/large/large_file_session.h"
#include "core/document/search_result_open.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/mapped_find_next.h"
#include "search/editor/filter/find_in_lines.h"
#include "search/editor/find/find_options.h"
#include "search/editor/find/replace_commands.h"
#include "tests/support/test_env.h"
#include "view/carets/caret_position.h"
#include "view/find/find_scope.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace FindTest {

enum class Kind { kEditable, kReadOnly, kMapped };

inline const char* KindName(Kind k) {
  return k == Kind::kEditable ? "editable" : k == Kind::kReadOnly ? "read-only" : "mapped";
}

class FindFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    G_ActiveTab = &tab_;
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { messages_.push_back(text); };
  }
  void TearDown() override {
    CancelMappedFindNext();
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    Reset();
    G_ActiveTab = nullptr;
  }
  static void Reset() {
    G_FindScope = kFindInDocument;
    G_FindLineRangeFirst = G_FindLineRangeLast = 1;
    G_RegexAvailable = 1;
    G_FindHighlightsDismissed = 0;
    G_LineSearchSkipsLines = 1;
    G_FindBarSlots = FindBarSlots{};
    G_ResultListSlots = ResultListSlots{};
    G_FindHooks = FindHooks{};
    Document_Core::G_SearchResultHooks = Document_Core::SearchResultHooks{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_ViewTabularSlots = ViewTabularSlots{};
    RegexSetLimits(RegexLimits{});
  }

  // A session of the kind over the text, made the active one. A mapped one reads a file
  // written with the text (UTF-8).
  EditorSession* Open(Kind kind, const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    sessions_.push_back(s);
    if (kind == Kind::kMapped) {
      const std::string path = QuorvexTest::TestDir() + "/mapped" + std::to_string(sessions_.size()) + ".log";
      std::ofstream(path, std::ios::binary) << Utf16ToUtf8(text);
      EXPECT_EQ(OpenLargeFileInSession(s, path, 0), 1);
    } else {
      Document_Core::InsertText(s->text, 0, text);
      Document_Core::BreakTypingRun(s->text);
      s->text.undoList.clear();
      if (kind == Kind::kReadOnly) s->source.readOnly = 1;
    }
    tab_.activeSession = s;
    return s;
  }
  static void Find(EditorSession* s, const std::u16string& text, int matchCase = 0, int wholeWord = 0, int regex = 0) {
    FindTextsOf(s).SearchText = text;
    FindTextsOf(s).matchCase = matchCase;
    FindTextsOf(s).wholeWord = wholeWord;
    FindTextsOf(s).regex = regex;
  }
  // Find Next (direction 1) or Find Previous (-1), and the window's step until a search on the
  // worker (a mapped file's) has answered: the command's answer. Direction 0 only steps.
  static int FindStep(EditorSession* s, int direction) {
    const int rc = direction < 0 ? ExecuteFindPrevious(s) : direction > 0 ? ExecuteFindNext(s) : 0;
    for (int i = 0; i < 60000 && IsMappedFindNextRunning(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MappedFindNextStep(s);
    }
    return rc;
  }
  static void Select(EditorSession* s, int64_t from, int64_t to) {
    CaretOf(s).selectionAnchor = from;
    CaretOf(s).selectionActive = to;
    CaretOf(s).hasStreamSelection = from != to ? 1 : 0;
    CaretOf(s).caretLine = GetSessionLineFromPos(s, to);
    CaretOf(s).caretColumn = to - LineColToSessionPos(s, CaretOf(s).caretLine, 0);
  }
  static std::u16string Text(EditorSession* s) { return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)); }
  std::u16string LastMessage() const { return messages_.empty() ? u"" : messages_.back(); }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  std::vector<std::u16string> messages_;
};

inline std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

}  // namespace FindTest
