// A session over a given text for the row, wrap and pane tests, with every program-wide value
// those read put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"

namespace ViewTest {

// What GetVisualRowInfo answered for a row.
struct Row {
  int64_t line = 0, start = 0, length = 0, continuation = 0;
  int found = 0;
  // Compares all five fields, so an expected row must also set found.
  bool operator==(const Row&) const = default;
};

// Puts the program-wide view settings at known values before each test and owns the sessions a
// test makes. Tests build text with Session, choose wrapping with Wrap and Canvas, then read rows
// through RowInfo.
class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    G_WordWrapMode = 0;
    G_WrapCharsColumn = 120;
    G_WrapPageColumn = 100;
    G_TabSize = 4;
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 20;
    G_VScrollBarShown[0] = G_VScrollBarShown[1] = 0;
    G_HScrollBarShown = 0;
    // Comes after the settings, so no rows wrapped under an earlier test's values are reused.
    InvalidateViewWrapCaches();
  }
  void TearDown() override {
    // Sessions go first, while any slots and hooks the test installed are still in place for their
    // teardown.
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    G_ViewWindowSlots = ViewWindowSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_ViewSearchSlots = ViewSearchSlots{};
    G_ViewTabularSlots = ViewTabularSlots{};
    G_ViewDataToolsSlots = ViewDataToolsSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_WordWrapMode = 0;
    G_WrapCharsColumn = 120;
    G_TabSize = 4;
    G_CharWidth = 8;
    G_VisibleRows = 1;
    InvalidateViewWrapCaches();
  }
  // The fixture keeps the pointer and destroys it in TearDown, so a test must not destroy it too.
  // Sessions made in one test share tab_.
  EditorSession* Session(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    // The text went straight into the buffer, so the revision is raised by hand to mark the
    // change.
    ++s->serials.textRevision;
    sessions_.push_back(s);
    return s;
  }
  // A canvas of the given logical width for the geometry (and wrap mode 2).
  void Canvas(int64_t width, int64_t height = 600) {
    // Captures by value, because the slot is called long after this function has returned.
    G_ViewWindowSlots.editorCanvasWidth = [width] { return width; };
    G_ViewWindowSlots.editorCanvasHeight = [height] { return height; };
  }
  // The width lands in G_WrapCharsColumn only; for mode 2 set the width through Canvas.
  void Wrap(int64_t mode, int64_t width) {
    G_WordWrapMode = mode;
    G_WrapCharsColumn = width;
    InvalidateViewWrapCaches();
  }
  Row RowInfo(EditorSession* s, int64_t row, int64_t pane = 0) {
    Row r;
    r.found = GetVisualRowInfo(s, row, &r.line, &r.start, &r.length, &r.continuation, pane);
    return r;
  }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
};

// Lets GoogleTest print a readable row when a comparison fails; it finds the operator because it
// shares Row's namespace.
inline std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{line " << r.line << " start " << r.start << " len " << r.length << " cont " << r.continuation
            << " found " << r.found << "}";
}

}  // namespace ViewTest
