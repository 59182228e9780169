// Sessions for the bulk row operations: the grid fixture, with an SQL row map installed the way
// the in-place filter leaves it, plenty of temporary space, and the snapshot folder emptied.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/io/disk_space.h"
#include "core/text/text_utf.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/wiring/view_slots.h"
#include "tabular/state/table_state.h"

namespace BulkTest {

class BulkFixture : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    Document_Core::G_TempFreeBytesQuery = [](int64_t& free) {
      free = int64_t(1) << 40;
      return true;
    };
    Document_Core::G_ShowTimedStatusText = nullptr;
    G_ViewDataToolsSlots.sqlRowMapActive = [](EditorSession* s) {
      return TableModeOf(s).CsvRowMapActive && !TableModeOf(s).CsvRowMapViewToDoc.empty() ? 1 : 0;
    };
    G_ViewDataToolsSlots.sqlLineToRow = [](EditorSession* s, int64_t line) -> int64_t {
      const TableState& t = TableModeOf(s);
      if (!t.CsvRowMapActive || line < 0 || line >= int64_t(t.CsvRowMapDocToView.size())) return -1;
      return t.CsvRowMapDocToView[size_t(line)];
    };
    EmptySnapshotFolder();
  }
  void TearDown() override {
    for (EditorSession* s : sessions_) Document_Core::DeleteSnapshotFiles(s->text);
    EditorGridFixture::TearDown();
    Document_Core::G_TempFreeBytesQuery = Document_Core::QueryTempFreeBytes;
    EmptySnapshotFolder();
  }

  // A table whose text is where it starts: no undo step yet, not modified.
  EditorSession* Table(const std::u16string& text) {
    EditorSession* s = EditorGridFixture::Table(text);
    Document_Core::StartFreshHistory(s->text, 1);
    return s;
  }

  // The rows an in-place filter matched (document lines, in grid order).
  static void InstallRowMap(EditorSession* s, const std::vector<int>& matches) {
    TableState& t = TableModeOf(s);
    const int64_t n = Document_Core::GetLineCount(s->text);
    t.CsvRowMapViewToDoc.assign(matches.begin(), matches.end());
    t.CsvRowMapDocToView.assign(size_t(n), -1);
    for (size_t i = 0; i < matches.size(); ++i) t.CsvRowMapDocToView[size_t(matches[i])] = int32_t(i);
    t.CsvRowMapActive = 1;
    t.CsvRowMapRowCount = t.CsvRowMapViewToDocCapacity = int64_t(matches.size());
    t.CsvRowMapDocToViewCount = n;
  }
  // The lines whose field `column` (plain text, no quotes) passes the test.
  template <typename Test>
  static std::vector<int> Matching(EditorSession* s, int column, Test test) {
    std::vector<int> out;
    for (int64_t i = 1; i < Document_Core::GetLineCount(s->text); ++i) {
      const std::u16string line = Document_Core::GetLineText(s->text, i);
      size_t from = 0;
      for (int c = 0; c < column && from != std::u16string::npos; ++c) {
        from = line.find(u',', from);
        if (from != std::u16string::npos) ++from;
      }
      if (from == std::u16string::npos) continue;
      if (test(line.substr(from, line.find(u',', from) - from))) out.push_back(int(i));
    }
    return out;
  }

  static std::u16string Text(EditorSession* s) {
    return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text));
  }
  static std::u16string Line(EditorSession* s, int64_t line) { return Document_Core::GetLineText(s->text, line); }
  static int64_t LineCount(EditorSession* s) { return Document_Core::GetLineCount(s->text); }

  static std::vector<std::string> SnapshotFiles() {
    std::vector<std::string> names;
    const std::string folder = Document_Core::SnapshotFolder();
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
      closedir(d);
    }
    return names;
  }
  static void EmptySnapshotFolder() {
    for (const std::string& path : SnapshotFiles()) unlink(path.c_str());
  }

  // "id,val,category,status" and sixty rows: row i is i, i x 10, the category of i mod 4, Active.
  EditorSession* SixtyRows() {
    static const char16_t* categories[] = {u"Tech", u"Finance", u"Health", u"Retail"};
    std::u16string text = u"id,val,category,status";
    for (int i = 1; i <= 60; ++i)
      text += u"\n" + N(i) + u"," + N(i * 10) + u"," + categories[i % 4] + u",Active";
    EditorSession* s = Table(text);
    TableModeOf(s).CsvDelimiter = u",";
    return s;
  }
  static std::u16string N(int64_t v) {
    std::u16string out;
    for (char c : std::to_string(v)) out.push_back(char16_t(c));
    return out;
  }
};

}  // namespace BulkTest
