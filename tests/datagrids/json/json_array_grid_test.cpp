// The JSON array grid: columns in order of first appearance, row texts drawn from element spans,
// the refusals and their texts, the size limit, the status-bar hint cache, and entering and
// leaving the mode in a session.
#include "datagrids/json/json_array_grid.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <memory>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "datagrids/json/grid_view_slots.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "logs/state/live_tail_state.h"

namespace {

// Loads JSON files written to a test directory into a session and checks the resulting columns,
// row texts, messages and mode fields. The fixture stands in for the view with slots that keep the
// last status message, the last status field text and a count of refreshes. A refused direct load
// reports through message_, while the toggle's refusals arrive in field_. The session keeps the
// loaded model, so tests hold a borrowed pointer, and TearDown frees it while the hooks are still
// set.
class JsonArrayGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    G_JsonGridViewSlots = {};
    G_JsonGridViewSlots.statusMessage = [this](const std::u16string& t) { message_ = t; };
    G_JsonGridViewSlots.statusField = [this](const std::u16string& t) { field_ = t; };
    G_JsonGridViewSlots.refreshView = [this](EditorSession*) { ++refreshes_; };
    G_SessionHooks = {};
    G_TableStateHooks = {};
    G_TableStateHooks.freeJsonGrid = FreeJsonGridModel;
    s_ = std::make_unique<EditorSession>();
    ResetEditorSession(s_.get());
  }
  void TearDown() override {
    FreeSessionJsonGrid(s_.get());
    // The slots are globals whose lambdas capture this fixture, so they must be emptied before it
    // is destroyed.
    G_JsonGridViewSlots = {};
    G_SessionHooks = {};
    G_TableStateHooks = {};
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    QuorvexTest::WriteBytes(path, bytes);
    return path;
  }
  // A failed load is recorded with the session's message but does not stop the test, so callers
  // assert that the returned model is not null before using it.
  JsonGrid* Load(const std::string& bytes) {
    s_->path = Write("data.json", bytes);
    EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 1) << std::string(message_.begin(), message_.end());
    return SessionJsonGrid(s_.get());
  }
  std::string dir_;
  std::u16string message_, field_;
  int refreshes_ = 0;
  std::unique_ptr<EditorSession> s_;
};

TEST_F(JsonArrayGrid, ColumnsAreTheUnionInOrderOfFirstAppearance) {
  JsonGrid* m = Load(R"([{"a":1,"b":2},{"b":3,"c":4},{"d":5,"a":6}])");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->columns, (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(JsonGrid_RecordCount(m), 3);
  // Row 0 is the header and records start at row 1. With three records, row 4 is already past the
  // end and gives an empty text, as do a negative row and a null model.
  EXPECT_EQ(JsonRecordToRowText(m, 0), u"a,b,c,d");
  EXPECT_EQ(JsonRecordToRowText(m, 2), u",3,4,");  // missing members are empty fields
  EXPECT_EQ(JsonRecordToRowText(m, 3), u"6,,,5");
  EXPECT_EQ(JsonRecordToRowText(m, 4), u"");
  EXPECT_EQ(JsonRecordToRowText(m, -1), u"");
  EXPECT_EQ(JsonRecordToRowText(nullptr, 1), u"");
}

TEST_F(JsonArrayGrid, RowsParseTheirElementWithEveryKindOfCell) {
  // Brackets and quotes inside strings, nested containers and blanks between elements must not
  // move the element spans.
  JsonGrid* m = Load(
      "\xEF\xBB\xBF [ {\"s\":\"a,b \\\"q\\\" ]}\",\"n\":1.50,\"t\":true,\"z\":null,\"o\":{\"k\":[1,null,\"x\"]}} ,\n"
      "  {\"s\":\"line\\nbreak\",\"n\":-0,\"t\":false,\"z\":1,\"o\":[]}  ]  ");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JsonRecordToRowText(m, 0), u"s,n,t,z,o");
  // Two layers of quoting meet here. The nested object is first written as compact JSON, where its
  // null stays visible, and then quoted as a comma-separated field with its quotes doubled. A null
  // directly in a column is an empty field, and 1.50 loses its trailing zero.
  EXPECT_EQ(JsonRecordToRowText(m, 1), u"\"a,b \"\"q\"\" ]}\",1.5,true,,\"{\"\"k\"\":[1,null,\"\"x\"\"]}\"");
  // The escape \n has become a real line break, which forces quotes around the field; [] holds
  // nothing that needs them.
  EXPECT_EQ(JsonRecordToRowText(m, 2), u"\"line\nbreak\",0,false,1,[]");
  EXPECT_EQ(JsonRecordToRowText(m, 1), JsonRecordToRowText(m, 1));  // the cache answers the same
}

TEST_F(JsonArrayGrid, FortyMembersGiveFortyColumns) {
  std::string json = "[{";
  for (int i = 0; i < 40; ++i) json += (i ? ",\"c" : "\"c") + std::to_string(i) + "\":" + std::to_string(i * 10);
  json += "}]";
  JsonGrid* m = Load(json);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->columns.size(), 40u);
  EXPECT_EQ(m->columns.back(), u"c39");
  const std::u16string row = JsonRecordToRowText(m, 1);
  // Values are ten times the column number, so 390 after the last comma shows that the fortieth
  // value stands under c39 and that nothing was cut or shifted.
  EXPECT_EQ(row.substr(row.rfind(u',') + 1), u"390");
}

TEST_F(JsonArrayGrid, TheEmptyArrayOpensWithItsMessage) {
  s_->path = Write("empty.json", " [ ] ");
  ToggleJsonGridMode(s_.get());
  // An array without elements is accepted, unlike an empty file, which is a parse error: the mode
  // is entered with no records and no columns.
  ASSERT_EQ(TableModeOf(s_).JsonGridMode, 1);
  JsonGrid* m = SessionJsonGrid(s_.get());
  EXPECT_EQ(JsonGrid_RecordCount(m), 0);
  EXPECT_TRUE(m->columns.empty());
  EXPECT_EQ(field_, u"JSON Array is empty.");
}

TEST_F(JsonArrayGrid, RefusalsNameTheirReasonAndMarkTheHintNegative) {
  // The message depends on whether the text is JSON at all. [{"a":1},2] is well formed but holds a
  // number, so it is not an array of objects; [{"a":1},] breaks the grammar, so it is a parse
  // error.
  struct Case {
    const char* bytes;
    std::u16string message;
  } cases[] = {
      {R"({"a":1})", u"JSON is not an array of objects. Grid View unavailable."},
      {"[1,2,3]", u"JSON is not an array of objects. Grid View unavailable."},
      {R"([{"a":1},2])", u"JSON is not an array of objects. Grid View unavailable."},
      {R"([{"a":1},])", u"JSON parse error. Grid View unavailable."},
      {R"([{"a":1}] x)", u"JSON parse error. Grid View unavailable."},
      {R"([{"a":"tab	raw"}])", u"JSON parse error. Grid View unavailable."},
      {"", u"JSON parse error. Grid View unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    s_->path = Write("bad.json", c.bytes);
    // Reset for each case, so that the 1 expected below has to come from this load and not from
    // the one before.
    TableModeOf(s_).jsonHintChecked = 0;
    message_.clear();
    EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 0);
    EXPECT_EQ(message_, c.message);
    EXPECT_EQ(TableModeOf(s_).JsonGridMode, 0);
    EXPECT_EQ(TableModeOf(s_).jsonHintChecked, 1);  // checked
    EXPECT_EQ(TableModeOf(s_).jsonHintIsArrayOfObjects, 0);  // does not qualify
  }
  s_->path.clear();
  EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 0);
  EXPECT_EQ(message_, u"JSON Grid: file must be saved before opening as grid.");
  s_->path = dir_ + "/missing.json";
  EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 0);
  EXPECT_EQ(message_, u"JSON Grid: file not found.");
}

TEST_F(JsonArrayGrid, TheToggleRefusesOtherFilesAndLiveTail) {
  s_->path = Write("data.txt", "[{\"a\":1}]");
  ToggleJsonGridMode(s_.get());
  EXPECT_EQ(field_, u"JSON Grid: open a .json file first.");
  s_->path = Write("data.JSON", "[{\"a\":1}]");
  // The name data.JSON is acceptable by itself, so only the live tail can be the cause of this
  // refusal; the same file opens once the tail is off.
  LiveTailOf(s_).LiveTailEnabledState = 1;
  ToggleJsonGridMode(s_.get());
  EXPECT_EQ(field_, u"JSON Grid: unavailable while Live Tail is active.");
  LiveTailOf(s_).LiveTailEnabledState = 0;
  ToggleJsonGridMode(s_.get());
  EXPECT_EQ(TableModeOf(s_).JsonGridMode, 1);  // the extension is compared in lower case
}

TEST_F(JsonArrayGrid, FiftyMebibytesAreTheLimit) {
  // A valid array padded with blanks to exactly the limit, then one byte more.
  std::string bytes = "[{\"a\":1}]";
  // The array takes 9 bytes and blanks fill the rest. Blanks after the value are valid JSON, so
  // the size alone decides between the two loads.
  bytes.append(size_t(kJsonGridMaxFileBytes) - bytes.size(), ' ');
  s_->path = Write("big.json", bytes);
  EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 1);
  // Drops the first model, so the refused load starts from a session without a grid.
  FreeSessionJsonGrid(s_.get());
  bytes.push_back(' ');
  s_->path = Write("big.json", bytes);
  EXPECT_EQ(LoadJsonArrayAsGrid(s_.get()), 0);
  EXPECT_EQ(message_, u"File is too large for JSON Grid MVP (limit 50MB).");
  // The hint and the toggle keep the same limit as the load, and the toggle's text adds where the
  // file is shown instead.
  EXPECT_EQ(IsJsonArrayOfObjectsFile(s_.get()), 0);
  ToggleJsonGridMode(s_.get());
  EXPECT_EQ(field_, u"File is too large for JSON Grid MVP (limit 50MB). Showing it in the text editor.");
  std::remove(s_->path.c_str());
}

TEST_F(JsonArrayGrid, TheHintIsCachedBySizeAndDate) {
  const std::string good = R"([{"a":1}])";
  const std::string bad = R"([{"a":1]])";  // the same size, malformed
  ASSERT_EQ(good.size(), bad.size());
  s_->path = Write("hint.json", good);
  EXPECT_EQ(IsJsonArrayOfObjectsFile(s_.get()), 1);
  struct stat st {};
  ASSERT_EQ(stat(s_->path.c_str(), &st), 0);
  Write("hint.json", bad);
  // Rewriting the file changed its date, so the old one is put back. utime sets whole seconds, so
  // the cached answer can only hold if dates are compared no finer than that.
  struct utimbuf times {st.st_atime, st.st_mtime};
  ASSERT_EQ(utime(s_->path.c_str(), &times), 0);
  EXPECT_EQ(IsJsonArrayOfObjectsFile(s_.get()), 1);  // same size and date: the cached answer
  times.modtime = st.st_mtime + 10;
  ASSERT_EQ(utime(s_->path.c_str(), &times), 0);
  EXPECT_EQ(IsJsonArrayOfObjectsFile(s_.get()), 0);  // a new date: looked at again
  // The content qualifies, but the extension is not .json, so the answer is 0.
  s_->path = Write("other.txt", good);
  EXPECT_EQ(IsJsonArrayOfObjectsFile(s_.get()), 0);
}

TEST_F(JsonArrayGrid, LeavingRestoresWhatTheSessionHadBefore) {
  s_->path = Write("data.json", R"([{"a":1}])");
  // Known values from before the grid, against which the state after leaving is compared.
  s_->source.readOnly = 0;
  s_->source.readOnlyReason = u"";
  TableModeOf(s_).CsvTableMode = 0;
  TableModeOf(s_).CsvGridView = 0;
  TableModeOf(s_).CsvFreezeHeader = 0;
  TableModeOf(s_).CsvDelimiter = u"";
  ToggleJsonGridMode(s_.get());
  ASSERT_EQ(TableModeOf(s_).JsonGridMode, 1);
  EXPECT_EQ(s_->source.readOnly, 1);
  EXPECT_EQ(s_->source.readOnlyReason, u"JSON Grid Mode is Read-Only.");
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(s_).CsvDelimiter, u",");
  // The second toggle leaves the mode: the model is gone, and the read-only state with its reason
  // comes back along with the table fields.
  ToggleJsonGridMode(s_.get());
  EXPECT_EQ(TableModeOf(s_).JsonGridMode, 0);
  EXPECT_EQ(TableModeOf(s_).jsonGridModel, nullptr);
  EXPECT_EQ(s_->source.readOnly, 0);
  EXPECT_EQ(s_->source.readOnlyReason, u"");
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 0);
  EXPECT_EQ(TableModeOf(s_).CsvGridView, 0);
  EXPECT_EQ(TableModeOf(s_).CsvFreezeHeader, 0);
  EXPECT_EQ(TableModeOf(s_).CsvDelimiter, u",");  // an empty delimiter comes back as ","
  // One refresh for entering and one for leaving.
  EXPECT_EQ(refreshes_, 2);
}

TEST_F(JsonArrayGrid, TheTextBeyondTheKeyScanStillGivesItsNames) {
  // The key scan reads 8 MiB of text; a name first met after that comes from the elements.
  std::string json = "[{\"pad\":\"" + std::string(size_t(kJsonGridKeyScanBytes), 'x') + "\"},{\"late\":1}]";
  JsonGrid* m = Load(json);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->columns, (std::vector<std::u16string>{u"pad", u"late"}));
  EXPECT_EQ(JsonRecordToRowText(m, 2), u",1");
}

}  // namespace
