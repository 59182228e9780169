// The Import Records dialog driven through its gadgets, the file requester answered by the
// hook: the mapping it proposes, an import that closes it, the choices a second run restores,
// the refusals it keeps open for, the preview, and a cancel while the worker imports.
#include <fstream>
#include <string>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/import/dbb_import_wizard.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

using namespace Dbb;
using namespace DialogTest;

// Writes a small CSV or JSON file, has the fixture answer the file requester with its path, and
// drives the import dialog through a script. The path must be set before the dialog is opened, as
// the requester comes first. Import and preview run on a worker, so a step that follows either one
// waits until the Import button is enabled again. The tests then compare the message boxes, the
// number of rows in the table and the dialog's result, which is 1 after a completed import and 0
// otherwise.
constexpr char16_t kCustomers[] = u"CREATE TABLE customers(CustomerId INTEGER PRIMARY KEY, customer_name TEXT);";

struct ImportGadgets {
  // Positions among gadgets of one kind, -1 when missing. The status is the fifth text gadget, so
  // a label added before it would move it.
  int add, update, upsert, key, list, status;
  explicit ImportGadgets(int w)
      : add(NthGadget(w, Ui::Gadget_Option, 0)),
        update(NthGadget(w, Ui::Gadget_Option, 1)),
        upsert(NthGadget(w, Ui::Gadget_Option, 2)),
        key(NthGadget(w, Ui::Gadget_ComboBox, 0)),
        list(NthGadget(w, Ui::Gadget_VirtualList, 0)),
        status(NthGadget(w, Ui::Gadget_Text, 4)) {}
};

// Has the form of a step, so scripts list it by name between actions: it holds them back until the
// worker has ended and the dialog takes input again.
bool Idle(int w) { return Ui::IsGadgetEnabled(GadgetByText(w, Ui::Gadget_Button, u"Import")); }

class ImportWizard : public DbbWindowTest::DbbWindowFixture {
 protected:
  DbbSession* Open() { return OpenInWindow("shop.db", kCustomers); }
  std::u16string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends as written on every platform. The stream is a temporary that
    // closes at the end of this statement, so the file is complete before its path is handed out.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return Utf8ToUtf16(dir_ + "/" + name);
  }
  // Gives -1 when the count can't be read, which no expected number matches.
  static int64_t Rows() {
    DbStatement count(G_DbbDatabase, u"SELECT count(*) FROM customers;");
    return count.Row() ? DbColumnInt(count.get(), 0) : -1;
  }
  static const char kThree[];
};

// The headers differ from the column names in case, underscore and blank, so mapping them takes
// more than an exact comparison.
const char ImportWizard::kThree[] = "Customer_ID,customer name\n1,Ann\n2,Bob\n3,Cy\n";

TEST_F(ImportWizard, MatchingHeadersMapAndThreeRecordsAreAddedAndShown) {
  DbbSession* s = Open();
  AnswerPath(Write("three.csv", kThree));
  std::vector<std::u16string> cells;
  std::u16string title;
  DialogScript script({Do([&](int w) {
    title = Ui::GetWindowTitle(w);
    const ImportGadgets g(w);
    // One list row for a table column, with three cells: the column, the file's field and the
    // state. Two columns give the six cells compared below.
    for (int64_t row = 0; row < Ui::VirtualListRowCount(g.list); ++row)
      for (int c = 0; c < 3; ++c) cells.push_back(Ui::VirtualListCellText(g.list, row, c));
    EXPECT_EQ(Ui::GetGadgetState(g.add), 1);
    EXPECT_EQ(Ui::GetGadgetText(g.key), u"CustomerId") << "the key column is proposed";
    // Entry 0 stands for no key at all, which add mode accepts; the refusal test uses the same
    // entry to provoke the error.
    Ui::SetGadgetState(g.key, 0);
    Click(w, u"Import");
  })});
  HandleDbbWindowEvent(1009, s);
  EXPECT_EQ(title, u"Import Records - customers");
  EXPECT_EQ(cells, (std::vector<std::u16string>{u"CustomerId", u"Customer_ID", u"Mapped", u"customer_name",
                                                u"customer name", u"Mapped"}));
  EXPECT_EQ(script.Overrun(), 0) << "the dialog closed after the import";
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, u"Import Complete");
  EXPECT_EQ(Messages()[0].text, u"Import finished successfully:\nAdded: 3\nUpdated: 0\nSkipped: 0");
  EXPECT_EQ(Rows(), 3);
  // Asks the window's source and not the database, to show that it was reloaded after the import.
  EXPECT_EQ(DbbTableSource_RowCount(s->source), 3) << "the window shows the new rows";
  // The requester is the first call the fixture recorded, ahead of the result box.
  EXPECT_EQ(calls_[0].title, u"Select CSV or JSON file to import");
}

TEST_F(ImportWizard, ASecondRunRestoresModeKeyAndMapping) {
  DbbSession* s = Open();
  const std::u16string file = Write("three.csv", kThree);
  AnswerPath(file);
  DialogScript first({Do([](int w) {
    const ImportGadgets g(w);
    // A simulated click and not a set state, so the dialog handles the choice of mode as it would
    // a user's.
    Ui::SimulateMouse(g.update, Ui::Mouse_Click, 5, 5);
    Ui::SetGadgetState(g.key, 2);  // customer_name
    Click(w, u"Import");
  })});
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 1);
  ASSERT_FALSE(Messages().empty());
  // The table is empty, so no record finds a match and update mode adds none. It still counts as a
  // finished import, and its choices are remembered.
  EXPECT_EQ(Messages().back().text, u"Import finished successfully:\nAdded: 0\nUpdated: 0\nSkipped: 3");
  AnswerPath(file);
  int64_t update = -1;
  std::u16string key, source;
  // Takes over the hook from the first script, whose steps are used up. It changes nothing before
  // reading, so what it sees is what the dialog restored.
  DialogScript second({Do([&](int w) {
    const ImportGadgets g(w);
    update = Ui::GetGadgetState(g.update);
    key = Ui::GetGadgetText(g.key);
    // Row 1 is customer_name and cell 1 its field in the file.
    source = Ui::VirtualListCellText(g.list, 1, 1);
    Click(w, u"Cancel");
  })});
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 0);
  EXPECT_EQ(update, 1);
  EXPECT_EQ(key, u"customer_name");
  EXPECT_EQ(source, u"customer name");
}

TEST_F(ImportWizard, RefusalsKeepTheDialogOpenAndThePreviewReadsTheFirstRecords) {
  DbbSession* s = Open();
  std::string csv = "Customer_ID,customer name\n";
  for (int i = 1; i <= 7; ++i) csv += std::to_string(i) + ",n" + std::to_string(i) + "\n";
  AnswerPath(Write("seven.csv", csv));
  // Update mode without a key is refused twice, by Import and then by the preview; after the
  // switch to add mode the same preview works. The dialog has to stay open throughout for the last
  // Cancel to be reached.
  DialogScript script({Do([](int w) {
                         const ImportGadgets g(w);
                         Ui::SimulateMouse(g.update, Ui::Mouse_Click, 5, 5);
                         Ui::SetGadgetState(g.key, 0);
                         Click(w, u"Import");
                       }),
                       Idle, Do([](int w) { Click(w, u"Preview First Rows..."); }), Idle,
                       Do([](int w) {
                         Ui::SimulateMouse(ImportGadgets(w).add, Ui::Mouse_Click, 5, 5);
                         Click(w, u"Preview First Rows...");
                       }),
                       Idle, Do([](int w) { Click(w, u"Cancel"); })});
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 0);
  EXPECT_TRUE(script.AllRun());
  const auto m = Messages();
  // One box for each of the three clicks, in order: import, refused preview, preview.
  ASSERT_EQ(m.size(), 3u);
  const std::u16string refusal = u"Update and upsert modes require at least one match key field to be specified";
  EXPECT_EQ(m[0].title, u"Import Aborted");
  EXPECT_EQ(m[0].text, u"Import was aborted and rolled back:\n" + refusal);
  EXPECT_EQ(m[1].title, u"Import Preview");
  EXPECT_EQ(m[1].text, refusal) << "the pre-flight's message";
  // The header is row 1, so record n is row n + 1: the first record shows as row 2 and the fifth
  // as row 6, and row 7 must be absent.
  EXPECT_NE(m[2].text.find(u"Row 2:\n  CustomerId \u2190 1\n  customer_name \u2190 n1"), std::u16string::npos)
      << Utf16ToUtf8(m[2].text);
  EXPECT_NE(m[2].text.find(u"Row 6:"), std::u16string::npos);
  EXPECT_EQ(m[2].text.find(u"Row 7:"), std::u16string::npos) << "five records";
  EXPECT_EQ(Rows(), 0);
}

TEST_F(ImportWizard, AnUpperCaseJsonExtensionIsReadAsJsonAndAFileWithoutHeadersIsRefused) {
  DbbSession* s = Open();
  AnswerPath(Write("DATA.JSON", "[{\"Customer_ID\": 1, \"customer name\": \"Ann\"}]"));
  std::u16string status;
  DialogScript script({Do([&](int w) {
    // Mapped shows that the JSON keys were found; read as CSV, this file would have no such
    // headers.
    status = Ui::VirtualListCellText(ImportGadgets(w).list, 1, 2);
    Click(w, u"Import");
  })});
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 1);
  EXPECT_EQ(status, u"Mapped");
  EXPECT_EQ(Rows(), 1);

  // With no headers there is nothing to map, so the call must return by itself; the steps of the
  // script above are already used up.
  AnswerPath(Write("empty.csv", ""));
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().title, u"Import Error");
  EXPECT_EQ(Messages().back().text, u"Could not read headers from selected file.");
  EXPECT_EQ(DBB_ImportWizard(s->window, nullptr), 0);
}

TEST_F(ImportWizard, ACancelWhileTheWorkerImportsWritesNothingAndLeavesTheDialogUsable) {
  DbbSession* s = Open();
  std::string csv = "Customer_ID,customer name\n";
  csv.reserve(16 << 20);
  // A million records keep the worker busy long enough for the cancel to arrive in the middle of
  // the import.
  for (int i = 1; i <= 1000000; ++i) csv += std::to_string(i) + ",name " + std::to_string(i) + "\n";
  AnswerPath(Write("million.csv", csv));
  csv.clear();
  std::u16string progress;
  bool usable = false;
  DialogScript script({Do([](int w) {
                         Ui::SetGadgetState(ImportGadgets(w).key, 0);
                         Click(w, u"Import");
                       }),
                       [&](int w) {
                         const std::u16string text = Ui::GetGadgetText(ImportGadgets(w).status);
                         // "Importing… " is 11 characters long, and stoll reads the digits after
                         // it up to the first other character. The prefix is tested first, so
                         // stoll is not given some other status text. Waiting for 200000 makes
                         // sure that there is work to roll back.
                         if (text.rfind(u"Importing… ", 0) != 0 || std::stoll(Utf16ToUtf8(text.substr(11))) < 200000)
                           return false;
                         progress = text;
                         // While the worker runs, Cancel stops the import and leaves the dialog
                         // open; the same button closes it in the last step, once Idle has let the
                         // script go on.
                         Click(w, u"Cancel");
                         return true;
                       },
                       Idle, Do([&](int w) {
                         usable = Ui::IsGadgetEnabled(GadgetByText(w, Ui::Gadget_Button, u"Preview First Rows..."));
                         Click(w, u"Cancel");
                       })});
  EXPECT_EQ(DBB_ImportWizard(s->window, s->source), 0);
  EXPECT_TRUE(script.AllRun()) << Utf16ToUtf8(progress);
  EXPECT_TRUE(usable);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text.rfind(u"Import was aborted and rolled back:\nImport cancelled by user at row ", 0), 0u)
      << Utf16ToUtf8(Messages()[0].text);
  // The records already handled when the cancel came were rolled back as well.
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
