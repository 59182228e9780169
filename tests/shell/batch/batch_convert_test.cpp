// Batch conversion: the checks and options of a run, the open-tab conversion, and the window
// offscreen driven turn by turn: defaults make a dry run, "Keep Unchanged" twice warns, and
// closing during a run cancels and waits for the worker's end event.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "core/document/background/worker_events.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/document/settings_record.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/batch/batch_convert_run.h"
#include "shell/batch/batch_convert_window.h"
#include "shell/startup/worker_event_queue.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Gives the number of an encoding's item in the target list: its place in BatchEncodingIds() plus
// one, because item 0 is "Keep Unchanged". A name that is not in the list gives -1, so a caller
// should check for a positive result before relying on it.
int ItemOf(const std::u16string& name) {
  const auto& ids = BatchEncodingIds();
  for (size_t i = 0; i < ids.size(); ++i)
    if (EncodingDisplayName(ids[i]) == name) return int(i) + 1;
  return -1;
}

// Looks for the ".tmp_" mark anywhere in a name, so a leftover is found whichever file it was
// written for.
bool HasTempFiles(const std::string& dir) {
  for (const std::string& name : QuorvexTest::FolderEntries(dir))
    if (name.find(".tmp_") != std::string::npos) return true;
  return false;
}

class BatchConvert : public ShellFixture {
 protected:
  // Runs after the shell fixture's own set-up, and TearDown undoes things in the reverse order,
  // with the base class last.
  void SetUp() override {
    ShellFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    // A worker thread ends right after its last event: join it before the process can end.
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The probe and the requester hook hold references to a test's locals and to the fixture, so
    // both are dropped before those go out of scope.
    SetBatchConvertDialogProbe(nullptr);
    if (Ui::HasGuiContext()) Ui::SetRequesterHook(nullptr);
    // The queue is a global: events a test left unread would otherwise reach the window of the
    // next one.
    G_WorkerEventQueue = {};
    ShellFixture::TearDown();
  }
  std::string dir_;
};

// Checks PlanBatchRun alone, without a window or a worker: a plan carries either a warning or the
// options of a run.
TEST_F(BatchConvert, ThePlanOfARunFollowsTheControls) {
  BatchDialogChoices c;
  c.files = {dir_ + "/a.txt"};
  c.startConversion = 1;  // "Start Conversion" with the dry-run box as it starts: checked
  BatchRunPlan p = PlanBatchRun(c);
  ASSERT_TRUE(p.warning.empty());
  ASSERT_TRUE(p.options);
  EXPECT_EQ(p.options->dryRun, 1);
  // The target item was not touched, so this is the default target, encoding 1 (UTF-8).
  EXPECT_EQ(p.options->targetEncoding, 1);
  EXPECT_EQ(p.options->files, c.files);
  c.targetItem = ItemOf(u"Windows-1251 (Cyrillic)");
  c.dryRunBox = 0;
  p = PlanBatchRun(c);
  // The item is only a position in the list, and the plan must turn it into the encoding's id,
  // here 11.
  EXPECT_EQ(p.options->targetEncoding, 11);
  EXPECT_EQ(p.options->targetLineEnding, 0);
  EXPECT_EQ(p.options->dryRun, 0);
  // The box is still 0 from the step above, so the button alone decides here.
  c.startConversion = 0;  // "Dry Run Preview" is always a dry run
  EXPECT_EQ(PlanBatchRun(c).options->dryRun, 1);

  // Each row is one set of choices and the warning it must give. Scope 0 takes picked files, 1 the
  // open tabs and 2 a folder; item 0 in both target and eol means nothing would change. The last
  // two rows show that an empty folder name and a folder that does not exist get the same text.
  struct Refusal {
    int scope, target, eol;
    bool files;
    std::string folder;
    std::u16string warning;
  } refusals[] = {
      {0, 0, 0, true, "", u"Please select a Target Encoding or Target EOL (or both) to perform conversion."},
      {0, 1, 0, false, "", u"No specific files selected. Please add files on Tab 1."},
      {2, 0, 2, false, "", u"Please specify a valid folder on Tab 1."},
      {2, 1, 0, false, dir_ + "/missing", u"Please specify a valid folder on Tab 1."},
  };
  for (const Refusal& r : refusals) {
    // Fresh choices for each row, so nothing set for an earlier refusal can carry over.
    BatchDialogChoices x;
    x.scope = r.scope;
    x.targetItem = r.target;
    x.lineEndingItem = r.eol;
    if (r.files) x.files = {"/a"};
    x.directory = r.folder;
    const BatchRunPlan refused = PlanBatchRun(x);
    EXPECT_EQ(refused.warning, r.warning);
    // A refused plan holds no options, so there is nothing a caller could start by mistake.
    EXPECT_FALSE(refused.options);
  }
  // A valid folder with a line ending chosen is accepted, and the file masks and the search of
  // subfolders come from the defaults.
  BatchDialogChoices folder;
  folder.scope = 2;
  folder.directory = dir_;
  folder.lineEndingItem = 2;
  p = PlanBatchRun(folder);
  ASSERT_TRUE(p.options);
  EXPECT_EQ(p.options->maskText, u"*.txt;*.csv;*.log;*.json;*.pb;*.xml");
  EXPECT_EQ(p.options->recursive, 1);
}

// Neither button field is set here, and the plans still come out as dry runs. Two tabs are used:
// one with a file behind it and one that was never saved.
TEST_F(BatchConvert, AnOpenTabDryRunWritesNothingAndSeesTabsAlreadyInTheTarget) {
  const std::string path = dir_ + "/tab.txt";
  WriteBytes(path, "keep\n");
  EditorSession* saved = NewTab();
  Document_Core::InsertText(saved->text, 0, u"keep\n");
  // The path is set by hand and the text typed in, so the tab matches the file on disk without
  // having been opened from it.
  saved->path = path;
  EditorSession* cyrillic = NewTab();
  // A Japanese letter has no code in Windows-1251, so converting this tab would lose text and the
  // row must say FAILED_LOSSY.
  Document_Core::InsertText(cyrillic->text, 0, u"\u3042");
  BatchDialogChoices c;
  c.scope = 1;
  c.targetItem = ItemOf(u"Windows-1251 (Cyrillic)");
  OpenTabsOutcome dry = ConvertOpenTabs(PlanBatchRun(c));
  ASSERT_EQ(dry.rows.size(), 2u);
  EXPECT_EQ(dry.rows[0][0], u"tab.txt");
  EXPECT_EQ(dry.rows[1][0], u"[Untitled Tab]");
  EXPECT_EQ(dry.rows[1][1], u"FAILED_LOSSY");
  EXPECT_EQ(dry.rows[0][6], u"In-memory open tab session");
  // The plain ASCII tab is the one that would convert, and the Japanese one is the one counted as
  // lossy.
  EXPECT_EQ(dry.summary, u"Open tabs dry-run preview: 1 would convert, 0 unchanged, 1 lossy/failed.");
  c.targetItem = 1;  // UTF-8: both tabs are there already
  dry = ConvertOpenTabs(PlanBatchRun(c));
  EXPECT_EQ(dry.rows[0][1], u"UNCHANGED");
  EXPECT_EQ(dry.unchanged, 2);
  EXPECT_EQ(ReadBytes(path), "keep\n");
  // The session must be left alone as well as the file: its save encoding is still UTF-8 after a
  // preview aimed at another one.
  EXPECT_EQ(saved->encoding.saveEncoding, 1);
}

// Writes in_<source>.txt for each source form of one text, and exp_<source>_<target>.txt, the
// bytes a save of that file in the target writes: UTF-8 keeps a mark the file had, UTF-16 writes
// one (its mark is on unless a file read as UTF-16 had none).
constexpr char kMarkCases[] = R"(import codecs, os, sys
folder = sys.argv[1]
text = 'caf\u00e9 \U0001F600\r\nline 2\r\n'
sources = [('utf8-mark', codecs.BOM_UTF8, 'utf-8'), ('utf8', b'', 'utf-8'),
           ('utf16le', codecs.BOM_UTF16_LE, 'utf-16-le'), ('utf16be', codecs.BOM_UTF16_BE, 'utf-16-be')]
targets = [('utf8', 'utf-8'), ('utf16le', 'utf-16-le'), ('utf16be', 'utf-16-be')]
marks = {'utf-8': codecs.BOM_UTF8, 'utf-16-le': codecs.BOM_UTF16_LE, 'utf-16-be': codecs.BOM_UTF16_BE}
def write(name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
for source, bom, codec in sources:
    write('in_' + source + '.txt', bom + text.encode(codec))
    for target, tcodec in targets:
        marked = tcodec != 'utf-8' or bom == codecs.BOM_UTF8
        write('exp_' + source + '_' + target + '.txt', (marks[tcodec] if marked else b'') + text.encode(tcodec))
print('made')
)";

// Tabs read from disk and converted by a real open-tab run are written as the window's save in
// the target encoding writes them: a UTF-16 target gets its mark whatever the UTF-8 one was.
TEST_F(BatchConvert, AnOpenTabRunWritesTheMarkTheWindowsSaveWrites) {
  QuorvexTest::WriteBytes(dir_ + "/make.py", kMarkCases);
  // The script prints its word last, so this output shows that all the input and expected files
  // were written.
  ASSERT_EQ(QuorvexTest::CommandOutput("python3 '" + dir_ + "/make.py' '" + dir_ + "'"), "made\n");
  const char* sources[] = {"utf8-mark", "utf8", "utf16le", "utf16be"};
  const struct {
    const char* name;
    std::u16string item;
    TextEncodingId id;
  } targets[] = {{"utf8", u"UTF-8", 1}, {"utf16le", u"UTF-16 LE", 2}, {"utf16be", u"UTF-16 BE", 3}};
  // Opens a private copy of an input file in a new tab. The inputs stay untouched for the next
  // target, and overwriting is allowed because the copies have the same names in all three rounds.
  auto openCopy = [&](const std::string& source, const std::string& copy) {
    std::filesystem::copy_file(dir_ + "/in_" + source + ".txt", copy, std::filesystem::copy_options::overwrite_existing);
    EditorSession* s = NewTab();
    EXPECT_EQ(Document_Core::OpenPathUsingCurrentPreferences(s, copy), 1) << copy;
    return s;
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    // Stops here if the name is not in the list, since -1 would otherwise go into the choices as
    // an item.
    ASSERT_GT(ItemOf(t.item), 0);
    // The window's save of each file in the target, one tab at a time.
    for (const char* source : sources) {
      const std::string saved = dir_ + "/saved_" + source + ".txt";
      EditorSession* s = openCopy(source, saved);
      Document_Core::ChooseSaveEncoding(s, t.id);
      EXPECT_EQ(Document_Core::SaveDocumentToPath(s, saved), 1) << source;
      // The tab is closed at once, because the open-tab run below takes in each tab that is still
      // open.
      DestroyEditorSession(s);
    }
    // The four tabs for the run are opened together, each on its own file, apart from the saved_
    // copies.
    for (const char* source : sources) openCopy(source, dir_ + "/tab_" + source + ".txt");
    BatchDialogChoices c;
    c.scope = 1;
    c.targetItem = ItemOf(t.item);
    // A real run needs both settings: the start button and the cleared dry-run box. Either one
    // alone still gives a preview.
    c.startConversion = 1;
    c.dryRunBox = 0;
    const OpenTabsOutcome run = ConvertOpenTabs(PlanBatchRun(c));
    // All four count as converted for each target, including the sources that were in that
    // encoding before.
    EXPECT_EQ(run.converted, 4);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    for (const char* source : sources) {
      SCOPED_TRACE(source);
      // The expected bytes come from Python's codecs, so the save and the batch run are each held
      // to an outside result and not just to each other. For example, utf8 to utf16le must begin
      // with FF FE, while utf16le to utf8 must have no mark.
      const std::string expected = ReadBytes(dir_ + "/exp_" + source + "_" + t.name + ".txt");
      // Without this, an empty expectation could match an empty result and hide a failed write.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(ReadBytes(dir_ + "/tab_" + source + ".txt"), expected);
      EXPECT_EQ(ReadBytes(dir_ + "/saved_" + source + ".txt"), expected);
    }
  }
}

// The window, one step per turn of its loop.
class BatchConvertWindow : public BatchConvert {
 protected:
  // Each requester is answered with OK straight away, so no message can block the window's loop,
  // and message texts are kept for the tests to read.
  void SetUp() override {
    BatchConvert::SetUp();
    ASSERT_TRUE(Ui::EnsureGuiContext());
    Shell_WireWorkerEventQueue();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      if (call.kind == Ui::Request_Message) warnings_.push_back(call.text);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      return a;
    });
  }
  // The point 5, 5 lies just inside the gadget's corner. The click is handled by the window's
  // loop, so the tests look for its effect on a later turn.
  void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  const BatchConvertControls& C() { return BatchConvertDialogControls(); }
  std::u16string StatusText() { return Ui::GetGadgetText(C().status); }
  std::vector<std::u16string> warnings_;
};

// ShowBatchConvertDialog returns only when the window has closed, so the test acts from the probe,
// which is called on the loop's turns. The step variable remembers how far it has come: a turn
// whose condition is not met yet simply leaves, and the next one looks again.
TEST_F(BatchConvertWindow, StartWithTheDefaultsIsADryRun) {
  const std::string path = dir_ + "/one.txt";
  WriteBytes(path, "a\r\nb\r\n");
  EditorSession* s = NewTab();
  s->path = path;
  int turn = 0, step = 0;
  std::u16string summary;
  SetBatchConvertDialogProbe([&](int window) {
    if (window < 0) return;
    // A limit on turns: if a step never comes true, the window is closed and the checks after the
    // loop fail, instead of the test hanging.
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    switch (step) {
      case 0:
        // The window starts out filled from the session it was given: its file in the list and
        // that file's folder as the directory.
        EXPECT_EQ(Ui::CountGadgetItems(C().fileList), 1);
        EXPECT_EQ(Ui::GetGadgetText(C().directory), Utf8ToUtf16(dir_));
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().back));
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().start));
        Click(C().next);
        step = 1;
        break;
      case 1:
        // The page changes some time after the click, so wait for it before clicking again.
        if (Ui::GetGadgetState(C().panel) != 1) break;
        Click(C().next);
        step = 2;
        break;
      case 2:
        if (Ui::GetGadgetState(C().panel) != 2 || !Ui::IsGadgetEnabled(C().start)) break;
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().next));
        Click(C().start);
        step = 3;
        break;
      case 3:
        // Compares only the beginning of the text, because the time and the counts that follow
        // differ or are checked later.
        if (StatusText().rfind(u"Dry run completed in ", 0) != 0) break;
        summary = StatusText();
        Ui::SimulateCloseRequest(window);
        step = 4;
        break;
      default: break;
    }
  });
  ASSERT_EQ(ShowBatchConvertDialog(s), 1);
  // The file is already UTF-8 and the defaults ask for no other change, so it is scanned and
  // counted as unchanged.
  EXPECT_NE(summary.find(u"Scanned: 1, Would Convert: 0, Unchanged: 1"), std::u16string::npos)
      << Utf16ToUtf8(summary);
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
  EXPECT_TRUE(warnings_.empty());
}

// Goes straight to the last page by setting the gadgets' states. The warning must appear exactly
// once, and no run may be going when it does.
TEST_F(BatchConvertWindow, KeepUnchangedTwiceWarnsAndStartsNothing) {
  int turn = 0, step = 0;
  SetBatchConvertDialogProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    if (step == 0) {
      Ui::SetGadgetState(C().target, 0);
      Ui::SetGadgetState(C().lineEnding, 0);
      Ui::SetGadgetState(C().panel, 2);
      step = 1;
    } else if (step == 1 && Ui::IsGadgetEnabled(C().start)) {
      Click(C().start);
      step = 2;
    } else if (step == 2 && !warnings_.empty()) {
      EXPECT_EQ(BatchConvertDialogRunning(), 0);
      Click(C().close);
      step = 3;
    }
  });
  ASSERT_EQ(ShowBatchConvertDialog(nullptr), 1);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], u"Please select a Target Encoding or Target EOL (or both) to perform conversion.");
}

// Another long operation (here a Replace in Files, by its token) owns the program: Start says so
// in the window and leaves that operation current; once it ends, the same click runs.
TEST_F(BatchConvertWindow, StartWhileAnotherOperationRunsSaysWhyAndLeavesItRunning) {
  const std::string path = dir_ + "/one.txt";
  WriteBytes(path, "a\nb\n");
  EditorSession* s = NewTab();
  s->path = path;
  // The token stands for the other operation; no thread is working behind it, so the test decides
  // when it ends.
  const int64_t other = BeginBackgroundOp(kOpReplaceInFiles);
  int turn = 0, step = 0;
  std::u16string refused, summary;
  SetBatchConvertDialogProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    switch (step) {
      case 0:
        // Item 2 asks for CRLF, which turns "a\nb\n" into "a\r\nb\r\n"; with the dry-run box
        // cleared the file is really written.
        Ui::SetGadgetState(C().lineEnding, 2);
        Ui::SetGadgetState(C().dryRun, 0);
        Ui::SetGadgetState(C().panel, 2);
        step = 1;
        break;
      case 1:
        if (!Ui::IsGadgetEnabled(C().start)) break;
        Click(C().start);
        step = 2;
        break;
      case 2:
        if (StatusText().rfind(u"The conversion was not started", 0) != 0) break;
        refused = StatusText();
        // These checks come before EndBackgroundOp: the refusal must have started nothing, left
        // the other token current and kept Start usable for the second click.
        EXPECT_EQ(BatchConvertDialogRunning(), 0);
        EXPECT_EQ(IsBackgroundOpStillCurrent(kOpReplaceInFiles, other), 1);
        EXPECT_TRUE(Ui::IsGadgetEnabled(C().start));
        EndBackgroundOp(other);
        Click(C().start);
        step = 3;
        break;
      case 3:
        if (StatusText().rfind(u"Conversion finished in ", 0) != 0) break;
        summary = StatusText();
        Ui::SimulateCloseRequest(window);
        step = 4;
        break;
      default: break;
    }
  });
  ASSERT_EQ(ShowBatchConvertDialog(s), 1);
  EndBackgroundOp(other);  // when a step above failed
  EXPECT_EQ(refused,
            u"The conversion was not started: another operation is still running. Wait for it to finish, or cancel "
            u"it, and click again.");
  EXPECT_NE(summary.find(u"Converted: 1"), std::u16string::npos) << Utf16ToUtf8(summary);
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
  EXPECT_TRUE(warnings_.empty());
}

// Two close requests are needed: the first, made during the run, only cancels, and the second
// closes the window once the worker has ended.
TEST_F(BatchConvertWindow, ClosingDuringARunCancelsAndWaitsForTheEndEvent) {
  // Many small files, so that the run is still going when the close request arrives.
  for (int i = 0; i < 3000; ++i) WriteBytes(dir_ + "/f" + std::to_string(i) + ".txt", "x\ny\n");
  int turn = 0, step = 0;
  bool sawCancelText = false, stayedOpen = false;
  SetBatchConvertDialogProbe([&](int window) {
    if (window < 0) return;
    // The limit is far higher than in the other tests, because turns go on passing while the
    // worker converts files.
    if (++turn > 100000) return Ui::SimulateCloseRequest(window);
    switch (step) {
      case 0:
        // Both scope buttons are set, so that the choice is the folder alone.
        Ui::SetGadgetState(C().scopeFiles, 0);
        Ui::SetGadgetState(C().scopeFolder, 1);
        Ui::SetGadgetText(C().directory, Utf8ToUtf16(dir_));
        Ui::SetGadgetState(C().lineEnding, 2);
        Ui::SetGadgetState(C().dryRun, 0);
        Ui::SetGadgetState(C().panel, 2);
        step = 1;
        break;
      case 1:
        if (!Ui::IsGadgetEnabled(C().start)) break;
        Click(C().start);
        step = 2;
        break;
      case 2:
        if (!BatchConvertDialogRunning()) break;
        Ui::SimulateCloseRequest(window);
        step = 3;
        break;
      case 3:
        if (StatusText() != u"Canceling background conversion...") break;
        sawCancelText = true;
        // Read while the cancel is pending, to show that the close request did not take the window
        // away under the worker.
        stayedOpen = Ui::IsWindow(window);
        step = 4;
        break;
      case 4:
        // The running flag falls only when the run is over; until then the final status text is
        // not there to check.
        if (BatchConvertDialogRunning()) break;
        EXPECT_EQ(StatusText(), u"Batch conversion was canceled.");
        Ui::SimulateCloseRequest(window);
        step = 5;
        break;
      default: break;
    }
  });
  ASSERT_EQ(ShowBatchConvertDialog(nullptr), 1);
  // The turn limit can also close the window, so reaching step 5 is what proves that the whole
  // sequence took place.
  EXPECT_EQ(step, 5);
  EXPECT_TRUE(sawCancelText);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(HasTempFiles(dir_));
  int converted = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string now = ReadBytes(dir_ + "/f" + std::to_string(i) + ".txt");
    // A canceled run may leave some files converted and others not, but each must be wholly old or
    // wholly new, never cut short or mixed.
    ASSERT_TRUE(now == "x\ny\n" || now == "x\r\ny\r\n") << i;
    converted += now == "x\r\ny\r\n";
  }
  EXPECT_LT(converted, 3000) << "the run was canceled before its end";
}

}  // namespace
