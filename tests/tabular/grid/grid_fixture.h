// A session in CSV table mode for the tabular engine's tests, with every program-wide value and
// slot those read put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/tabular_slots.h"

namespace GridTest {

class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession* s) {
      return TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0;
    };
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { status_ = text; };
  }
  // The hooks go first: a test's own may point into its finished frame, and destroying a
  // session calls some of them.
  void TearDown() override {
    Reset();
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    sessions_.clear();
  }
  static void Reset() {
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_CsvDelimiterChangedSlot = nullptr;
  }
  // A session over the text, in table mode with the grid view (the layout built from row 0).
  EditorSession* Table(const std::u16string& text) {
    EditorSession* s = Plain(text);
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvGridView = 1;
    RebuildCsvVisibleColumns(s);
    return s;
  }
  EditorSession* Plain(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    ++s->serials.textRevision;
    sessions_.push_back(s);
    return s;
  }
  static std::u16string Lines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\n" : u"") + lines[i];
    return text;
  }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  std::u16string status_;
};

}  // namespace GridTest
