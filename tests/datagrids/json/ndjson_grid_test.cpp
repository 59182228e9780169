// The NDJSON grid: key paths sampled from the leading lines, rows rendered on demand from the
// session's lines or a mapped line index, and entering and leaving the mode.
#include "datagrids/json/ndjson_grid.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/app_helpers.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/worker_events.h"
#include "datagrids/json/grid_view_slots.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Checks the NDJSON grid by building it from small texts and comparing its headers, row texts and
// counts with what is expected. Row 0 of a grid is the header line, so record n of the input is
// row n. Most tests put text into a fresh session and sample it through the line hooks; the last
// one builds over a mapped file and needs no session text. The hooks and the view slots are
// global, so they are set before each test and cleared after it.
class NdjsonGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    G_JsonGridViewSlots = {};
    // Counts view refreshes, which lets the toggle test demand one for each switch.
    G_JsonGridViewSlots.refreshView = [this](EditorSession*) { ++refreshes_; };
    SetNdjsonLineHooks(GetSessionLine, GetSessionLineCount);
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
  }
  void TearDown() override {
    // The grid and any large file are let go while the session they belong to is still alive.
    CloseNdjsonGrid(s_.get());
    ReleaseSessionLargeFile(s_.get());
    G_JsonGridViewSlots = {};
    SetNdjsonLineHooks(nullptr, nullptr);
    DiscardHeadlessWorkerEvents();
  }
  void SetText(const std::u16string& text) { Document_Core::SetText(s_->text, text, "", 0); }
  NdjsonGrid* Build(const std::u16string& text, int64_t sampleLines = kNdjsonSampleLines) {
    SetText(text);
    // The new grid is built before the old one is freed. The caller gets a borrowed pointer, valid
    // until the next Build or the end of the fixture.
    model_.reset(BuildNDJsonContext(s_.get(), sampleLines, kNdjsonSampleDepth));
    return model_.get();
  }
  struct Free {
    void operator()(NdjsonGrid* m) const { NdjsonGrid_Free(m); }
  };
  std::string dir_;
  int refreshes_ = 0;
  std::unique_ptr<EditorSession> s_;
  // Declared after s_, so it is destroyed first and the grid goes before its session.
  std::unique_ptr<NdjsonGrid, Free> model_;
};

// Reads through m unchecked, so tests assert that it is not null first.
std::vector<std::u16string> Headers(const NdjsonGrid* m) {
  std::vector<std::u16string> out;
  for (const NdjsonColumn& c : m->columns) out.push_back(c.keyPath);
  return out;
}

TEST_F(NdjsonGridTest, NestedKeysBecomeDottedColumns) {
  NdjsonGrid* m = Build(
      u"{\"id\":1,\"user\":{\"name\":\"ann\"},\"metrics\":{\"ms\":12.50}}\n"
      u"{\"id\":2,\"user\":{\"name\":\"bo, b\"},\"metrics\":{\"ms\":3}}\n"
      u"  {\"id\":3,\"metrics\":{}}  ");
  ASSERT_NE(m, nullptr);
  // The empty metrics object on the third line adds no column of its own.
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"id", u"user.name", u"metrics.ms"}));
  // Three records and the header row.
  EXPECT_EQ(NdjsonGrid_RowCount(m), 4);
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 0), u"id,user.name,metrics.ms");
  // 12.50 loses its trailing zero.
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 1), u"1,ann,12.5");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 2), u"2,\"bo, b\",3");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 3), u"3,,");  // missing members
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 4), u"");
  EXPECT_EQ(NdjsonGrid_GetRowText(nullptr, 0), u"");
  EXPECT_EQ(NdjsonGrid_RowCount(nullptr), 1);
  // A line past the sample whose path meets a string on the way (m goes with the rebuild).
  m = Build(u"{\"user\":{\"name\":\"ann\"}}\n{\"user\":\"flat\"}", 1);
  // With a single column, an empty cell makes the whole row text empty.
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 2), u"");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 1), u"ann");
}

TEST_F(NdjsonGridTest, LinesThatAreNotObjectsShowWhole) {
  NdjsonGrid* m = Build(u"plain text, with a comma\n[1,2]\n\n{broken");
  ASSERT_NE(m, nullptr);
  // No sampled line gives a key path, so one column named value holds each line.
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"value"}));
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 1), u"\"plain text, with a comma\"");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 2), u"\"[1,2]\"");
  // A blank line keeps its row, so later rows still match their line numbers.
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 3), u"");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 4), u"{broken");
}

TEST_F(NdjsonGridTest, DeeperObjectsAndLongValuesBecomeCompactCells) {
  const std::u16string longText(600, u'x');
  NdjsonGrid* m = Build(u"{\"a\":{\"b\":{\"c\":1}},\"n\":null,\"l\":[null,\"q\\\"\"],\"big\":[\"" + longText + u"\"]}");
  ASSERT_NE(m, nullptr);
  // At the default depth a.b is the last level with a column, and what lies under it stays in the
  // cell as JSON.
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"a.b", u"n", u"l", u"big"}));
  const std::u16string row = NdjsonGrid_GetRowText(m, 1);
  // The find cuts the row before the big cell. A null member gives an empty cell, while a null
  // inside the array stays as text; each quote in a quoted cell is doubled.
  EXPECT_EQ(row.substr(0, row.find(u",\"[\"\"xx")),
            u"\"{\"\"c\"\":1}\",,\"[null,\"\"q\\\"\"\"\"]\"");
  EXPECT_NE(row.find(u"...]\""), std::u16string::npos);  // the 512-character cut, then the bracket
}

TEST_F(NdjsonGridTest, AKeyHoldingADotStillFindsItsValue) {
  NdjsonGrid* m = Build(u"{\"a.b\":1,\"a\":{\"b\":2}}");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"a.b"}));  // one header text for both
  // The literal key's 1 is shown, not the nested 2.
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 1), u"1");
}

TEST_F(NdjsonGridTest, OnlyTheSampledLinesGiveColumns) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"{\"a\":" + std::u16string(1, u'0' + char16_t(i % 10)) + u"}\n";
  text += u"{\"a\":1,\"late\":2}";
  NdjsonGrid* m = Build(text);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 2001), u"1");
}

TEST_F(NdjsonGridTest, LeavingRestoresTheSessionsViewFields) {
  SetText(u"{\"a\":1}\n{\"a\":2}");
  s_->source.readOnly = 0;
  TableModeOf(s_).CsvTableMode = 0;
  TableModeOf(s_).CsvGridView = 0;
  TableModeOf(s_).CsvFreezeHeader = 0;
  TableModeOf(s_).CsvDelimiter = u"";
  ToggleNdjsonGridMode(s_.get());
  ASSERT_EQ(TableModeOf(s_).NdjsonGridMode, 1);
  EXPECT_EQ(s_->source.readOnly, 1);
  EXPECT_EQ(s_->source.readOnlyReason, u"NDJSON Grid Mode is Read-Only.");
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(s_).CsvGridView, 1);
  EXPECT_EQ(TableModeOf(s_).CsvFreezeHeader, 1);
  EXPECT_EQ(TableModeOf(s_).CsvDelimiter, u",");
  EXPECT_EQ(NdjsonGrid_RowCount(SessionNdjsonGrid(s_.get())), 3);
  ToggleNdjsonGridMode(s_.get());
  EXPECT_EQ(TableModeOf(s_).NdjsonGridMode, 0);
  EXPECT_EQ(TableModeOf(s_).ndjsonModel, nullptr);
  EXPECT_EQ(s_->source.readOnly, 0);
  EXPECT_EQ(s_->source.readOnlyReason, u"");
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 0);
  EXPECT_EQ(TableModeOf(s_).CsvGridView, 0);
  EXPECT_EQ(TableModeOf(s_).CsvFreezeHeader, 0);
  EXPECT_EQ(TableModeOf(s_).CsvDelimiter, u",");
  // One refresh on entering and one on leaving.
  EXPECT_EQ(refreshes_, 2);
}

TEST_F(NdjsonGridTest, WithoutLineHooksTheModelIsEmpty) {
  SetNdjsonLineHooks(nullptr, nullptr);
  NdjsonGrid* m = Build(u"{\"a\":1}");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"value"}));
  // Only the header row is left, as for a null grid.
  EXPECT_EQ(NdjsonGrid_RowCount(m), 1);
}

TEST_F(NdjsonGridTest, OverAMappedIndexTheRecordCountFollowsTheScan) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "{\"i\":" + std::to_string(i) + ",\"s\":\"r" + std::to_string(i) + "\"}\n";
  const std::string path = dir_ + "/rows.jsonl";
  QuorvexTest::WriteBytes(path, bytes);
  MappedLineIndex index;
  LargeFile_Buffer::Init(index);
  ASSERT_EQ(LargeFile_Buffer::Open(index, path), 1);
  NdjsonGrid* m = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Headers(m), (std::vector<std::u16string>{u"i", u"s"}));
  // Finishes the line scan, so the record count below is final.
  LargeFile_Buffer::GetLineCount(index);  // the whole index
  EXPECT_EQ(NdjsonGrid_RecordCount(m), 500);  // the final LF ends the last record: no empty one after it
  // The first record is i = 0 on row 1, so row 500 shows 499.
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 500), u"499,r499");
  EXPECT_EQ(NdjsonGrid_GetRowText(m, 501), u"");
  // The grid reads its rows from the index, so it is freed before the index closes.
  NdjsonGrid_Free(m);
  LargeFile_Buffer::Close(index);

  int64_t fetched = 0, freezes = 0, longest = 0;
  EXPECT_GE(NdjsonGrid_ScrollProbe(path, 50, &fetched, &freezes, &longest), 0);
  EXPECT_EQ(fetched, 50);
  EXPECT_EQ(NdjsonGrid_TimeOpens(path, 3).size(), 3u);
  // A file that cannot be opened gives no timings at all, not three failed ones.
  EXPECT_TRUE(NdjsonGrid_TimeOpens(dir_ + "/missing.jsonl", 3).empty());
}

}  // namespace
