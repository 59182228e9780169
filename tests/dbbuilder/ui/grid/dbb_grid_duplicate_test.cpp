// Duplicate Record in the grid, with the window's keys, on rows whose cells hold BLOBs: the copy
// SQLite holds afterwards has the same bytes as its source row.
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/dbbuilder/ui/grid/dbb_grid_fixture.h"

namespace {

using namespace Dbb;

class DbbGridDuplicate : public DbbGridTest::DbbGridFixture {
 protected:
  // Storage class and hex bytes of every cell but the key, as SQLite reads row id.
  std::u16string Cells(int64_t id) const {
    return Stored(
        u"SELECT typeof(name) || ':' || hex(name) || ' ' || typeof(pic) || ':' || hex(pic) || ' ' || "
        u"typeof(doc) || ':' || hex(doc) FROM t WHERE id = " +
        ToText(id) + u";");
  }
  // The same briefly, for a failure: storage classes, lengths and the picture's first bytes.
  std::string Brief(int64_t id) const {
    return Utf16ToUtf8(
        Stored(u"SELECT typeof(name) || ':' || ifnull(length(name), '-') || ' ' || typeof(pic) || ':' || "
               u"ifnull(length(pic), '-') || ':' || hex(substr(pic, 1, 8)) || ' ' || typeof(doc) || ':' || "
               u"ifnull(length(doc), '-') FROM t WHERE id = " +
               ToText(id) + u";"));
  }
};

TEST_F(DbbGridDuplicate, ACopiedRowKeepsTheBytesOfItsBlobs) {
  // A fixed-seed mix of blob shapes: empty, one byte, bytes that are not UTF-8, a NUL inside, a
  // large one, NULL beside a blob, and a blob in a column declared TEXT.
  ASSERT_TRUE(
      OpenWindow(u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, pic BLOB, doc TEXT);"
                 u"INSERT INTO t VALUES (1, 'empty', x'', NULL), (2, 'one', x'00', 'plain'),"
                 u" (3, 'bytes', x'FFFE00D800DC41', x'C0AF'), (4, 'large', randomblob(100000), NULL),"
                 u" (5, 'none', NULL, x'6869');"));
  DbbGridContext* g = grid();
  ASSERT_EQ(GridRowCount(g), 5);
  for (int64_t source = 1; source <= 5; ++source) {
    SCOPED_TRACE(source);
    const std::u16string before = Cells(source);
    ClickCell(source - 1, 1);
    Key('D' | Ui::KeyCtrl);
    ASSERT_TRUE(DbbTableSource_IsNewRowPending(g->Source));
    Key(Ui::VK_Return | Ui::KeyCtrl);
    ASSERT_FALSE(DbbTableSource_IsNewRowPending(g->Source)) << Utf16ToUtf8(DbbTableSource_LastErrorText(g->Source));
    const int64_t copy = 5 + source;
    EXPECT_TRUE(Cells(copy) == before) << Brief(copy) << " against " << Brief(source);
    EXPECT_TRUE(Cells(source) == before) << "the source row is untouched";
  }

  // A value typed over the copied blob is what the copy stores.
  ClickCell(2, 1);
  Key('D' | Ui::KeyCtrl);
  const int64_t pending = DbbTableSource_RowCount(g->Source) - 1;
  EXPECT_EQ(DbbTableSource_CellText(g->Source, pending, 2), u"[BLOB 7 bytes]");
  ASSERT_EQ(DbbTableSource_SetCell(g->Source, pending, 2, u"typed", nullptr), 1);
  Key(Ui::VK_Return | Ui::KeyCtrl);
  EXPECT_EQ(Utf16ToUtf8(Stored(u"SELECT typeof(pic) || ':' || pic FROM t WHERE id = 11;")), "text:typed");
}

}  // namespace
