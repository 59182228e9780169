// A session in CSV table mode for the grid engine's tests, with every program-wide value and
// slot those read put back afterwards. The view's row mappings reach the projections through
// the slots the program fills at start-up, so the fixture fills the same ones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
#include "core/work/background_op.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_grid_geometry.h"
#include "tabular/rows/csv_projections.h"
#include "view/rows/display_rows.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"

namespace GridTest {

class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 20;
    ViewTabularSlots& v = G_ViewTabularSlots;
    v.csvViewRowToDocRow = Tabular::CsvViewRowToDocRow;
    v.gridVisibleRowCount = GetCsvVisibleRowCount;
    v.sortProjectionActive = Tabular::IsCsvSortProjectionActive;
    v.sortRowCount = [](EditorSession* s) { return s->table.CsvSortRowCount; };
    v.sortLineToRow = CsvSortDocRowToViewRow;
    v.sortRowToLine = CsvSortViewRowToDocRow;
    v.filterProjectionActive = IsCsvFilterProjectionActive;
    v.filterProjectionRowCount = [](EditorSession* s) { return s->table.CsvFilterRowCount; };
    v.filterProjectionLineToRow = CsvFilterDocRowToViewRow;
    v.visibleCsvColumnCount = Tabular::GetVisibleCsvColumnCount;
    Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession* s) {
      return s->table.CsvTableMode && s->table.CsvGridView ? 1 : 0;
    };
    G_ViewShellSlots.requestStatusRefresh = [this] { ++statusRefreshes_; };
    G_ViewShellSlots.updateStatusBar = [this] { ++statusRefreshes_; };
    G_ViewWindowSlots.redrawEditorCanvas = [this] { ++redraws_; };
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { status_ = text; };
  }
  void TearDown() override {
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    sessions_.clear();
    Reset();
  }
  static void Reset() {
    G_ViewWindowSlots = ViewWindowSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_ViewTabularSlots = ViewTabularSlots{};
    G_ViewLogToolsSlots = ViewLogToolsSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_WordWrapMode = 0;
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 1;
    InvalidateViewWrapCaches();
  }
  // A session over the text, in table mode with the grid view (the layout built from row 0).
  EditorSession* Table(const std::u16string& text) {
    EditorSession* s = Plain(text);
    s->table.CsvTableMode = 1;
    s->table.CsvGridView = 1;
    RebuildCsvVisibleColumns(s);
    return s;
  }
  EditorSession* Plain(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    ++s->find.textRevision;
    sessions_.push_back(s);
    return s;
  }
  // A canvas whose text area is `textArea` pixels wide (the default gutter of 60 and 2 more).
  void TextArea(int64_t textArea) {
    const int64_t canvas = textArea + 62;
    G_ViewWindowSlots.editorCanvasWidth = [canvas] { return canvas; };
    G_ViewWindowSlots.editorCanvasHeight = [] { return int64_t(600); };
  }
  static std::u16string Lines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\n" : u"") + lines[i];
    return text;
  }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  int statusRefreshes_ = 0;
  int redraws_ = 0;
  std::u16string status_;
};

}  // namespace GridTest
