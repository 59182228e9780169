// The bulk row operations over a session: what each writes, its one undo step, the refusals,
// the checked writes, and the self-check's bulk cases over the sixty-row table.
#include "tabular/editor/bulk/csv_bulk_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "core/buffer/buffer_io.h"
#include "platform/os/files/file_calls.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"
#include "tests/tabular/editor/bulk/bulk_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using BulkTest::BulkFixture;

TEST_F(BulkFixture, AHeaderAloneChangesNothing) {
  EditorSession* s = Table(u"id,name");
  EXPECT_EQ(DeleteVisibleCsvRows(s), 0);
  EXPECT_EQ(DeleteHiddenCsvRows(s), 0);
  EXPECT_EQ(ReplaceInVisibleRows(s, u"id", u"x", 0, 0, -1), 0);
  EXPECT_EQ(NumberVisibleCsvRows(s, -1, 1, 1), 0);
  EXPECT_EQ(FillCsvColumnWithValue(s, 0, u"x"), 0);
  EXPECT_EQ(Text(s), u"id,name");
  EXPECT_TRUE(s->text.undoList.empty());
  EXPECT_EQ(s->stamp.modified, 0);
  EXPECT_TRUE(SnapshotFiles().empty());
}

TEST_F(BulkFixture, ReplaceInVisibleRowsOnly) {
  EditorSession* s = Table(Lines({u"id,name,region", u"1,a,us-east-1", u"2,ABC,us-east-1b", u"3,abc,us-east-1",
                                  u"4,\"ABC, Inc\",us-east-1"}));
  InstallRowMap(s, {1, 2, 4});
  EXPECT_EQ(ReplaceInVisibleRows(s, u"us-east-1", u"R", 0, 1, 2), 2);  // whole cell: us-east-1b stays
  EXPECT_EQ(Text(s), Lines({u"id,name,region", u"1,a,R", u"2,ABC,us-east-1b", u"3,abc,us-east-1",
                            u"4,\"ABC, Inc\",R"}));
  EXPECT_EQ(s->stamp.modified, 1);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Line(s, 1), u"1,a,us-east-1");
  // Case off: ABC is replaced by abc in the shown rows; the hidden row 3 keeps its bytes; a
  // quoted value stays quoted where it must.
  EXPECT_EQ(ReplaceInVisibleRows(s, u"abc", u"x,y", 0, 0, 1), 2);
  EXPECT_EQ(Line(s, 2), u"2,\"x,y\",us-east-1b");
  EXPECT_EQ(Line(s, 3), u"3,abc,us-east-1");
  EXPECT_EQ(Line(s, 4), u"4,\"x,y, Inc\",us-east-1");
  // The whole line (no column), case sensitive.
  EXPECT_EQ(ReplaceInVisibleRows(s, u"us-east", u"eu", 1, 0, -1), 3);
  EXPECT_EQ(Line(s, 1), u"1,a,eu-1");
  EXPECT_EQ(ReplaceInVisibleRows(s, u"nowhere", u"x", 0, 0, 1), 0);
  EXPECT_EQ(ReplaceInVisibleRows(s, u"", u"x", 0, 0, 1), 0);
}

TEST_F(BulkFixture, NumberingStartsAtTheFirstShownRow) {
  EditorSession* s = Table(Lines({u"id,name", u"x,a", u"x,b", u"x,c", u"x,d", u"x,e"}));
  const std::u16string before = Text(s);
  InstallRowMap(s, {3, 5});
  EXPECT_EQ(NumberVisibleCsvRows(s, 0, 1000, 10), 2);
  EXPECT_EQ(Line(s, 3), u"1000,c");
  EXPECT_EQ(Line(s, 5), u"1010,e");
  EXPECT_EQ(Line(s, 1), u"x,a");
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), before);
  EXPECT_EQ(NumberVisibleCsvRows(s, -1, 1, 1), 2);
  EXPECT_EQ(Text(s), Lines({u"row_num,id,name", u",x,a", u",x,b", u"1,x,c", u",x,d", u"2,x,e"}));
  // Without a projection the first data row gets start as well.
  EditorSession* plain = Table(Lines({u"id", u"a", u"b"}));
  EXPECT_EQ(NumberVisibleCsvRows(plain, -1, 5, 5), 2);
  EXPECT_EQ(Text(plain), Lines({u"row_num,id", u"5,a", u"10,b"}));
}

TEST_F(BulkFixture, FieldsFollowTheQuoteRule) {
  struct Case {
    std::u16string text;
    int64_t column;
    std::u16string value, result;
  } fills[] = {
      {u"h\na,b", 3, u"x", u"h\na,b,,x"},
      {u"h\n1,\"x, y\",2", 2, u"v", u"h\n1,\"x, y\",v"},
      {u"h\n1,\"x, y\",2", 0, u"a,b", u"h\n\"a,b\",\"x, y\",2"},
      {u"h\n1,2", 1, u"say \"hi\"", u"h\n1,\"say \"\"hi\"\"\""},
  };
  for (const Case& c : fills) {
    EditorSession* s = Table(c.text);
    EXPECT_EQ(FillCsvColumnWithValue(s, c.column, c.value), 1) << Utf16ToUtf8(c.text);
    EXPECT_EQ(Text(s), c.result);
  }
  EditorSession* s = Table(u"h\n1,\"x, y\",2");
  EXPECT_EQ(ReplaceInVisibleRows(s, u"x", u"z", 1, 0, 1), 1);
  EXPECT_EQ(Text(s), u"h\n1,\"z, y\",2");
  // A line longer than the writer's buffer comes out whole, in UTF-8 too.
  std::u16string longCell(70000, u'\u00e9');
  EditorSession* wide = Table(u"a,b\n1," + longCell + u"\n2,x");
  EXPECT_EQ(FillCsvColumnWithValue(wide, 0, u"z"), 2);
  EXPECT_EQ(Text(wide), u"a,b\nz," + longCell + u"\nz,x");
}

TEST_F(BulkFixture, DeletingVisibleAndHiddenRows) {
  std::u16string text = u"id,v\r\n";
  for (int i = 1; i <= 100; ++i) text += N(i) + u",r" + N(i) + (i < 100 ? u"\r\n" : u"");
  EditorSession* s = Table(text);
  std::vector<int> shown;
  for (int i = 5; i < 100; i += 5) shown.push_back(i);
  shown.push_back(100);
  ASSERT_EQ(shown.size(), 20u);
  InstallRowMap(s, shown);
  EXPECT_EQ(DeleteVisibleCsvRows(s), 20);
  EXPECT_EQ(LineCount(s), 81);
  EXPECT_FALSE(TableModeOf(s).CsvRowMapActive);  // its rows are gone
  std::u16string kept = u"id,v";
  for (int i = 1; i < 100; ++i)
    if (i % 5) kept += u"\r\n" + N(i) + u",r" + N(i);
  EXPECT_EQ(Text(s), kept);  // in order, CR LF kept, no break added at the end
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(LineCount(s), 101);
  EXPECT_EQ(Text(s), text);
  EXPECT_EQ(DeleteHiddenCsvRows(s), 0);  // every row shows
  EXPECT_TRUE(s->text.undoList.empty());
  InstallRowMap(s, {2, 3});
  EXPECT_EQ(DeleteHiddenCsvRows(s), 98);
  EXPECT_EQ(Text(s), u"id,v\r\n2,r2\r\n3,r3");
  // A final line break stays with the empty last line, which is no row.
  EditorSession* t = Table(u"h\na\nb\n");
  InstallRowMap(t, {2});
  EXPECT_EQ(DeleteVisibleCsvRows(t), 1);
  EXPECT_EQ(Text(t), u"h\na\n");
}

TEST_F(BulkFixture, AFailedWriteLeavesTheDocumentAsItWas) {
  EditorSession* s = Table(Lines({u"id,v", u"1,a", u"2,b", u"3,c"}));
  ASSERT_EQ(FillCsvColumnWithValue(s, 1, u"first"), 3);  // an undo step to keep
  const std::u16string before = Text(s);
  const size_t undoSteps = s->text.undoList.size();
  const std::vector<std::string> files = SnapshotFiles();
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallWrite | Platform_Files::kCallCreate | Platform_Files::kCallSync, ENOSPC,
      [&] { return int(FillCsvColumnWithValue(s, 1, u"second")); },
      [&](int64_t step, int answer) {
        EXPECT_EQ(answer, 0) << step;
        EXPECT_EQ(Text(s), before) << step;
        EXPECT_EQ(s->text.undoList.size(), undoSteps) << step;
        EXPECT_EQ(s->stamp.modified, 1) << step;
        EXPECT_EQ(SnapshotFiles(), files) << step;
        EXPECT_EQ(status_, u"CSV: Fill Column with Value failed: No space left on device.") << step;
      });
  EXPECT_GE(calls, 2);
  EXPECT_EQ(Line(s, 1), u"1,second");
}

TEST_F(BulkFixture, EveryStepUndoesAndRedoes) {
  // A bulk fill between plain edits, then a chain of fills undone one at a time.
  const std::u16string fixture = u"id,name,category,status\n1,Avrel,Tech,Active\n2,Bix,Finance,Active\n3,Cadmoro,Tech,Active";
  EditorSession* s = Table(fixture);
  ASSERT_EQ(FillCsvColumnWithValue(s, 3, u"BulkFilled"), 3);
  const int64_t at = Document_Core::GetLineStart(s->text, 2) + int64_t(std::u16string(u"2,Bix,Finance,").size());
  Document_Core::ReplaceRange(s->text, at, 10, u"SingleCellEdited");
  EXPECT_NE(Line(s, 2).find(u"SingleCellEdited"), std::u16string::npos);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_NE(Line(s, 2).find(u"BulkFilled"), std::u16string::npos);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), fixture);
  ASSERT_EQ(Document_Core::Redo(s->text), 1);
  EXPECT_NE(Line(s, 1).find(u"BulkFilled"), std::u16string::npos);
  ASSERT_EQ(Document_Core::Redo(s->text), 1);
  EXPECT_NE(Line(s, 2).find(u"SingleCellEdited"), std::u16string::npos);
  EXPECT_NE(Line(s, 1).find(u"BulkFilled"), std::u16string::npos);

  EditorSession* c = Table(u"id,val,category,status\n1,10,Tech,Init\n2,20,Tech,Init\n3,30,Tech,Init");
  for (int k = 1; k <= 5; ++k) ASSERT_EQ(FillCsvColumnWithValue(c, 3, u"Val_" + N(k)), 3);
  for (const char16_t* expect : {u"Val_4", u"Val_3", u"Val_2", u"Val_1", u"Init"}) {
    ASSERT_EQ(Document_Core::Undo(c->text), 1);
    EXPECT_NE(Line(c, 1).find(expect), std::u16string::npos) << Utf16ToUtf8(Line(c, 1));
  }
  EXPECT_EQ(Document_Core::Undo(c->text), 0);
  // A new document in the tab takes the steps' files with the history, the one the text stood on too.
  EXPECT_FALSE(SnapshotFiles().empty());
  ResetEditorSession(c);
  ResetEditorSession(s);
  EXPECT_TRUE(SnapshotFiles().empty());
}

// The bulk operations under the filters the scripting self-check applies (the row maps its
// queries give), on the sixty-row table.
TEST_F(BulkFixture, BulkOperationsOnFilteredSets) {
  auto number = [](const std::u16string& v) { return std::stoll(Utf16ToUtf8(v)); };
  EditorSession* s = SixtyRows();
  InstallRowMap(s, Matching(s, 1, [&](const std::u16string& v) { return number(v) > 400; }));
  EXPECT_EQ(DeleteVisibleCsvRows(s), 20);
  EXPECT_EQ(LineCount(s), 41);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(LineCount(s), 61);

  InstallRowMap(s, Matching(s, 2, [](const std::u16string& v) { return v == u"Tech"; }));
  EXPECT_EQ(DeleteHiddenCsvRows(s), 45);
  EXPECT_EQ(LineCount(s), 16);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(LineCount(s), 61);

  InstallRowMap(s, Matching(s, 2, [](const std::u16string& v) { return v == u"Health"; }));
  EXPECT_EQ(ReplaceInVisibleRows(s, u"Active", u"Archived", 0, 0, 3), 15);
  EXPECT_NE(Line(s, 2).find(u"Archived"), std::u16string::npos);
  EXPECT_EQ(Line(s, 1).find(u"Archived"), std::u16string::npos);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_NE(Line(s, 2).find(u"Active"), std::u16string::npos);

  InstallRowMap(s, Matching(s, 2, [](const std::u16string& v) { return v == u"Finance"; }));
  EXPECT_EQ(NumberVisibleCsvRows(s, 0, 1000, 10), 15);
  EXPECT_EQ(Line(s, 1).rfind(u"1000,", 0), 0u);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Line(s, 1).rfind(u"1,", 0), 0u);

  InstallRowMap(s, Matching(s, 2, [](const std::u16string& v) { return v == u"Retail"; }));
  EXPECT_EQ(FillCsvColumnWithValue(s, 3, u"VIP_Retail"), 15);
  EXPECT_NE(Line(s, 3).find(u"VIP_Retail"), std::u16string::npos);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_NE(Line(s, 3).find(u"Active"), std::u16string::npos);

  // Too little temporary space: refused with its message, the document untouched.
  const std::u16string before = Text(s);
  Document_Core::G_TempFreeBytesQuery = [](int64_t& free) {
    free = 1000;
    return true;
  };
  EXPECT_EQ(Document_Core::CheckTempDiskSpace(500000000000000, nullptr), 0);
  EXPECT_NE(status_.find(u"Insufficient disk space"), std::u16string::npos);
  EXPECT_EQ(FillCsvColumnWithValue(s, 3, u"x"), 0);
  EXPECT_EQ(Text(s), before);
}

// The scaling guard: deleting half of 10,000 and of 50,000 rows removes 5,000 and 25,000 rows,
// and five times the rows take no more than 6.5 times as long (or under 200 ms).
TEST_F(BulkFixture, DeletingVisibleRowsScalesWithTheRows) {
  auto table = [&](int n) {
    std::u16string text = u"id,val,category,status\n";
    for (int i = 1; i <= n; ++i) text += N(i) + u"," + N(i * 10) + u",Tech,Active\n";
    EditorSession* s = Table(text);
    std::vector<int> half;
    for (int i = n / 2 + 1; i <= n; ++i) half.push_back(i);
    InstallRowMap(s, half);
    return s;
  };
  EditorSession* small = table(10000);
  EditorSession* big = table(50000);
  auto timed = [](EditorSession* s, int64_t& deleted) {
    const auto t0 = std::chrono::steady_clock::now();
    deleted = DeleteVisibleCsvRows(s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    return std::max<int64_t>(1, ms);
  };
  int64_t del10 = 0, del50 = 0;
  [[maybe_unused]] const int64_t t10 = timed(small, del10), t50 = timed(big, del50);
  EXPECT_EQ(del10, 5000);
  EXPECT_EQ(del50, 25000);
#if !defined(QUORVEX_SANITIZED)
  // A sanitizer's timings are its own (shadow memory, every access checked): the bound is the
  // program's and is judged in the normal build.
  EXPECT_TRUE(double(t50) / double(t10) <= 6.5 || t50 <= 200) << t10 << " " << t50;
#endif
}

TEST_F(BulkFixture, AMappedFileKeepsItsBytes) {
  const std::string path = QuorvexTest::TestDir() + "/mapped.csv";
  std::ofstream(path, std::ios::binary) << "id,v\r\n1,\"a,b\"\r\n2,c\r\n3,d\r\n";
  EditorSession* s = Table(u"");
  ASSERT_EQ(Document_Core::InitFromMappedFile(s->text, path), 1);
  TableModeOf(s).CsvDelimiter = u",";
  InstallRowMap(s, {1, 3});
  EXPECT_EQ(FillCsvColumnWithValue(s, 1, u"x"), 2);
  EXPECT_EQ(Text(s), u"id,v\r\n1,x\r\n2,c\r\n3,x\r\n");
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"id,v\r\n1,\"a,b\"\r\n2,c\r\n3,d\r\n");
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "id,v\r\n1,\"a,b\"\r\n2,c\r\n3,d\r\n");

  // Two steps on the mapped text: each keeps the tables of the text it started from, and undo and
  // redo land on exactly the lines a fresh read gives.
  auto lines = [](const std::string& file) {
    Document_Core::PieceTable fresh;
    EXPECT_EQ(Document_Core::InitFromMappedFile(fresh, file), 1);
    return fresh.lineStarts.Flat();
  };
  ASSERT_EQ(Document_Core::Redo(s->text), 1);
  InstallRowMap(s, {2});
  EXPECT_EQ(DeleteHiddenCsvRows(s), 2);
  EXPECT_EQ(Text(s), u"id,v\r\n2,c\r\n");
  ASSERT_EQ(s->text.undoList.size(), 2u);
  for (const Document_Core::UndoRecord& r : s->text.undoList) EXPECT_NE(r.beforeIndex, nullptr);
  const std::string filled = s->text.undoList.back().beforeFile;
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"id,v\r\n1,x\r\n2,c\r\n3,x\r\n");
  EXPECT_EQ(s->text.lineStarts.Flat(), lines(filled));
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(s->text.lineStarts.Flat(), lines(path));
  ASSERT_EQ(Document_Core::Redo(s->text), 1);
  ASSERT_EQ(Document_Core::Redo(s->text), 1);
  EXPECT_EQ(Text(s), u"id,v\r\n2,c\r\n");
  EXPECT_EQ(s->text.lineStarts.Flat(), lines(s->text.sourcePath));
}

}  // namespace
