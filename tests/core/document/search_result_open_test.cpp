// Activating search result rows: group headers, hits in open tabs, plain files, archive entries
// as read-only items kept apart by entry, refusals that leave the tabs as they were, clamped
// selections, and diff-hunk rows.
#include "core/document/search_result_open.h"

#include <gtest/gtest.h>

#include <map>

#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

using namespace Document_Core;

// Reads the whole piece table back as one string, so a test can compare a tab's complete text.
std::u16string Text(EditorSession* s) { return GetText(s->text, 0, GetLength(s->text)); }

// Runs OpenSearchResultRow without a real result list: the hooks answer from rows_ and headers_,
// which each test fills itself. Toggles and selections are appended to log_ as text, so one string
// comparison checks what was called, with which range and in which order.
class ResultRows : public ::testing::Test {
 protected:
  void SetUp() override {
    G_DocumentHooks = {};
    G_SearchResultHooks = {};
    G_ActiveTab = &tab_;
    first_ = CreateEditorSession(&tab_);
    // The comma expressions set *header and then return 1. A row in headers_ is a header even if
    // rows_ has it too; a row in neither map returns 0 and leaves *header untouched.
    G_SearchResultHooks.getRowInfo = [this](int64_t row, int* header) {
      if (headers_.count(row)) return *header = 1, 1;
      if (!rows_.count(row)) return 0;
      return *header = 0, 1;
    };
    G_SearchResultHooks.getMatch = [this](int64_t row, SearchResultMatch* m) {
      // The count check comes first because rows_[row] would insert an empty match for an unknown
      // row.
      if (!rows_.count(row)) return 0;
      *m = rows_[row];
      return 1;
    };
    G_SearchResultHooks.toggleGroup = [this](int64_t row) { log_ += "toggle " + std::to_string(row) + ";"; };
    G_SearchResultHooks.setStreamSelection = [this](EditorSession*, int64_t from, int64_t to) {
      log_ += "select " + std::to_string(from) + "-" + std::to_string(to) + ";";
    };
    G_SearchResultHooks.showTimedStatus = [this](const std::u16string& text, int64_t ms) {
      status_ = text;
      // Every status message shown in these tests must ask for the same duration, so it is checked
      // here once.
      EXPECT_EQ(ms, 2500);
    };
    dir_ = QuorvexTest::TempDir() + "/";
  }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    // The hooks capture this fixture, so they are dropped before it goes away; sessions are
    // destroyed first, while the tab and the hooks are still in place.
    G_DocumentHooks = {};
    G_SearchResultHooks = {};
    G_VisibleRows = 1;
  }
  EditorSession* Active() { return tab_.activeSession; }
  std::string Write(const std::string& name, const std::string& bytes) {
    QuorvexTest::WriteBytes(dir_ + name, bytes);
    return dir_ + name;
  }

  TabContext tab_;
  EditorSession* first_ = nullptr;
  std::map<int64_t, SearchResultMatch> rows_;
  std::map<int64_t, int> headers_;
  std::string log_, dir_;
  std::u16string status_;
};

// Row 0 is a header and only toggles its group. Rows -1 and 7 are in neither map, so they add
// nothing to the log and open no tab.
TEST_F(ResultRows, AGroupHeaderTogglesAndOpensNothing) {
  headers_[0] = 1;
  OpenSearchResultRow(0, nullptr);
  OpenSearchResultRow(-1, nullptr);
  OpenSearchResultRow(7, nullptr);  // no such row
  EXPECT_EQ(log_, "toggle 0;");
  EXPECT_EQ(G_SessionList.size(), 1u);
  EXPECT_TRUE(first_->path.empty());
}

TEST_F(ResultRows, ArchiveEntriesOpenAsReadOnlyItemsKeptApartByEntry) {
  const std::string zip = Write("bundle.zip", QuorvexTest::ZipBytes({{"logs/a.log", "alpha ERROR one\n"},
                                                                     {"logs/b.log", "beta\nERROR two\n"}}));
  // The last two values are offset and length: "alpha " is 6 units and "ERROR" 5, which gives
  // "select 6-11". In b.log "beta\n" is 5 units, so that hit becomes "select 5-10".
  rows_[1] = {zip, "logs/a.log", 0, 0, nullptr, 6, 5};
  rows_[2] = {zip, "logs/b.log", 0, 0, nullptr, 5, 5};
  // The entry's text is 16 units long, so both ends of 1000-1005 clamp to 16 and the selection is
  // the empty "select 16-16".
  rows_[3] = {zip, "logs/a.log", 0, 0, nullptr, 1000, 5};  // the entry has shrunk since

  OpenSearchResultRow(1, nullptr);
  EditorSession* a = Active();
  ASSERT_EQ(a, first_);  // the pristine only tab is reused
  EXPECT_EQ(Text(a), u"alpha ERROR one\n");
  EXPECT_EQ(a->path, zip);
  EXPECT_EQ(a->source.archiveEntryName, "logs/a.log");
  EXPECT_EQ(a->source.readOnly, 1);
  EXPECT_EQ(a->source.readOnlyReason, u"Archive item (Read-only)");
  EXPECT_EQ(status_, u"Opened from archive (Read-Only mode: editing archives is not supported)");

  OpenSearchResultRow(2, nullptr);
  EditorSession* b = Active();
  ASSERT_NE(b, a);  // another entry of the same archive gets its own tab
  EXPECT_EQ(Text(b), u"beta\nERROR two\n");
  EXPECT_EQ(G_SessionList.size(), 2u);

  OpenSearchResultRow(3, nullptr);
  EXPECT_EQ(Active(), a);  // found again by container and entry
  EXPECT_EQ(G_SessionList.size(), 2u);
  EXPECT_EQ(log_, "select 6-11;select 5-10;select 16-16;");
  EXPECT_EQ(FindSessionByPathAndEntry(zip, "logs/b.log"), b);
  // The archive's path without an entry name matches neither tab, so a lookup for the container
  // itself cannot return one of its entries.
  EXPECT_EQ(FindSessionByPathAndEntry(zip, ""), nullptr);
}

// The archive scan reports a hit by line and column of the entry; the opened item places it there,
// whatever offset came with it.
TEST_F(ResultRows, CompressedHitsOpenAtTheirLineAndColumn) {
  const std::string gz = Write("app.log.gz", QuorvexTest::GzipBytes("first line\nsecond ERROR here\nthird\n"));
  const std::string zip = Write("logs.zip", QuorvexTest::ZipBytes({{"b.log", "beta\nERROR two\n"}}));
  const std::string plain = Write("plain.log", "one\ntwo ERROR\n");
  SearchResultMatch gzHit{gz, "app.log", 0, 0, nullptr, 7, 5};
  gzHit.line = 1;
  gzHit.column = 7;
  SearchResultMatch zipHit{zip, "b.log", 0, 0, nullptr, 0, 5};
  zipHit.line = 1;
  // For this plain file both ways agree: "one\n" is 4 units and column 4 makes 8, the same as the
  // offset.
  SearchResultMatch plainHit{plain, "", 0, 0, nullptr, 8, 5};
  plainHit.line = 1;
  plainHit.column = 4;
  SearchResultMatch pastEnd{gz, "app.log", 0, 0, nullptr, 0, 1};
  pastEnd.line = 40;
  rows_ = {{0, gzHit}, {1, zipHit}, {2, plainHit}, {3, pastEnd}};
  for (int64_t row = 0; row < 4; ++row) OpenSearchResultRow(row, nullptr);
  EXPECT_EQ(log_, "select 18-23;select 5-10;select 8-13;select 35-35;");
}

TEST_F(ResultRows, ARefusedEntryLeavesTheTabsAsTheyWere) {
  // Gives the tab a text that a refused open would visibly replace.
  ASSERT_TRUE(SetText(first_->text, u"keep me", "", kLineEndingLf));
  // One byte over the limit, the smallest entry that must be refused for its size.
  const std::string zip = Write("big.zip", QuorvexTest::ZipBytes({{"huge.log", std::string(size_t(kArchivePreviewLimit) + 1, 'x')},
                                                                  {"small.log", "s"}}));
  rows_[0] = {zip, "huge.log", 0, 0, nullptr, 0, 1};
  rows_[1] = {zip, "missing.log", 0, 0, nullptr, 0, 1};
  rows_[2] = {dir_ + "vanished.txt", "", 0, 0, nullptr, 0, 1};
  // An entry that is too large and one that is absent from the archive end in the same message,
  // which names container and entry.
  for (int64_t row : {0, 1}) {
    OpenSearchResultRow(row, nullptr);
    EXPECT_EQ(G_SessionList.size(), 1u);
    EXPECT_EQ(Active(), first_);
    EXPECT_EQ(status_, u"Archive entry is too large for preview (>32 MB) or could not be extracted: " +
                           Utf8ToUtf16(zip) + u" -> " + Utf8ToUtf16(rows_[row].entryName));
  }
  OpenSearchResultRow(2, nullptr);
  EXPECT_EQ(status_, u"Could not open file: " + Utf8ToUtf16(dir_ + "vanished.txt"));
  EXPECT_EQ(G_SessionList.size(), 1u);
  EXPECT_EQ(Text(first_), u"keep me");
  // A refused row must not set a selection either, since it would land in the text of the tab that
  // stayed active.
  EXPECT_TRUE(log_.empty());
}

TEST_F(ResultRows, PlainFilesLoadAndHitsInOpenTabsStayThere) {
  const std::string plain = Write("notes.txt", "one two three\n");
  rows_[0] = {plain, "", 1, 0, nullptr, 4, 3};
  OpenSearchResultRow(0, nullptr);
  EXPECT_EQ(Active(), first_);
  EXPECT_EQ(Text(first_), u"one two three\n");
  EXPECT_EQ(first_->source.readOnly, 0);

  EditorSession* other = CreateEditorSession(&tab_);
  ASSERT_TRUE(SetText(other->text, u"scratch text", "", kLineEndingLf));
  // The match names its tab by session pointer and has no path. Its range 8-58 runs past the 12
  // units of "scratch text" and is cut to 8-12.
  rows_[1] = {"", "", 0, 1, other, 8, 50};
  OpenSearchResultRow(1, nullptr);
  EXPECT_EQ(Active(), other);
  EXPECT_EQ(Text(other), u"scratch text");
  // A second hit in the loaded file finds its tab by path.
  OpenSearchResultRow(0, nullptr);
  EXPECT_EQ(Active(), first_);
  EXPECT_EQ(G_SessionList.size(), 2u);
  EXPECT_EQ(log_, "select 4-7;select 8-12;select 4-7;");
}

TEST_F(ResultRows, InTheDiffViewARowScrollsToItsHunk) {
  G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  int64_t anchor = -1;
  G_SearchResultHooks.selectDiffHunkByLine = [&](int64_t row) { anchor = row == 5 ? 40 : -1; };
  G_SearchResultHooks.syncSideBySideScroll = [&] { return anchor; };
  G_VisibleRows = 30;
  OpenSearchResultRow(5, nullptr);
  EXPECT_EQ(PaneStateOf(first_).TopLineValue, 30);
  EXPECT_EQ(CaretOf(first_).caretLine, 40);
  OpenSearchResultRow(6, nullptr);  // no hunk there: nothing moves
  EXPECT_EQ(CaretOf(first_).caretLine, 40);
  G_VisibleRows = 1;
}

TEST_F(ResultRows, AHunkRowStandsAThirdOfTheVisibleRowsBelowTheFirstLine) {
  G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  int64_t anchor = -1;
  G_SearchResultHooks.selectDiffHunkByLine = [&](int64_t row) { anchor = row; };
  G_SearchResultHooks.syncSideBySideScroll = [&] { return anchor; };
  struct Case {
    int64_t rows, line, top;
  } cases[] = {{1, 40, 40}, {2, 40, 40}, {3, 40, 39}, {5, 40, 39}, {6, 40, 38},
               {30, 40, 30}, {121, 40, 0}, {30, 0, 0}, {30, 9, 0}, {30, 10, 0}, {30, 11, 1}};
  for (const Case& c : cases) {
    // No case expects 7, so a call that left the top line alone would fail.
    PaneStateOf(first_).TopLineValue = 7;
    G_VisibleRows = c.rows;
    OpenSearchResultRow(c.line, nullptr);
    EXPECT_EQ(PaneStateOf(first_).TopLineValue, c.top) << c.rows << " rows, line " << c.line;
    EXPECT_EQ(CaretOf(first_).caretLine, c.line);
  }
}

}  // namespace
