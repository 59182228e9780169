// Finding, sorting, switching layouts and exporting from scripts, over a real table and a
// recording form or list; exports are read back with Python's json and csv modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/scripts/host/host_found_set.h"
#include "tests/dbbuilder/reports/scripts/host/host_run_fixture.h"

using namespace HostRunTest;

namespace {

// Runs finds, sorts, layout switches and exports as scripts on the ten-row items table, then
// compares the script's answer with the recorded view calls and the table source. The parameter
// and sort-direction helpers are tested directly, without a database. Exports are real files read
// back by PythonReads, so the machine needs Python 3: the one in /usr/bin if it can be executed,
// else the one on the PATH. The table source lives for the whole test, so a find or sort made in
// one run still holds in the next.
std::string Python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// What Python makes of an export: "json <rows> <first name>" or "csv <rows> <header>".
std::string PythonReads(const std::string& kind, const std::string& path) {
  // This code goes to the shell inside double quotes, so it uses single quotes only. The utf-8-sig
  // codec drops a byte order mark if the CSV has one, and the row count leaves out the header: 11
  // lines read give 10.
  const std::string code =
      kind == "json" ? "import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8')); print('json', len(d), d[0]['name'])"
                     : "import csv,sys; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''))); "
                       "print('csv', len(r) - 1, ','.join(r[0]))";
  // Error output is joined to normal output, so a Python failure turns up in the compared text
  // instead of as an empty string. The path stands in single quotes and must not contain one.
  const std::string command = Python() + " -c \"" + code + "\" '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Cuts at the last slash: "/a/b.sqlite" gives "/a".
std::string Folder(const std::string& file) { return file.substr(0, file.rfind('/')); }

class FoundSetCallbacksTest : public HostRunFixture {};

TEST(FindParams, KindsOfTheJsonValues) {
  struct Case {
    std::string json;
    std::vector<int64_t> kinds;
  };
  // Kind 1 is an integer, 2 a real, 3 text and 5 null; objects and arrays give 0. Booleans count
  // as integers, and so does 3.0. 9223372036854775808 is one past the largest int64 and becomes a
  // real. Input that is not a JSON array gives no parameters.
  const Case cases[] = {
      {R"([1, 2.5, "a", true, null])", {1, 2, 3, 1, 5}},
      {R"([3.0, -9223372036854775808, 9223372036854775808, 18446744073709551615, 1e300, {}, []])",
       {1, 1, 2, 2, 2, 0, 0}},
      {"not json", {}},
      {R"({"a": 1})", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> kinds;
    for (const SqlParam& p : DbbFindParams(c.json)) kinds.push_back(p.kind);
    EXPECT_EQ(kinds, c.kinds) << c.json;
  }
  const std::vector<SqlParam> p = DbbFindParams(R"([false, "x", 7, 1e300])");
  EXPECT_EQ(p[0].intValue, 0);
  EXPECT_EQ(U8(p[1].text), "x");
  EXPECT_EQ(p[2].intValue, 7);
  EXPECT_EQ(p[3].realValue, 1e300);
}

TEST(SortMode, Directions) {
  // Mode 1 is ascending and 2 descending. A negative sign alone does not mean descending: -1 does,
  // but -7 sorts ascending.
  for (int32_t d : {1, 3, 100, -7}) EXPECT_EQ(DbbSortMode(d), 1) << d;
  for (int32_t d : {2, -1}) EXPECT_EQ(DbbSortMode(d), 2) << d;
  EXPECT_EQ(DbbSortMode(0), 0);
}

TEST_F(FoundSetCallbacksTest, FindBindsValuesAndShowAllUndoesIt) {
  view.row = 4;
  // qty is id * 10, so qty > 50 leaves ids 6 to 10. The second value is bound, not pasted into the
  // SQL, so it is merely a name that no row has, and the table survives.
  EXPECT_EQ(Out("globals.set('out', String(db.find('qty > ? AND name <> ?', [50, \"x'); DROP TABLE items; --\"])));"),
            "1");
  EXPECT_EQ(DbbTableSource_RowCount(view.ts), 5);
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 1)), "n6");
  // The form stood on row 4 and is taken to the first row of the new found set.
  EXPECT_EQ(Calls(), "load 0");
  EXPECT_EQ(Out("globals.set('out', String(db.showAll()));"), "1");
  EXPECT_EQ(DbbTableSource_RowCount(view.ts), 10);
  // A list run is not redrawn by either.
  view.calls.clear();
  // The values may also come as JSON text: '[3]' binds 3 and leaves ids 1 and 2.
  EXPECT_EQ(Out("db.find('id < ?', '[3]'); globals.set('out', 'ok');", true), "ok");
  EXPECT_EQ(DbbTableSource_RowCount(view.ts), 2);
  EXPECT_EQ(Calls(), "");
}

TEST_F(FoundSetCallbacksTest, SortFindsTheColumnWithoutRegardToCase) {
  // Case is ignored but spaces are not trimmed, so ' name ' answers 0 and the descending sort
  // before it stays in force.
  EXPECT_EQ(Out("globals.set('out', db.sort('NAME', -1) + ' ' + db.sort(' name ', 1));"), "1 0");
  EXPECT_EQ(view.ts->DbbTableSource_SortColumn(), 1);
  EXPECT_EQ(view.ts->DbbTableSource_SortDirection(), 2);
  // Names sort as text, so in descending order "n9" comes first and "n10" near the end.
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 1)), "n9");
  EXPECT_EQ(Out("globals.set('out', db.sort('qty', 100) + ' ' + db.sort('') + ' ' + db.sort('nope'));"), "1 0 0");
  EXPECT_EQ(view.ts->DbbTableSource_SortColumn(), 2);
  EXPECT_EQ(view.ts->DbbTableSource_SortDirection(), 1);
  // Leaving out the direction gives 0, not ascending.
  EXPECT_EQ(Out("globals.set('out', String(db.sort('qty')));"), "1");
  EXPECT_EQ(view.ts->DbbTableSource_SortDirection(), 0);
}

TEST_F(FoundSetCallbacksTest, GoToLayoutOfTheRunsOwnTable) {
  // The kind ' Form ' has spaces and a capital to show that it is still taken as a form layout.
  // 'Other Card' belongs to another table, so a run on items must not find it.
  ASSERT_EQ(DbExec(file->db, u"INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json) VALUES "
                             u"('a', 'items', 'Item List', 'list', '{\"l\":1}'), "
                             u"('b', 'items', 'Item Card', ' Form ', '{\"f\":1}'), "
                             u"('c', 'other', 'Other Card', 'form', '{\"o\":1}');"),
            0);
  EXPECT_EQ(Out("globals.set('out', db.goToLayout('Item List') + ' ' + form.getName());"), "1 Item List");
  EXPECT_EQ(Calls(), "");  // a list layout named in a form run changes only the name
  // The run keeps its own layout name: form.getName() already answers the new one while the form
  // still has the old.
  EXPECT_EQ(U8(view.layout), "Items Form");
  EXPECT_EQ(Out("globals.set('out', db.goToLayout('Item Card') + ' ' + form.getName());"), "1 Item Card");
  EXPECT_EQ(Calls(), "build {\"f\":1}");
  EXPECT_EQ(U8(view.layout), "Item Card");
  view.calls.clear();
  EXPECT_EQ(Out("globals.set('out', db.goToLayout('Other Card') + ' ' + db.goToLayout('') + ' ' + form.getName());"),
            "0 0 Item Card");
  EXPECT_EQ(Calls(), "");
  view.buildResult = 0;
  EXPECT_EQ(Out("globals.set('out', db.goToLayout('Item Card') + ' ' + form.getName());"), "0 Item Card");
  // The fixture's list parser answers with buildResult too, so it has to be 1 again before the
  // list run.
  view.buildResult = 1;
  view.calls.clear();
  EXPECT_EQ(Out("globals.set('out', db.goToLayout('Item List') + ' ' + db.goToLayout('Item Card'));", true), "1 1");
  // The form layout named in the list run answers 1 as well, but only the list layout is parsed.
  EXPECT_EQ(Calls(), "parse {\"l\":1}");
}

TEST_F(FoundSetCallbacksTest, ExportBesideTheDatabase) {
  const std::string folder = Folder(file->path);
  const std::string json = folder + "/out.json", csv = folder + "/out.csv";
  // The spaces around the format and the path are trimmed, since the file is found under the plain
  // path.
  EXPECT_EQ(Out("globals.set('out', String(db.export('JSON ', ' " + json + " ')));"), "1");
  EXPECT_EQ(PythonReads("json", json), "json 10 n1");
  // An unknown format such as 'xml' is written as CSV.
  EXPECT_EQ(Out("globals.set('out', String(db.export('xml', '" + csv + "')));"), "1");
  EXPECT_EQ(PythonReads("csv", csv), "csv 10 id,name,qty,price,done,note");
  EXPECT_TRUE(boxes.empty());
  unlink(json.c_str());
  unlink(csv.c_str());
}

TEST_F(FoundSetCallbacksTest, ExportElsewhereNeedsTheUsersYes) {
  const std::string elsewhere = NewFolder() + "/out.csv";
  const std::string body = "globals.set('out', String(db.export('csv', '" + elsewhere + "')));";
  // With the window closed nobody can answer, so the export is refused without a question, and
  // only db.getLastError() tells the reason.
  view.windowOpen = false;
  EXPECT_EQ(Out(body), "InternalError: Export failed");
  EXPECT_FALSE(Exists(elsewhere));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Out("try { db.export('csv', '" + elsewhere + "'); } catch (e) { globals.set('out', db.getLastError()); }"),
            "The script was not allowed to write '" + elsewhere + "'.");

  view.windowOpen = true;
  answerYes = false;
  EXPECT_EQ(Out(body), "InternalError: Export failed");
  EXPECT_FALSE(Exists(elsewhere));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ask Export Found Set: Allow this script to write '" + elsewhere + "'?");

  answerYes = true;
  EXPECT_EQ(Out(body), "1");
  EXPECT_EQ(PythonReads("csv", elsewhere), "csv 10 id,name,qty,price,done,note");
  unlink(elsewhere.c_str());
  // "../" out of the folder is elsewhere too.
  boxes.clear();
  answerYes = false;
  // The path begins with the database's folder but resolves to its parent, so comparing the start
  // of the text would not be enough to tell.
  const std::string escape = Folder(file->path) + "/../escaped.csv";
  EXPECT_EQ(Out("globals.set('out', String(db.export('csv', '" + escape + "')));"), "InternalError: Export failed");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(Exists(escape));
}

TEST_F(FoundSetCallbacksTest, ExportNeverReplacesTheDatabaseFile) {
  const std::string before = ReadAll(file->path);
  // The "-wal" file is part of the open database, and "/./" spells the same file differently, so a
  // plain comparison of path texts would miss both.
  for (const std::string& path : {file->path, file->path + "-wal", Folder(file->path) + "/./data.sqlite"}) {
    EXPECT_EQ(Out("try { db.export('csv', '" + path + "'); } catch (e) { globals.set('out', String(e) + ' | ' + db.getLastError()); }"),
              "InternalError: Export failed | The found set cannot be exported over the database file '" + path + "'.")
        << path;
  }
  EXPECT_TRUE(boxes.empty());  // not even asked
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items"), 10);
  // An SQLite file starts with a fixed 16-byte header string, which an export written over it
  // would destroy.
  EXPECT_EQ(ReadAll(file->path).substr(0, 16), before.substr(0, 16));
}

TEST_F(FoundSetCallbacksTest, ExportWithoutAPathAsksForOne) {
  const std::string chosen = Folder(file->path) + "/chosen.json";
  std::vector<std::string> asked;
  // The first request answers an empty path, which stands for cancel; the second gives the chosen
  // file. The lambda holds references to this test's locals, and TearDown clears the slot after
  // the test.
  G_DbbSaveFileRequester = [&](const std::u16string& title, const std::u16string& name, const std::u16string& patterns) {
    asked.push_back(U8(title) + "|" + U8(name) + "|" + U8(patterns));
    return asked.size() == 1 ? std::u16string() : U16(chosen);
  };
  EXPECT_EQ(Out("globals.set('out', String(db.export('json')));"), "InternalError: Export failed");  // cancelled
  EXPECT_EQ(Out("globals.set('out', String(db.export('json')));"), "1");
  ASSERT_EQ(asked.size(), 2u);
  // The suggested name and the first filter follow the requested format; the filters are pairs of
  // label and pattern.
  EXPECT_EQ(asked[0], "Export Found Set to JSON|export.json|JSON Files (*.json)|*.json|All Files (*)|*");
  EXPECT_EQ(PythonReads("json", chosen), "json 10 n1");
  unlink(chosen.c_str());
  // A write that fails shows the writer's reason.
  const std::string missing = Folder(file->path) + "/no/such/dir/x.csv";
  EXPECT_EQ(Out("globals.set('out', String(db.export('csv', '" + missing + "')));"), "InternalError: Export failed");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().rfind("Export Error: ", 0), 0u) << boxes.back();
}

}  // namespace
