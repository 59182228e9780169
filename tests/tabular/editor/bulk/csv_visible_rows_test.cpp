// Copy Visible Rows and Extract Column: the rows the grid shows, in its order.
#include "tabular/editor/bulk/csv_visible_rows.h"

#include <gtest/gtest.h>

#include "core/buffer/clipboard_slot.h"
#include "tests/tabular/editor/bulk/bulk_fixture.h"
#include "tabular/state/table_state.h"

namespace {

// Checks what the grid's copy and column extraction produce when the row map is installed by hand.
// The fixture swaps in two hooks: copied text lands in clipboard_, and a new tab becomes a session
// on tab_ appended to sessions_, so a test finds the extracted column in sessions_.back().
class VisibleRowsTest : public BulkTest::BulkFixture {
 protected:
  void SetUp() override {
    BulkFixture::SetUp();
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      clipboard_ = std::move(text);
      return true;
    };
    Document_Core::G_DocumentHooks.newSession = [this] {
      EditorSession* s = CreateEditorSession(&tab_);
      sessions_.push_back(s);
      return s;
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must not outlive it.
    Document_Core::G_SetClipboardText = nullptr;
    BulkFixture::TearDown();
  }
  std::u16string clipboard_;
};

TEST_F(VisibleRowsTest, CopiesTheHeaderAndTheShownRows) {
  EditorSession* s = Table(u"id,v\r\n1,a\r\n2,b\r\n3,c");
  // Out of document order on purpose: row 3 must come before row 1, and the CR LF breaks come out
  // as LF.
  InstallRowMap(s, {3, 1});
  EXPECT_EQ(CopyVisibleLinesToClipboard(s), u"id,v\n3,c\n1,a\n");
  EXPECT_EQ(clipboard_, u"id,v\n3,c\n1,a\n");
  EditorSession* sixty = SixtyRows();
  InstallRowMap(sixty, Matching(sixty, 1, [](const std::u16string& v) { return std::stoi(Utf16ToUtf8(v)) <= 100; }));
  const std::u16string copied = CopyVisibleLinesToClipboard(sixty);
  // Ten rows hold at most 100 in column 1; with the header that makes eleven lines, each ending in
  // a break.
  EXPECT_EQ(std::count(copied.begin(), copied.end(), u'\n'), 11);
  InstallRowMap(sixty, {});
  // A marker that shows an empty map leaves the clipboard alone instead of clearing it.
  clipboard_ = u"kept";
  EXPECT_EQ(CopyVisibleLinesToClipboard(sixty), u"");  // nothing shown
  EXPECT_EQ(clipboard_, u"kept");
  EXPECT_EQ(CopyVisibleLinesToClipboard(nullptr), u"");
}

TEST_F(VisibleRowsTest, ExtractsAColumnInGridOrder) {
  EditorSession* s = Table(Lines({u"id,name,city", u"1,\"Smith, J\",Oslo", u"2,\"say \"\"hi\"\"\"", u"3,,Rome"}));
  TableModeOf(s).CsvDelimiter = u",";
  InstallRowMap(s, {3, 2, 1});
  ASSERT_EQ(ExtractCsvColumnToTab(s, 1), 1);
  EditorSession* t = sessions_.back();
  ASSERT_NE(t, s);
  // Row 3 has an empty name and gives an empty line; quoted fields are decoded, so doubled quotes
  // become single ones.
  EXPECT_EQ(Text(t), u"name\n\nsay \"hi\"\nSmith, J");  // the header row, then the rows as shown
  EXPECT_EQ(t->stamp.modified, 0);
  EXPECT_TRUE(t->text.undoList.empty());
  EXPECT_EQ(TableModeOf(t).CsvTableMode, 0);
  EXPECT_EQ(status_, u"CSV extract: column 2 opened in a new tab.");
  EXPECT_EQ(Text(s), Lines({u"id,name,city", u"1,\"Smith, J\",Oslo", u"2,\"say \"\"hi\"\"\"", u"3,,Rome"}));
  ASSERT_EQ(ExtractCsvColumnToTab(s, 2), 1);  // a row without the column gives an empty line
  EXPECT_EQ(Text(sessions_.back()), u"city\nRome\n\nOslo");
  HideCsvColumn(s, 2, 1);
  // Counted after hiding, so a refused extract is also shown to open no tab.
  const size_t tabs = sessions_.size();
  EXPECT_EQ(ExtractCsvColumnToTab(s, 2), 0);
  EXPECT_EQ(sessions_.size(), tabs);
  TableModeOf(s).CsvTableMode = 0;
  EXPECT_EQ(ExtractCsvColumnToTab(s, 0), 0);
}

}  // namespace
