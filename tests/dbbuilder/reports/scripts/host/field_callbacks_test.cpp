// Field values and the current record from scripts: lookups, the literals record.get gives by
// field kind, the texts record.set stages, triggers, commits and stale handles.
#include <gtest/gtest.h>

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/scripts/host/host_fields.h"
#include "tests/dbbuilder/reports/scripts/host/host_run_fixture.h"

using namespace HostRunTest;

namespace {

// Drives the field and record callbacks with short scripts, then checks what the script saw
// against what the table source, the database and the recording form hold. Most bodies go through
// Out, which runs them and hands back the text stored under 'out' or the text of an uncaught
// exception. A run works on row 0 unless a list run is given another row. Edits stay staged in the
// table source until a commit writes them. Recorded calls pile up within a test, so view.calls is
// cleared before a new step is compared.
class FieldCallbacksTest : public HostRunFixture {
 protected:
  // The argument is pasted in as JavaScript source, so callers bring their own quotes.
  // JSON.stringify keeps the types apart: the text n1 comes back with quotes around it, the number
  // 10 without, and an exception's text is not quoted at all.
  std::string Get(const std::string& field) { return Out("globals.set('out', JSON.stringify(record.get(" + field + ")));"); }
};

TEST(FieldValueJson, LiteralsByKind) {
  struct Case {
    std::u16string raw, kind, decl;
    std::string json;
  };
  // A blank kind leaves the choice to the declared type, so "0" with BOOL gives false. Integers
  // read their leading digits and stop at the int64 limits; a real too large for a double becomes
  // null, as JSON has no infinity, while one too small becomes -0. Empty text is null only in the
  // row declared TEXT NULL.
  const Case cases[] = {
      {u"1", u"checkbox", u"", "true"},        {u"TRUE", u"boolean", u"", "true"},
      {u"yes", u"checkbox", u"", "false"},     {u"0", u"", u"BOOL", "false"},
      {u"12abc", u"number_int", u"", "12"},    {u"", u"number_int", u"", "null"},
      {u"-9999999999999999999999", u"", u"INTEGER", "-9223372036854775808"},
      {u"2.5", u"number_real", u"", "2.5"},    {u"1e999", u"real", u"", "null"}, {u"-1e-999", u"real", u"", "-0"},
      {u"x", u"currency", u"", "0"},           {u"", u"text", u"", "\"\""},
      {u"", u"text", u"TEXT NULL", "null"},    {u"a\"b\nc\\d\te\r\x01", u"text", u"", "\"a\\\"b\\nc\\\\d\\te\\r\\u0001\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DbbFieldValueJson(c.raw, c.kind, c.decl), c.json) << U8(c.raw) << " " << U8(c.kind);
}

TEST_F(FieldCallbacksTest, RecordGetFindsTheFieldInItsSpellings) {
  for (const char* name : {"'Name'", "' name '", "'[name]'", "\"'NAME'\"", "'\"name\"'"})
    EXPECT_EQ(Get(name), "\"n1\"") << name;
  EXPECT_EQ(Get("'nope'"), "ReferenceError: Field not found on record");
  // Unlike record.get, db.setField does not trim the name: ' name ' answers 0, while 'NAME' still
  // matches and stages "y".
  EXPECT_EQ(Out("globals.set('out', db.setField(' name ', 'x') + ' ' + db.setField('NAME', 'y'));"), "0 1");
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 1)), "y");
}

TEST_F(FieldCallbacksTest, RecordGetGivesTheValueTheFieldHolds) {
  EXPECT_EQ(Get("'qty'"), "10");
  EXPECT_EQ(Get("'price'"), "1.5");
  EXPECT_EQ(Get("'done'"), "true");
  EXPECT_EQ(Get("'id'"), "1");
  // These line breaks, quotes, tab and backslash all need escapes inside a JSON literal. The value
  // is read without JSON.stringify, so the comparison shows the plain text arriving unchanged.
  const std::string tricky = "line one\r\nsaid \"two\"\t\\";
  ASSERT_EQ(view.ts->DbbTableSource_SetCell(0, 5, U16(tricky), nullptr), 1);
  EXPECT_EQ(Out("globals.set('out', record.get('note'));"), tricky);
  ASSERT_EQ(view.ts->DbbTableSource_SetCell(0, 5, u"", nullptr), 1);
  EXPECT_EQ(Get("'note'"), "\"\"");
  // The same empty cell text reads as "" in the TEXT column above but as null in this INTEGER one.
  ASSERT_EQ(view.ts->DbbTableSource_SetCell(0, 2, u"", nullptr), 1);
  EXPECT_EQ(Get("'qty'"), "null");
}

TEST_F(FieldCallbacksTest, RecordSetStagesTheBridgesText) {
  struct Case {
    std::string value, staged;
  };
  // The values are script source. 3.0 is a whole number and stages "3" without a fraction, true
  // stages "1", and null empties the cell.
  const Case cases[] = {{"3.0", "3"}, {"2.5", "2.5"}, {"true", "1"}, {"null", ""}, {"'text'", "text"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Out("record.set('note', " + c.value + "); globals.set('out', 'ok');"), "ok") << c.value;
    EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 5)), c.staged) << c.value;
  }
  EXPECT_EQ(Out("record.set('note', {});"), "TypeError: record.set: unsupported value type");
  EXPECT_EQ(Out("record.set('nope', 1);"), "ReferenceError: Field not found on record");
  // A refused value leaves the cell as it was and says why.
  EXPECT_EQ(Out("try { record.set('qty', 'abc'); } catch (e) { globals.set('out', String(e) + ' | ' + db.getLastError()); }"),
            "TypeError: Validation failed for field value | Invalid integer value 'abc' for column 'qty'.");
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 2)), "10");
}

TEST_F(FieldCallbacksTest, SetFieldRunsTheOnModifyTriggerAndRecordSetDoesNot) {
  EXPECT_EQ(Out("db.setField('qty', '42'); record.set('qty', 43); globals.set('out', 'ok');"), "ok");
  // A trigger entry reads widget, kind, portal row, and the fixture numbers widgets like columns,
  // so 2 is qty. The new value is shown before the trigger runs; the record.set of 43 adds a show
  // and no trigger.
  EXPECT_EQ(Calls(), "show 2=42; trigger 2 3 -1; show 2=43");
  view.calls.clear();
  // Text refused by the integer column makes db.setField answer 0 instead of throwing, and it
  // neither shows a value nor runs a trigger.
  EXPECT_EQ(Out("globals.set('out', db.clearField('note') + ' ' + db.setField('qty', 'x'));"), "1 0");
  EXPECT_EQ(Calls(), "show 5=; trigger 5 3 -1");
  // A list run redraws instead.
  view.calls.clear();
  EXPECT_EQ(Out("db.setField('qty', '5'); record.set('qty', 6); globals.set('out', 'ok');", true, 3), "ok");
  EXPECT_EQ(Calls(), "draw; draw");
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(3, 2)), "6");
}

TEST_F(FieldCallbacksTest, DirtyCommitRevertAndId) {
  EXPECT_EQ(Out("var a = record.isDirty(); record.set('qty', 77); var b = record.isDirty();"
                "globals.set('out', a + ' ' + b + ' ' + record.getId() + ' ' + record.commit() + ' ' + record.isDirty());"),
            "false true 1 true false");
  EXPECT_EQ(QueryInt(file->db, "SELECT qty FROM items WHERE id = 1"), 77);
  EXPECT_EQ(Calls(), "show 2=77; commit 0");
  view.calls.clear();
  // The staged 78 is dropped before it reaches the database, so the query below still finds the 77
  // committed earlier.
  EXPECT_EQ(Out("record.set('qty', 78); globals.set('out', record.revert() + ' ' + record.isDirty());", true, 0),
            "true false");
  EXPECT_EQ(QueryInt(file->db, "SELECT qty FROM items WHERE id = 1"), 77);
  // The list run's row decides which record is written: row 1 holds id 2.
  EXPECT_EQ(Out("record.set('qty', 79); globals.set('out', record.commit() + ' ' + record.getId());", true, 1),
            "true 2");
  EXPECT_EQ(QueryInt(file->db, "SELECT qty FROM items WHERE id = 2"), 79);
  // A new row has no id until it is saved, and getId answers -1 for it.
  const int64_t row = view.ts->DbbTableSource_NewRecord(u"", u"", 0, 0);
  EXPECT_EQ(Out("globals.set('out', String(record.getId()));", true, row), "-1");
}

TEST_F(FieldCallbacksTest, ACommitInsideItsOwnSaveTriggerIsRefused) {
  // The fixture's commit runs this body while the outer commit is still in progress. The inner
  // commit throws, the body fails, the fixture answers 0, and the outer commit throws in turn. Out
  // catches only the outer exception; the inner reason goes to the message box, and qty stays 10.
  view.onSave = u"globals.set('inner', String(record.commit()));";
  EXPECT_EQ(Out("record.set('qty', 5); globals.set('out', String(record.commit()));"), "InternalError: Record commit failed");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Script Error: InternalError: Cannot commit record: a record commit is already in progress");
  EXPECT_EQ(QueryInt(file->db, "SELECT qty FROM items WHERE id = 1"), 10);
}

TEST_F(FieldCallbacksTest, AFailedCommitSaysWhy) {
  ASSERT_EQ(DbExec(file->db, u"CREATE TRIGGER guard BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'frozen rows'); END;"), 0);
  const std::string out =
      Out("record.set('qty', 5); try { record.commit(); } catch (e) { globals.set('out', String(e) + ' | ' + db.getLastError()); }",
          true, 0);
  // A find position of 0 means the text starts with this prefix; the trigger's own message may
  // stand anywhere after it.
  EXPECT_EQ(out.rfind("InternalError: Record commit failed | ", 0), 0u) << out;
  EXPECT_NE(out.find("frozen rows"), std::string::npos) << out;
}

TEST_F(FieldCallbacksTest, AfterFormCloseTheRecordIsStale) {
  EXPECT_EQ(Out("form.close(); record.get('name');"), "InternalError: Stale record context: the form or record is no longer active");
  // form.close() marked the fixture's window as closed, so it is opened again for the next run.
  // There db.setField still works after the close, where record.get threw.
  view.windowOpen = true;
  EXPECT_EQ(Out("form.close(); globals.set('out', String(db.setField('name', 'still')));"), "1");
  DbbScriptHost ended;  // a handle whose run is over
  // The calls that return a number report a stale handle as -2; DbbHostRecordGet returns text and
  // so uses a marker string.
  EXPECT_EQ(DbbHostRecordSet(&ended, "name", "x", "text"), -2);
  EXPECT_EQ(DbbHostRecordIsDirty(&ended), -2);
  EXPECT_EQ(DbbHostRecordCommit(&ended), -2);
  EXPECT_EQ(DbbHostRecordRevert(&ended), -2);
  EXPECT_EQ(DbbHostRecordGetId(&ended), -2);
  EXPECT_STREQ(DbbHostRecordGet(&ended, "name"), "__STALE_CONTEXT__");
}

}  // namespace
