// F4 / Shift+F4 over a session's encoding errors, and the timer-2 step's dispatch.
#include <gtest/gtest.h>

#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

EncodingErrorRecord Record(int64_t offset, int64_t line, int64_t column, const char16_t* message) {
  EncodingErrorRecord r;
  r.offset = offset;
  r.line = line;
  r.column = column;
  r.message = message;
  return r;
}

TEST(ListEncodingErrors, StepsWrapAroundAndMoveTheCaret) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  G_SessionHooks.statusLineExists = [] { return true; };
  ListEncodingErrors(s, Cmd_NextEncodingError);
  EXPECT_EQ(s->source.readOnlyReason, u"No encoding errors in current document.");

  // The list, its count and currentIndex are set by hand and have to agree. An index of -1 means
  // no error has been visited yet, so the first forward step lands on index 0.
  s->encodingErrors.list = {Record(3, 0, 3, u"a"), Record(40, 20, 1, u"b"), Record(90, 50, 7, u"c")};
  s->encodingErrors.count = 3;
  s->encodingErrors.currentIndex = -1;
  G_VisibleRows = 30;
  CaretOf(s).hasStreamSelection = 1;
  struct Step {
    int64_t command, line, column, top;
    const char16_t* notice;
  } steps[] = {
      {Cmd_NextEncodingError, 0, 3, 0, u"Encoding Error [1/3] (offset 3): a"},
      {Cmd_NextEncodingError, 20, 1, 10, u"Encoding Error [2/3] (offset 40): b"},
      {Cmd_NextEncodingError, 50, 7, 40, u"Encoding Error [3/3] (offset 90): c"},
      {Cmd_NextEncodingError, 0, 3, 0, u"Encoding Error [1/3] (offset 3): a"},
      {Cmd_PreviousEncodingError, 50, 7, 40, u"Encoding Error [3/3] (offset 90): c"},
      {0, 50, 7, 40, u"Encoding Error [3/3] (offset 90): c"},
  };
  // Each step starts from the index the previous one left, so the rows depend on their order. The
  // selection flag is set once, before the loop, so it is the first step that shows it being
  // cleared.
  for (const Step& st : steps) {
    ListEncodingErrors(s, st.command);
    EXPECT_EQ(CaretOf(s).caretLine, st.line);
    EXPECT_EQ(CaretOf(s).caretColumn, st.column);
    EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
    EXPECT_EQ(PaneStateOf(s).TopLineValue, st.top);
    EXPECT_EQ(s->source.readOnlyReason, st.notice);
  }
  // Shift+F4 from a fresh read goes to the last error.
  s->encodingErrors.currentIndex = -1;
  ListEncodingErrors(s, Cmd_PreviousEncodingError);
  EXPECT_EQ(CaretOf(s).caretLine, 50);
  G_VisibleRows = 1;
  G_SessionHooks = SessionHooks{};
  DestroyEditorSession(s);
}

TEST(ListEncodingErrors, TheErrorStandsAThirdOfTheVisibleRowsBelowTheFirstLine) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  struct Case {
    int64_t rows, line, top;
  } cases[] = {{1, 20, 20}, {2, 20, 20}, {3, 20, 19}, {5, 20, 19}, {6, 20, 18},
               {30, 20, 10}, {61, 20, 0}, {30, 0, 0}, {30, 9, 0}, {30, 10, 0}, {30, 11, 1}};
  for (const Case& c : cases) {
    s->encodingErrors.list = {Record(c.line * 4, c.line, 2, u"x")};
    s->encodingErrors.count = 1;
    s->encodingErrors.currentIndex = -1;
    // No case expects 7, so a call that left the top line alone would fail.
    PaneStateOf(s).TopLineValue = 7;
    G_VisibleRows = c.rows;
    ListEncodingErrors(s, Cmd_NextEncodingError);
    EXPECT_EQ(PaneStateOf(s).TopLineValue, c.top) << c.rows << " rows, line " << c.line;
    EXPECT_EQ(CaretOf(s).caretLine, c.line);
  }
  G_VisibleRows = 1;
  DestroyEditorSession(s);
}

TEST(RunBackgroundOpStep, RunsTheStepOfTheRunningKindAndThePreviewStepOfTheTab) {
  TabContext tab;
  G_ActiveTab = &tab;
  std::string calls;
  G_BackgroundStepSlots.stepAsyncOpen = [&] { calls += "open "; };
  G_BackgroundStepSlots.stepLineFilter = [&] { calls += "filter "; };
  G_BackgroundStepSlots.writePreview = [&](EditorSession*) { calls += "preview "; };
  G_BackgroundStepSlots.warmMarkdownRenderer = [&] { calls += "warm "; };
  EditorSession* s = CreateEditorSession(&tab);
  // The upper-case extension must still count as Markdown, since "warm" is expected right after
  // this tab's "preview".
  s->path = "/notes/README.MD";
  const int64_t t = BeginBackgroundOp(kOpLineFilter);
  RunBackgroundOpStep(s);
  EndBackgroundOp(t);
  s->path = "/notes/readme.txt";
  RunBackgroundOpStep(s);
  BeginBackgroundOp(kOpCsvSort);  // a worker kind: no step
  RunBackgroundOpStep(nullptr);
  EndBackgroundOp(0);
  EXPECT_EQ(calls, "filter preview warm preview ");  // the preview decides what a tab's step writes
  EXPECT_EQ(IsMarkdownFile("a.markdown"), 1);
  EXPECT_EQ(IsMarkdownFile("md"), 0);
  // The slots hold lambdas that refer to the local string calls, so they are cleared before it
  // goes out of scope.
  G_BackgroundStepSlots = BackgroundStepSlots{};
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}

}  // namespace
