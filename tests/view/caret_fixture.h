// A session that is the active tab's, for the caret, selection and editing tests: the view's
// operations act on the active session. Puts back the program-wide values they touch.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "tests/view/view_fixture.h"
#include "view/editing/caret_editing.h"
#include "view/editing/edit_queue.h"
#include "view/find/find_scope.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/session_viewport.h"
#include "view/state/caret_state.h"

namespace ViewTest {

class CaretFixture : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    G_ActiveTab = &tab_;
    G_UseSpacesForTabs = 0;
    G_EditQueueBusy = 0;
    EditQueue_Clear();
    G_FindScope = kFindInDocument;
    G_FindLineRangeFirst = G_FindLineRangeLast = 1;
    G_DiffActiveSide = 0;
    G_FindHighlightsDismissed = 0;
    clock_ = G_ElapsedMsClock;
  }
  void TearDown() override {
    G_ActiveTab = nullptr;
    G_UseSpacesForTabs = 0;
    G_EditQueueBusy = 0;
    EditQueue_Clear();
    G_FindScope = kFindInDocument;
    G_ElapsedMsClock = clock_;
    AppConfig = ConfigState{};
    ViewFixture::TearDown();
  }
  // A session over the text, made the active one.
  EditorSession* Active(const std::u16string& text) {
    EditorSession* s = Session(text);
    tab_.activeSession = s;
    return s;
  }
  static void Caret(EditorSession* s, int64_t line, int64_t column) {
    CaretOf(s).caretLine = line;
    CaretOf(s).caretColumn = column;
  }
  static std::u16string Text(EditorSession* s) { return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)); }
  static void NoDirtyRows(EditorSession* s) { SessionViewportOf(s).firstDirtyRow = SessionViewportOf(s).lastDirtyRow = -1; }

  ElapsedMsClock clock_ = nullptr;
};

}  // namespace ViewTest
