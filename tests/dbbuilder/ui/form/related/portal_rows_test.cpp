// Portals on a live form over a real file: their rows follow the current record, and child rows
// are added, copied and committed through the table source's new-record rules, with the
// database's refusals shown and nothing half written.
#include <gtest/gtest.h>

#include "dbbuilder/data/meta/relationships.h"
#include "core/text/number_text.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/related/portal_filter.h"
#include "dbbuilder/ui/form/related/related_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;
using LayoutFormTest::LayoutForm;

// orders 1, 2, 3 with 2, 1 and 0 lines; lines need a status, a positive qty and price, and
// (in `extra`) whatever else the case adds.
std::u16string OrdersSql(const std::u16string& extra, bool lines) {
  // `extra` lands behind the last column and before the closing parenthesis. It can add a column,
  // or close order_lines itself and begin another table, whose last parenthesis is then left for
  // this text to close. The final statement has no semicolon because OpenLayout puts one in front
  // of the layout's INSERT.
  return u"CREATE TABLE orders(id INTEGER PRIMARY KEY, ref TEXT);"
         u"CREATE TABLE order_lines(id INTEGER PRIMARY KEY, order_id INTEGER NOT NULL REFERENCES orders(id),"
         u" status TEXT NOT NULL CHECK (status IN ('open','closed')), qty INTEGER NOT NULL CHECK (qty > 0),"
         u" min5 INTEGER NOT NULL CHECK (min5 >= 5), price REAL NOT NULL CHECK (price > 0),"
         u" note TEXT NOT NULL DEFAULT 'n'" +
         extra +
         u");"
         u"INSERT INTO orders VALUES (1, 'A'), (2, 'B'), (3, 'C');" +
         std::u16string(lines ? u"INSERT INTO order_lines(id, order_id, status, qty, min5, price) VALUES"
                                u" (10, 1, 'open', 2, 5, 1.5), (11, 1, 'closed', 3, 6, 2.5), (12, 2, 'open', 4, 7, 3.5)"
                              : u"SELECT 1");
}

// Builds an orders form with portals of order_lines and records the message boxes, so a test can
// compare three things: what a call answers, what the portal lists and what the file holds.
class PortalRows : public LayoutForm {
 protected:
  // The box recorder captures this test object, so it is removed before the base class tears down
  // the rest.
  void TearDown() override {
    G_DbbMessageBox = {};
    LayoutForm::TearDown();
  }

  // The orders form with `count` portals of order_lines (allow_add and allow_edit as given).
  DbbForm* OpenOrders(const std::u16string& extra = u"", int count = 1, bool allowAdd = true, bool lines = true) {
    // The form opens with an empty layout first: a portal names its relationship by rel_id, and
    // that is read only after SyncFromSchema has run on the open database. Rebuild then stores the
    // real layout and builds the form again.
    OpenLayout(OrdersSql(extra, lines), u"orders", u"{\"widgets\": []}");
    std::vector<DbbRelationship> rels;
    EXPECT_TRUE(SyncFromSchema(G_DbbDatabase));
    EXPECT_TRUE(LoadRelationships(G_DbbDatabase, rels));
    std::u16string relId;
    // Matched by both ends, because `extra` may bring in further foreign keys, such as one to
    // warehouses.
    for (const DbbRelationship& r : rels)
      if (r.from_table == u"order_lines" && r.to_table == u"orders") relId = r.rel_id;
    EXPECT_FALSE(relId.empty());
    std::u16string widgets;
    // A step of 150 with a height of 140 keeps the portals apart: the first covers y 40 to 180,
    // the second starts at 190.
    for (int i = 0; i < count; ++i)
      widgets += std::u16string(i ? u"," : u"") + u"{\"type\": \"portal\", \"rel_id\": \"" + relId +
                 u"\", \"y\": " + FormatIntU16(40 + 150 * i) + u", \"width\": 400, \"height\": 140," +
                 u" \"sort_column\": \"id\", \"allow_edit\": true, \"allow_add\": " +
                 (allowAdd ? u"true" : u"false") + u"}";
    // Set before the rebuild, so a box shown while the portals are built is recorded too.
    G_DbbMessageBox = [this](const std::u16string& title, const std::u16string& text, int) {
      boxes_.push_back(title + u": " + text);
    };
    return Rebuild(u"{\"widgets\": [" + widgets + u"]}");
  }

  std::u16string Stored(const std::u16string& sql) {
    DbStatement q(G_DbbDatabase, sql);
    return q.Row() ? DbColumnText(q.get(), 0) : u"<none>";
  }

  // The row ids as the portal's source lists them, in its order; compare with Stored, which looks
  // past the source.
  static std::vector<int64_t> RowIds(const DbbFormPortal& p) {
    std::vector<int64_t> ids;
    for (int64_t r = 0, n = DbbTableSource_RowCount(p.source); r < n; ++r) ids.push_back(DbbTableSource_RowIdAt(p.source, r));
    return ids;
  }

  std::vector<std::u16string> boxes_;
};

TEST_F(PortalRows, RowsFollowTheCurrentRecord) {
  DbbForm* form = OpenOrders();
  ASSERT_EQ(form->portals.size(), 1u);
  DbbFormPortal& p = form->portals[0];
  EXPECT_EQ(RowIds(p), (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(p.grid->CurRow, 0);
  // Loading a record and refreshing portals answer 0 for success, whereas adding, duplicating and
  // deleting related rows answer 0 for a refusal.
  ASSERT_EQ(DBB_Form_LoadRecord(form, 1), 0);
  EXPECT_EQ(RowIds(p), (std::vector<int64_t>{12}));
  ASSERT_EQ(DBB_Form_LoadRecord(form, 2), 0);
  EXPECT_TRUE(RowIds(p).empty());
  // With no rows there is no cell to stand on, so both row and column become -1.
  EXPECT_EQ(p.grid->CurRow, -1);
  EXPECT_EQ(p.grid->CurCol, -1);

  // A parent column the form's table lacks falls back to the primary key; letter case is free.
  DBB_Form_LoadRecord(form, 0);
  for (const std::u16string parent : {u"no_such_column", u"ID"}) {
    p.parent_key_column = parent;
    EXPECT_EQ(DBB_Form_RefreshPortals(form), 0);
    EXPECT_EQ(RowIds(p), (std::vector<int64_t>{10, 11})) << Utf16ToUtf8(parent);
  }
  // A record outside the rows (unsaved) shows nothing.
  form->current_row = 3;
  // The three orders are rows 0 to 2, so row 3 is one past the last. The refresh takes the row
  // from the form, which is why it is set first.
  DBB_Form_RefreshPortals(form);
  EXPECT_TRUE(RowIds(p).empty());
  EXPECT_EQ(DBB_Form_RefreshPortals(nullptr), 1);
}

TEST_F(PortalRows, AnEventOfACanvasPastThePortalListIsIgnored) {
  DbbForm* form = OpenOrders();
  const int canvas = form->portals[0].list_gadget;
  EXPECT_EQ(DBB_Form_PortalIndexByGadget(form, canvas), 0);
  // The canvas carries its portal's index as a property. With one portal only index 0 is valid, so
  // 5 must be rejected before it is used on the list.
  Ui::SetGadgetProperty(canvas, "DBB_PortalIndex", 5);
  EXPECT_FALSE(DBB_PortalGridEvent(canvas, Ui::TypeLeftClick));
  // Forwarding and selecting answer 1 when the index is out of range, at either end, and 0 when
  // done.
  EXPECT_EQ(DBB_Form_ForwardPortalEvent(form, 5, Ui::TypeLeftClick, 1, 1), 1);
  EXPECT_EQ(DBB_Form_SelectPortal(form, -1), 1);
  EXPECT_EQ(DBB_Form_SelectPortal(form, 0), 0);
  EXPECT_EQ(form->active_portal, 0);
  EXPECT_EQ(form->focus_in_related, 1);
}

TEST_F(PortalRows, ANewChildRowGetsValuesEveryConstraintAccepts) {
  DbbForm* form = OpenOrders();
  DbbFormPortal& p = form->portals[0];
  const int64_t rowid = DBB_AddRelatedRecord(form, nullptr, 1);
  ASSERT_GT(rowid, 0) << (boxes_.empty() ? "" : Utf16ToUtf8(boxes_[0]));
  EXPECT_TRUE(boxes_.empty());
  // Each value meets its own constraint: order_id is the current order, status the first of the
  // allowed list, qty 1 for "> 0", min5 5 for ">= 5", price 0.01 for a REAL "> 0", and note its
  // column default.
  EXPECT_EQ(Stored(u"SELECT order_id || '|' || status || '|' || qty || '|' || min5 || '|' || price || '|' || note"
                   u" FROM order_lines WHERE rowid = " + FormatIntU16(rowid)),
            u"1|open|1|5|0.01|n");
  // The portal lists it and stands on it.
  EXPECT_EQ(RowIds(p), (std::vector<int64_t>{10, 11, rowid}));
  // Sorted by id, the new line follows 10 and 11, so it is row 2.
  EXPECT_EQ(p.grid->CurRow, 2);
  EXPECT_EQ(p.grid->Editing, 1);  // the new row opens in the portal's editor
  EXPECT_EQ(p.grid->EditRow, 2);
  EXPECT_EQ(form->active_portal, 0);
  EXPECT_EQ(form->focus_in_related, 1);
}

TEST_F(PortalRows, AddingIsRefusedWithoutAllowAddOrASavedParent) {
  DbbForm* form = OpenOrders(u"", 1, false);
  // Interactive, yet silent: the single box counted further down belongs to the unsaved parent, so
  // a portal without allow_add refuses without a message.
  EXPECT_EQ(DBB_AddRelatedRecord(form, nullptr, 1), 0);
  EXPECT_EQ(DBB_DuplicateRelatedRow(form, nullptr), 0);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM order_lines"), u"3");

  // Adding is switched on in the live portal, so that the unsaved parent is the only reason left
  // to refuse.
  form->portals[0].allow_add = 1;
  form->current_rowid = 0;  // the record is not saved yet
  EXPECT_EQ(DBB_AddRelatedRecord(form, nullptr, 1), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"DB Builder: Cannot add related record: The parent record must be saved first.");
  EXPECT_EQ(DBB_AddRelatedRecord(form, nullptr, 0), 0);  // silently when not interactive
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM order_lines"), u"3");
}

TEST_F(PortalRows, WithoutAFocusedPortalAddUsesActivePortalElseTheFirst) {
  DbbForm* form = OpenOrders(u"", 2);
  ASSERT_EQ(form->portals.size(), 2u);
  // With the focus outside the portals, active_portal decides, and -1 means none was chosen, which
  // falls back to the first.
  form->focus_in_related = 0;
  form->active_portal = -1;
  EXPECT_EQ(DbbFormTargetPortal(form), &form->portals[0]);
  form->active_portal = 1;
  EXPECT_EQ(DbbFormTargetPortal(form), &form->portals[1]);
  // A null portal lets the call pick the target itself, here the second one, as
  // DbbFormTargetPortal just answered.
  ASSERT_GT(DBB_AddRelatedRecord(form, nullptr, 0), 0);
  EXPECT_EQ(form->active_portal, 1);
  EXPECT_EQ(form->portals[1].grid->CurRow, 2);
  // Both portals list the new line of the same record.
  EXPECT_EQ(DbbTableSource_RowCount(form->portals[0].source), 3);
}

TEST_F(PortalRows, RefusalsInsertNothingAndSayWhy) {
  // A second required foreign key whose parent table is empty: no row, the constraint's text.
  DbbForm* form = OpenOrders(u", wh_id INTEGER NOT NULL REFERENCES warehouses(id));"
                             u"CREATE TABLE warehouses(id INTEGER PRIMARY KEY",
                             1, true, false);
  ASSERT_EQ(form->portals.size(), 1u);
  EXPECT_EQ(DBB_AddRelatedRecord(form, nullptr, 1), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the box begins
  // with this text.
  EXPECT_EQ(boxes_[0].rfind(u"DB Builder - Schema Constraint: Cannot create record: Foreign key field 'wh_id'", 0), 0u);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM order_lines"), u"0");
  // The refusal must not leave a begun row in the source either.
  EXPECT_EQ(DbbTableSource_IsNewRowPending(form->portals[0].source), 0);

  // The database refuses the insert: the source's text in the record-error box, nothing stays.
  boxes_.clear();
  // With warehouse 7 present, wh_id can be filled and the earlier refusal no longer applies. The
  // trigger now aborts the INSERT itself, which takes the call down the path of a database error.
  ASSERT_EQ(DbExec(G_DbbDatabase, u"INSERT INTO warehouses VALUES (7);"
                                  u"CREATE TRIGGER no_lines BEFORE INSERT ON order_lines BEGIN"
                                  u" SELECT RAISE(ABORT, 'lines are closed'); END;"),
            0);
  EXPECT_EQ(DBB_AddRelatedRecord(form, nullptr, 1), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].rfind(u"DB Builder - Record Error: ", 0), 0u);
  EXPECT_NE(boxes_[0].find(u"lines are closed"), std::u16string::npos) << Utf16ToUtf8(boxes_[0]);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM order_lines"), u"0");
  EXPECT_EQ(DbbTableSource_IsNewRowPending(form->portals[0].source), 0);
  EXPECT_TRUE(RowIds(form->portals[0]).empty());
}

TEST_F(PortalRows, ADuplicatedRowGetsANewKeyAndFreshAutoEnterValues) {
  DbbForm* form = OpenOrders(u", tag TEXT");
  DbbFormPortal& p = form->portals[0];
  DbbColumn tag;
  int64_t tagIndex = -1;
  // The index is searched by name, so the test does not depend on where `extra` puts the column.
  for (int64_t i = 0; i < DbbTableSource_ColumnCount(p.source); ++i)
    if (DbbTableSource_GetColumn(p.source, i, &tag) && tag.Name == u"tag") tagIndex = i;
  ASSERT_GE(tagIndex, 0);
  ASSERT_TRUE(DbbTableSource_SetFieldOptions(p.source, tagIndex, u"uuid", u"", u"", u"", u"", u"", u""));
  ASSERT_EQ(DbExec(G_DbbDatabase, u"UPDATE order_lines SET tag = 'old' WHERE id = 11;"), 0);
  // The UPDATE went past the source, so its rows are read again before the portal is refreshed
  // from them.
  DbbTableSource_Reload(p.source);
  DBB_Form_RefreshPortals(form);
  p.grid->CurRow = 1;  // line 11
  ASSERT_EQ(DBB_DuplicateRelatedRow(form, &p), 1) << (boxes_.empty() ? "" : Utf16ToUtf8(boxes_[0]));
  EXPECT_EQ(Stored(u"SELECT count(*) FROM order_lines WHERE order_id = 1 AND status = 'closed' AND qty = 3"), u"2");
  // The highest id inserted at the start is 12, so only the copy lies above it. Its tag has the 36
  // characters of a UUID text, 32 hex digits and 4 hyphens, where the copied 'old' would have 3.
  const std::u16string copyTag = Stored(u"SELECT tag FROM order_lines WHERE id > 12");
  EXPECT_EQ(copyTag.size(), 36u) << Utf16ToUtf8(copyTag);
  EXPECT_EQ(RowIds(p).size(), 3u);
  EXPECT_EQ(p.grid->CurRow, 2);
}

TEST_F(PortalRows, ATableThatIsAllKeyCannotBeDuplicated) {
  OpenLayout(u"CREATE TABLE tags(name TEXT PRIMARY KEY);"
             u"CREATE TABLE tag_links(tag TEXT REFERENCES tags(name), item INTEGER, PRIMARY KEY (tag, item));"
             u"INSERT INTO tags VALUES ('a'); INSERT INTO tag_links VALUES ('a', 1)",
             u"tags", u"{\"widgets\": []}");
  std::vector<DbbRelationship> rels;
  ASSERT_TRUE(SyncFromSchema(G_DbbDatabase));
  ASSERT_TRUE(LoadRelationships(G_DbbDatabase, rels));
  // The schema has a single foreign key, tag_links to tags, which makes rels[0] the portal's
  // relationship.
  ASSERT_EQ(rels.size(), 1u);
  DbbForm* form = Rebuild(u"{\"widgets\": [{\"type\": \"portal\", \"rel_id\": \"" + rels[0].rel_id +
                          u"\", \"allow_add\": true, \"allow_edit\": true}]}");
  ASSERT_EQ(form->portals.size(), 1u);
  EXPECT_EQ(RowIds(form->portals[0]).size(), 1u);  // filtered by the text key 'a'
  // Both columns of tag_links belong to the primary key, so a copy of ('a', 1) would collide with
  // its original, and no other column is left to copy.
  EXPECT_EQ(DBB_DuplicateRelatedRow(form, nullptr), 0);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM tag_links"), u"1");
}

}  // namespace

namespace {

TEST_F(PortalRows, DeletingARelatedRowThatIsStillReferencedKeepsItAndSaysWhy) {
  DbbForm* form = OpenOrders(u");CREATE TABLE line_notes(id INTEGER PRIMARY KEY,"
                             u" line_id INTEGER REFERENCES order_lines(id) ON DELETE RESTRICT");
  ASSERT_EQ(DbExec(G_DbbDatabase, u"PRAGMA foreign_keys = ON; INSERT INTO line_notes VALUES (1, 10);"), 0);
  DbbFormPortal& p = form->portals[0];
  std::vector<std::u16string> asked;
  // Answers yes and keeps the question, so the test can tell a deletion that asked from one that
  // did not.
  G_DbbAskYesNo = [&](const std::u16string& title, const std::u16string& text) {
    asked.push_back(title + u": " + text);
    return true;
  };
  // A portal that forbids deleting deletes nothing.
  EXPECT_EQ(DBB_DeleteRelatedRecord(form, &p, 1), 0);
  // The layout from OpenOrders does not mention allow_delete, so the portal started without it;
  // from here on only the database can refuse.
  p.allow_delete = 1;
  p.grid->CurRow = 0;  // line 10, which a note references
  // The last argument 0 leaves out the question, but the failure is still reported in a box.
  EXPECT_EQ(DBB_DeleteRelatedRecord(form, &p, 0), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"Delete Related Record: Could not delete the record: FOREIGN KEY constraint failed");
  EXPECT_EQ(RowIds(p), (std::vector<int64_t>{10, 11}));
  EXPECT_TRUE(asked.empty());
  // The other line goes, after the question when the window is shown.
  p.grid->CurRow = 1;
  EXPECT_EQ(DBB_DeleteRelatedRecord(form, &p, 1), 1);
  EXPECT_EQ(Stored(u"SELECT group_concat(id) FROM order_lines"), u"10,12");
  EXPECT_EQ(RowIds(p), (std::vector<int64_t>{10}));
  // The question depends on the window being visible, which the test reads instead of assuming.
  if (Ui::IsWindowVisible(int(form->window))) {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"Delete Related Record: Are you sure you want to permanently delete this related record?");
  }
  // Hidden: deleted without asking.
  asked.clear();
  // The call below still passes 1 as its last argument, so the hidden window alone is what
  // suppresses the question.
  Ui::HideWindow(int(form->window));
  p.grid->CurRow = 0;
  DbExec(G_DbbDatabase, u"DELETE FROM line_notes;");
  EXPECT_EQ(DBB_DeleteRelatedRecord(form, &p, 1), 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(RowIds(p).empty());
}

}  // namespace
