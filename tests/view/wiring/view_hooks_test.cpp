// The view's start-up registration: the document core reaches the highlighter through it.
#include "view/wiring/view_hooks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "tests/support/test_env.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/highlight_state.h"

namespace {

// Starts each test with no grammars left from earlier ones, points the loader at the source tree's
// grammar folder and registers the view's hooks. TearDown empties the hooks, the step slot and the
// line provider again, since all are program-wide.
class ViewHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGrammarsForTests();
    // Joined by the compiler, so QUORVEX_SOURCE_DIR must be a string literal.
    G_GrammarFolder = QUORVEX_SOURCE_DIR "/data/grammars";
    RegisterViewHooks();
  }
  void TearDown() override {
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    SetHighlightLineProvider(nullptr);
    ResetGrammarsForTests();
    G_GrammarFolder.clear();
  }
};

// Checks only that registration filled each slot; the next test drives the calls through them.
TEST_F(ViewHooks, TheSlotsAreFilled) {
  EXPECT_TRUE(Document_Core::G_DocumentHooks.languageFromShebang);
  EXPECT_TRUE(Document_Core::G_DocumentHooks.setDocumentLanguage);
  EXPECT_TRUE(Document_Core::G_DocumentHooks.invalidateHighlightFrom);
  EXPECT_TRUE(G_SessionHooks.freeHighlightState);
  EXPECT_TRUE(G_BackgroundStepSlots.advanceHighlighting);
  EXPECT_NE(GetHighlightLineProvider(), nullptr);
}

// A session whose path says python is highlighted from its own lines; the timer step advances
// its states; freeing the session frees its record.
TEST_F(ViewHooks, ASessionIsDetectedPaintedAdvancedAndFreed) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  Document_Core::InsertText(s->text, 0, u"def f():\n    return 1\n");
  // The name has no extension, so detection has only the text to go by.
  s->path = QuorvexTest::TempDir() + "/script";
  Document_Core::RedetectSessionLanguage(s, 0);
  EXPECT_EQ(s->language.CurrentHostGrammarID, 0);  // no extension, no "#!" line
  Document_Core::InsertText(s->text, 0, u"#!/usr/bin/env python\n");
  Document_Core::RedetectSessionLanguage(s, 0);
  EXPECT_EQ(s->language.CurrentHostGrammarID, 1);
  HighlightRecord* r = HighlightState(s, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->language, 1);
  std::vector<StyleRun> runs;
  ASSERT_GT(GetLineStyleRuns(s, 1, 0, 0, runs), 0);
  // The run covers columns 0 to 3, the three letters of "def".
  EXPECT_TRUE(StyleRunsHaveToken(runs, 101, 0, 3));
  EXPECT_EQ(r->pending, 1);
  RunBackgroundOpStep(s);
  EXPECT_EQ(r->pending, 0);
  // Three lines of text plus the empty one after the last newline make 4.
  EXPECT_EQ(r->knownStates, 4);
  // Counted relative to now, so records of other sessions would not matter. After the destroy, r
  // must not be read.
  const int64_t records = HighlightRecordCount();
  DestroyEditorSession(s);
  EXPECT_EQ(HighlightRecordCount(), records - 1);
}

}  // namespace
