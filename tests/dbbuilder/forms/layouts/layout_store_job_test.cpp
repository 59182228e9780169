// A layout stored on a worker: the model is clean while it runs, an edit meanwhile or a failure
// leaves it dirty, and whatever reads the layout next finds it stored.
#include <gtest/gtest.h>

#include "core/work/worker_registry.h"
#include "dbbuilder/forms/designer/designer_table.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

// Edits a designer model by hand, hands its layout to a worker with StartLayoutStore, and reads
// _dbb_layouts back with plain SQL to see what was written. The path under test is dirty model,
// started store, then SettleLayoutStore or a table switch, which brings the outcome back into
// dirty, layout_exists and error_text of the shared designer_.
class LayoutStoreJob : public DesignerFixture {
 protected:
  // The order matters: a pending store is settled and its worker reaped first, so that no store of
  // designer_ is still pending when the base teardown runs.
  void TearDown() override {
    SettleLayoutStore(&designer_);
    ReapFinishedWorkers();
    DesignerFixture::TearDown();
  }
  // The table name goes into the SQL unescaped, so pass plain names without a single quote.
  std::string Stored(sqlite3* db, const char* table) {
    return DbbTest::QueryText(db, std::string("SELECT layout_def_json FROM _dbb_layouts WHERE table_name = '") + table +
                                      "'");
  }
};

TEST_F(LayoutStoreJob, TheStoreEndsCleanAndAnEditMeanwhileStaysDirty) {
  sqlite3* db = OpenDb("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT);", u"");
  SetDesignerTable(&designer_, u"items");
  EXPECT_FALSE(StartLayoutStore(&designer_)) << "a clean model has nothing to store";
  // Writing to a widget directly does not raise dirty, so each edit here sets the flag itself;
  // without it StartLayoutStore would answer false as above.
  designer_.widgets[0].x = 301;
  designer_.dirty = 1;
  ASSERT_TRUE(StartLayoutStore(&designer_));
  EXPECT_TRUE(LayoutStorePending(&designer_));
  // The flag drops when the store starts, not when it ends. That is how an edit made in between
  // can be told from the one being stored.
  EXPECT_EQ(designer_.dirty, 0);
  SettleLayoutStore(&designer_);
  EXPECT_FALSE(LayoutStorePending(&designer_));
  EXPECT_EQ(designer_.layout_exists, 1);
  EXPECT_EQ(designer_.dirty, 0);
  EXPECT_NE(Stored(db, "items").find("\"x\": 301"), std::string::npos);

  designer_.widgets[0].x = 302;
  designer_.dirty = 1;
  ASSERT_TRUE(StartLayoutStore(&designer_));
  // The running store was started with x = 302. Settling it must not clear the flag raised here,
  // or 303 would never be saved.
  designer_.widgets[0].x = 303;  // an edit while the store runs
  designer_.dirty = 1;
  SettleLayoutStore(&designer_);
  EXPECT_EQ(designer_.dirty, 1) << "the second edit is not stored yet";
  EXPECT_EQ(SaveLayout(&designer_), 1);
  EXPECT_NE(Stored(db, "items").find("\"x\": 303"), std::string::npos);
}

TEST_F(LayoutStoreJob, ATableSwitchFindsThePendingStoreDone) {
  sqlite3* db = OpenDb("CREATE TABLE one (a TEXT); CREATE TABLE two (b TEXT);", u"");
  SetDesignerTable(&designer_, u"one");
  designer_.widgets[0].x = 412;
  designer_.dirty = 1;
  ASSERT_TRUE(StartLayoutStore(&designer_));
  // No settle call comes first: the switch itself has to finish the store of "one" before the
  // model is given over to "two".
  SetDesignerTable(&designer_, u"two");
  EXPECT_FALSE(LayoutStorePending(&designer_));
  EXPECT_NE(Stored(db, "one").find("\"x\": 412"), std::string::npos);
}

TEST_F(LayoutStoreJob, AFailedStoreLeavesTheModelDirtyWithItsReason) {
  sqlite3* db = OpenDb("CREATE TABLE items (a TEXT);", u"");
  SetDesignerTable(&designer_, u"items");
  designer_.dirty = 1;
  // Dropped after the designer has loaded, so the store still starts and the error only comes back
  // when it is settled.
  DbbTest::Exec(file_->path, "DROP TABLE _dbb_layouts;");
  ASSERT_TRUE(StartLayoutStore(&designer_));
  SettleLayoutStore(&designer_);
  EXPECT_EQ(designer_.dirty, 1);
  // rfind with position 0 asks whether the text starts with this prefix; what follows it is left
  // open.
  EXPECT_EQ(designer_.error_text.rfind(u"The layout could not be stored: ", 0), 0u) << Utf16ToUtf8(designer_.error_text);
  EXPECT_EQ(designer_.layout_exists, 0);
  (void)db;
}

TEST_F(LayoutStoreJob, ARefusedLayoutStartsNothing) {
  MakeList();
  OpenDb("CREATE TABLE t (a TEXT);", u"t");
  // A list layout needs a body height above 0. The refusal comes from the start call itself, so
  // the error is there without any settling and the model stays dirty.
  designer_.body_height = 0;
  designer_.dirty = 1;
  EXPECT_FALSE(StartLayoutStore(&designer_));
  EXPECT_FALSE(LayoutStorePending(&designer_));
  EXPECT_EQ(designer_.dirty, 1);
  EXPECT_EQ(designer_.error_text, u"List layout requires a valid body_band with height > 0");
}

}  // namespace
}  // namespace DesignerTest
