// The Recipes Manager driven through its gadgets (offscreen): the empty list, details, the CLI
// command, deletions (bundled refused, failures kept), New Recipe... refilling the list and Run
// Recipe running after the window closed.
#include "scripting/ui/recipes/recipes_manager_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/callback_table.h"
#include "scripting/recipes/recipe_folders.h"
#include "scripting/runs/script_runs.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace DialogTest;

// Opens the real Recipes Manager window and works it from scripted steps while its call is still
// running. Recipes come from three places the fixture redirects into the test's folder: recipes
// below the working directory, quorvex/recipes below XDG_DATA_HOME, and the bundled folder. Run
// starts a DialogScript before the window, whose steps press gadgets and then look at the list,
// the texts, the clipboard and the files. A press is checked in a later step than the one that
// made it, after the window has had its turn. Requesters are answered by a hook that records them
// in asked.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

class RecipesManager : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    savedCwd_ = buf;
    // getenv's pointer may no longer hold once setenv changes the variable, so the value is copied
    // into a string.
    savedData_ = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    // The space in the name is deliberate: it gives the command-line text a path that needs its
    // quotes.
    work_ = dir_ + "/my work";
    mkdir(work_.c_str(), 0755);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // The project's recipes are looked for below the current directory, so the process itself
    // moves there. That is why the old directory was saved first.
    ASSERT_EQ(chdir(work_.c_str()), 0);
    SetBundledRecipesFolder(dir_ + "/bundled");
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      asked.push_back(call.title + u"|" + call.text);
      Ui::RequesterAnswer a;
      // Message boxes are agreed to, so confirmations go through; any other request gets the
      // untouched default answer, which counts as cancelled.
      if (call.kind == Ui::Request_Message) a.answer = Ui::Answer_Yes;
      return a;  // inputs are cancelled
    });
    // A known text, so that a copy that must not happen can be told from one that did.
    Ui::SetClipboardText(u"before");
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    (void)chdir(savedCwd_.c_str());
    // The environment belongs to the process and would carry over into later tests.
    if (savedData_.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
    SetBundledRecipesFolder("");
    UiTest::TearDown();
  }
  static void Write(const std::string& folder, const std::string& name, const std::string& text) {
    std::string made;
    // Creates each parent in turn, as mkdir makes one level at a time: for "/a/b" the calls are
    // "/", "/a/" and, after the loop, "/a/b". Failures are ignored because most levels are there
    // already.
    for (size_t i = 0; i < folder.size(); ++i) {
      made += folder[i];
      if (folder[i] == '/') mkdir(made.c_str(), 0755);
    }
    mkdir(folder.c_str(), 0755);
    QuorvexTest::WriteBytes(folder + "/" + name, text);
  }
  static const RecipesManagerControls& C() { return RecipesManagerGadgets(); }
  static std::u16string Text(int gadget) { return Ui::GetGadgetText(gadget); }
  static void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  // RecipesManagerWindow returns only once the window is closed, so the steps have to be in place
  // before the call and one of them must close it. AllRun reports steps that were never reached,
  // Overrun a window that outlived them.
  static void Run(std::vector<Step> steps, EditorSession* session = nullptr) {
    DialogScript script(std::move(steps));
    RecipesManagerWindow(session);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0) << "the window was still open";
  }
  std::string dir_, work_, savedCwd_, savedData_;
  std::vector<std::u16string> asked;
};

TEST_F(RecipesManager, WithoutRecipesOnlyNewOpenFolderAndCloseAct) {
  Run({Do([](int w) {
         EXPECT_EQ(w, kRecipesManagerWindow);
         EXPECT_EQ(Ui::GetWindowTitle(w), u"Recipes Manager (Pipelines)");
         EXPECT_EQ(Ui::WindowWidth(w), 720);
         EXPECT_EQ(Ui::WindowHeight(w), 480);
         EXPECT_EQ(Ui::VirtualListRowCount(C().list), 0);
         EXPECT_EQ(Text(C().heading), u"Select a recipe to view details.");
         // With no row selected these four have nothing to act on. The next step shows it: the
         // window is still open, no requester came up and the clipboard is unchanged.
         Press(C().run);
         Press(C().edit);
         Press(C().copyCli);
         Press(C().remove);
       }),
       Do([this](int w) {
         EXPECT_TRUE(Ui::IsWindow(w));
         EXPECT_TRUE(asked.empty());
         EXPECT_EQ(Ui::GetClipboardText(), u"before");
         Press(C().close);
       })});
  EXPECT_FALSE(Ui::IsWindow(kRecipesManagerWindow));
}

TEST_F(RecipesManager, DetailsCliCommandAndDeletions) {
  // The three recipes lie in three different places, and the rows come in that order: project at
  // 0, global at 1, bundled at 2. The later selections rely on it.
  Write(work_ + "/recipes", "daily.recipe.js",
        "/**\n * @recipe Title\n * @author Author\n * @version 2.1.0\n * @description Does it.\n */\n");
  Write(dir_ + "/data/quorvex/recipes", "g.js", "// @name Global One\n// @version 3\n");
  Write(dir_ + "/bundled", "b.js", "// @name Shipped\n");
  const std::string project = work_ + "/recipes/daily.recipe.js";
  Run({Do([&](int) {
         ASSERT_EQ(Ui::VirtualListRowCount(C().list), 3);
         const std::u16string row0[] = {u"Title", u"Project", u"daily.recipe.js", u"2.1.0", u"Author"};
         for (int col = 0; col < 5; ++col) EXPECT_EQ(Ui::VirtualListCellText(C().list, 0, col), row0[col]);
         // The first row is selected as soon as the window opens, so its details are already
         // filled in.
         EXPECT_EQ(Ui::GetGadgetState(C().list), 0);
         EXPECT_EQ(Text(C().heading), u"Title (v2.1.0) by Author");
         EXPECT_EQ(Text(C().path), Utf8ToUtf16(project));
         EXPECT_EQ(Text(C().description), u"Does it.");
         Press(C().copyCli);
       }),
       Do([&](int) {
         EXPECT_EQ(Ui::GetClipboardText(), u"quorvex --recipe '" + Utf8ToUtf16(project) + u"'");
         Ui::SetGadgetState(C().list, 2);
         Press(C().remove);
       }),
       Do([&](int) {
         // One request in total: the refusal comes instead of a confirmation, not after it.
         ASSERT_EQ(asked.size(), 1u);
         EXPECT_EQ(asked[0], u"Cannot Delete|Bundled system recipes cannot be deleted.");
         EXPECT_TRUE(Exists(dir_ + "/bundled/b.js"));
         EXPECT_EQ(Ui::VirtualListRowCount(C().list), 3);
         Ui::SetGadgetState(C().list, 1);
         Press(C().remove);
       }),
       Do([&](int) {
         ASSERT_EQ(asked.size(), 2u);
         EXPECT_EQ(asked[1], u"Confirm Delete|Delete recipe 'Global One'?\r\n" +
                                 Utf8ToUtf16(dir_ + "/data/quorvex/recipes/g.js"));
         EXPECT_FALSE(Exists(dir_ + "/data/quorvex/recipes/g.js"));
         ASSERT_EQ(Ui::VirtualListRowCount(C().list), 2);
         // After a deletion the selection goes to the first row, though the deleted one was at 1.
         EXPECT_EQ(Ui::GetGadgetState(C().list), 0);
         EXPECT_EQ(Text(C().heading), u"Title");  // the title alone after a deletion
         // A file gone behind the window's back: the deletion fails and the row stays.
         unlink(project.c_str());
         Press(C().remove);
       }),
       Do([&](int) {
         // Two more requests than before: the confirmation, answered yes, and then the error with
         // the system's reason.
         ASSERT_EQ(asked.size(), 4u);
         EXPECT_EQ(asked[3], u"Recipes Manager|Could not delete " + Utf8ToUtf16(project) +
                                 u": No such file or directory.");
         EXPECT_EQ(Ui::VirtualListRowCount(C().list), 2);
         Ui::SetGadgetState(C().list, 1);
         Press(C().remove);  // the bundled one
         Ui::SetGadgetState(C().list, 0);
       }),
       Do([&](int) {
         // The file is put back so that the same row can now be deleted; its text does not matter,
         // since the list has not been read again.
         QuorvexTest::WriteBytes(project, "// back\n");
         Press(C().remove);
       }),
       Do([&](int) {
         ASSERT_EQ(Ui::VirtualListRowCount(C().list), 1);
         EXPECT_EQ(Text(C().heading), u"Shipped");
         // Pointing the bundled folder at a path that does not exist makes a fresh read visible:
         // the remaining row can vanish only if the list is rebuilt.
         SetBundledRecipesFolder(dir_ + "/none");
         Press(C().newRecipe);  // the prompt is cancelled: the list is read again all the same
       }),
       Do([&](int) {
         EXPECT_EQ(Ui::VirtualListRowCount(C().list), 0);
         EXPECT_EQ(Text(C().heading), u"Select a recipe to view details.");
         Press(C().close);
       })});
}

TEST_F(RecipesManager, ACancelledNewRecipeRefillsAndSelectsTheLastRow) {
  Write(work_ + "/recipes", "a.js", "// @name A\n");
  Write(work_ + "/recipes", "b.js", "// @name B\n");
  Run({Do([](int) {
         EXPECT_EQ(Ui::GetGadgetState(C().list), 0);
         Press(C().newRecipe);
       }),
       Do([this](int) {
         ASSERT_EQ(asked.size(), 1u);
         EXPECT_EQ(asked[0], u"New Recipe|Enter a title for the new recipe:");
         EXPECT_EQ(Ui::VirtualListRowCount(C().list), 2);
         // The selection moved from row 0 to 1, the last of two, although nothing was created.
         EXPECT_EQ(Ui::GetGadgetState(C().list), 1);
         // The title is taken from the list itself, so the check does not depend on how the two
         // are ordered. A recipe without version or author tags is shown as 1.0.0 by Unknown.
         EXPECT_EQ(Text(C().heading), RecipesManagerList()[1].title + u" (v1.0.0) by Unknown");
         Press(C().close);
       })});
}

TEST_F(RecipesManager, RunRecipeClosesTheWindowThenRunsOnTheSession) {
  // The recipe calls document.insert, which needs the host callbacks; this fixture does not
  // register them for the other tests.
  RegisterJsHostCallbacks();
  EditorSession* session = new EditorSession;
  ResetEditorSession(session);
  TabContext tab;
  tab.activeSession = session;
  G_ActiveTab = &tab;
  Write(work_ + "/recipes", "r.js", "document.insert(0, 0, 'ran');\n");
  // Stays -1 if no output is ever shown, so the check for 0 proves both that the script ran and
  // that the window was gone by then.
  int windowOpenDuringRun = -1;
  G_ScriptOutputSlots.showResults = [&](const ScriptOutput&) {
    windowOpenDuringRun = Ui::IsWindow(kRecipesManagerWindow) ? 1 : 0;
  };
  testing::internal::CaptureStdout();
  // No step presses Close: Run Recipe has to end the window itself, or the overrun check in Run
  // fails.
  Run({Do([](int) { Press(C().run); })}, session);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(windowOpenDuringRun, 0);
  EXPECT_EQ(Utf16ToUtf8(Document_Core::GetText(session->text, 0, Document_Core::GetLength(session->text))), "ran");
  // The slot refers to a local variable and G_ActiveTab to a local tab, so both are reset before
  // the test returns, and the session is freed once nothing points to it.
  G_ScriptOutputSlots = {};
  G_ActiveTab = nullptr;
  FreeEditorSession(session);
}

}  // namespace
