// Recipes: headers, folder listings and scopes, the new-recipe template (its name, its 30 lines,
// never over an existing file) and running a recipe made from it.
#include "scripting/recipes/recipe_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "scripting/callback_table.h"
#include "scripting/recipes/recipe_folders.h"
#include "scripting/recipes/recipe_run.h"
#include "scripting/recipes/recipe_template.h"
#include "scripting/runs/script_runs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Runs the recipe code against a folder tree of its own for each test. The fixture makes the test
// folder's work subfolder the current directory, points XDG_DATA_HOME at data and names bundled as
// the bundled folder, so the project, global and bundled scopes all fall inside it. Tests write
// recipe files there, then check the header parser, the listing, the template writer and a run.
// Current directory, environment and bundled folder belong to the whole process, so TearDown puts
// back the first two and empties the third.
class Recipes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    savedCwd_ = buf;
    // Copied into a string before setenv changes the variable. Unset and empty are both saved as
    // empty, and TearDown unsets the variable for both.
    savedData_ = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    mkdir((dir_ + "/work").c_str(), 0755);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    ASSERT_EQ(chdir((dir_ + "/work").c_str()), 0);
    SetBundledRecipesFolder(dir_ + "/bundled");
    // Neither recipes folder is created here: the template test depends on the project one being
    // absent at first. The closing slash lets tests append bare file names.
    project_ = dir_ + "/work/recipes/";
    user_ = dir_ + "/data/quorvex/recipes/";
  }
  void TearDown() override {
    (void)chdir(savedCwd_.c_str());
    if (savedData_.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
    SetBundledRecipesFolder("");
  }
  // Makes each parent folder on the way: for /a/b/f.js the loop calls mkdir on /, /a/ and /a/b/,
  // and ignores the failure for those that exist. The path must contain a slash.
  static void Write(const std::string& path, const std::string& text) {
    const size_t slash = path.rfind('/');
    std::string folder;
    for (size_t i = 0; i <= slash; ++i) {
      folder += path[i];
      if (path[i] == '/') mkdir(folder.c_str(), 0755);
    }
    QuorvexTest::WriteBytes(path, text);
  }
  RecipeInfo Parsed(const std::string& text) {
    Write(dir_ + "/h/r.recipe.js", text);
    RecipeInfo info;
    EXPECT_EQ(ParseRecipeHeader(dir_ + "/h/r.recipe.js", &info), 1);
    return info;
  }
  std::string dir_, savedCwd_, savedData_, project_, user_;
};

TEST_F(Recipes, HeaderTagsFillTheFieldsAndDefaultsStandElsewhere) {
  RecipeInfo plain = Parsed("print(1);\n");
  EXPECT_EQ(plain.title, u"r.recipe");  // the name without its last extension
  EXPECT_EQ(plain.fileName, u"r.recipe.js");
  EXPECT_EQ(plain.path, Utf8ToUtf16(dir_ + "/h/r.recipe.js"));
  EXPECT_EQ(plain.description, u"No description provided.");
  EXPECT_EQ(plain.author, u"Unknown");
  EXPECT_EQ(plain.version, u"1.0.0");

  RecipeInfo tagged = Parsed(
      "/**\r\n * @recipe  Daily  \r\n * @description Sums things.\r\n\t* @author Ann\r\n * @version 2.1.0\r\n "
      "*/\r\n// @author Later\r\n");
  EXPECT_EQ(tagged.title, u"Daily");
  EXPECT_EQ(tagged.description, u"Sums things.");
  EXPECT_EQ(tagged.author, u"Ann");  // tags after "*/" are not read
  EXPECT_EQ(tagged.version, u"2.1.0");

  EXPECT_EQ(Parsed("// @name Nightly\n").title, u"Nightly");
  EXPECT_EQ(Parsed("// @recipe First\n// @name Second\n").title, u"Second");  // the later line wins
  // A tag in mid-sentence is not read, and a tag without a value leaves the default title
  // standing.
  EXPECT_EQ(Parsed("// a comment about @name\n// @name\n").title, u"r.recipe");
  EXPECT_EQ(Parsed("//@Author Case\n").author, u"Unknown");  // tags are case-sensitive

  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "//\n";
  EXPECT_EQ(Parsed(sixty + "// @author Late\n").author, u"Unknown");  // line 61
  EXPECT_EQ(Parsed(sixty.substr(3) + "// @author OnTime\n").author, u"OnTime");  // line 60

  RecipeInfo out;
  Write(dir_ + "/h/empty.js", "");
  EXPECT_EQ(ParseRecipeHeader(dir_ + "/h/empty.js", &out), 0);
  EXPECT_EQ(ParseRecipeHeader(dir_ + "/h/missing.js", &out), 0);
  EXPECT_EQ(ParseRecipeHeader(dir_ + "/h/r.recipe.js", nullptr), 0);
}

TEST_F(Recipes, RecipeFileNamesAreJsQvrecipeOrContainDotRecipeDotJs) {
  // c.recipe.js.bak passes only through the .recipe.js inside it. js fails for want of a dot, and
  // e.jsx because the ending must be .js in full.
  const struct {
    const char* name;
    int recipe;
  } cases[] = {{"a.js", 1},         {"A.JS", 1},          {"b.qvrecipe", 1}, {"c.recipe.js.bak", 1},
               {"d.txt", 0},        {"js", 0},            {"e.jsx", 0},      {"f.Recipe.Js", 1}};
  for (const auto& c : cases) EXPECT_EQ(IsRecipeFileName(c.name), c.recipe) << c.name;
}

TEST_F(Recipes, ListingTakesProjectThenGlobalThenBundledAndSkipsEmptyFiles) {
  Write(project_ + "p.js", "// @name P\n");
  Write(project_ + "empty.js", "");
  Write(project_ + "notes.txt", "x");
  mkdir((project_ + "sub.js").c_str(), 0755);  // a folder is never a recipe
  Write(user_ + "g.recipe.js", "// @name G\n");
  Write(dir_ + "/bundled/b.qvrecipe", "// @name B\n");
  // Starts with three blank entries to show that a listing replaces what the vector held.
  std::vector<RecipeInfo> list(3);
  ASSERT_EQ(ListRecipes(&list), 3);
  EXPECT_EQ(list[0].title, u"P");
  EXPECT_EQ(list[0].scope, u"Project");
  EXPECT_EQ(list[1].title, u"G");
  EXPECT_EQ(list[1].scope, u"Global");
  EXPECT_EQ(list[2].title, u"B");
  EXPECT_EQ(list[2].scope, u"Bundled");
  EXPECT_EQ(ScanRecipeFolder(dir_ + "/nowhere/", u"Project", &list), 0);
}

TEST_F(Recipes, AFolderThatIsBothProjectAndGlobalListsOnceAsProject) {
  // The data folder's recipes folder is the current folder's, spelled another way.
  mkdir((dir_ + "/data").c_str(), 0755);
  mkdir((dir_ + "/data/quorvex").c_str(), 0755);
  // From here the current folder's recipes and the data folder's recipes are one directory, and
  // the bundled folder set below is a third spelling of it. The first scope in order, Project,
  // keeps it.
  ASSERT_EQ(chdir((dir_ + "/data/quorvex").c_str()), 0);
  Write(user_ + "one.js", "// @name One\n");
  SetBundledRecipesFolder(dir_ + "/data/quorvex/./recipes");
  std::vector<RecipeInfo> list;
  ASSERT_EQ(ListRecipes(&list), 1);
  EXPECT_EQ(list[0].scope, u"Project");
  // data/x was never made, yet x/.. cancels out, so the parts need not exist. The result gets a
  // closing slash.
  EXPECT_EQ(NormalizedFolder(dir_ + "/data/x/../quorvex/recipes"), user_);
  EXPECT_EQ(NormalizedFolder(dir_ + "/missing/./a/../b"), dir_ + "/missing/b/");
}

TEST_F(Recipes, TemplateNamesKeepJsEndingsAndStripSpacesAndSlashes) {
  const struct {
    const char16_t* title;
    const char16_t* name;
  } cases[] = {{u"Daily Report / EU", u"DailyReportEU.recipe.js"},
               {u"clean.js", u"clean.js"},
               {u"Clean.Recipe.JS", u"Clean.Recipe.JS"},
               {u"a\\b", u"ab.recipe.js"},
               {u"Plan.JSON", u"Plan.JSON.recipe.js"}};
  // Plan.JSON contains .JS but does not end in it, so it still gets .recipe.js; Clean.Recipe.JS
  // ends in it and keeps its capitals.
  for (const auto& c : cases) EXPECT_EQ(RecipeFileNameForTitle(c.title), c.name) << Utf16ToUtf8(c.title);
}

TEST_F(Recipes, TheTemplateIsThirtyCrLfLinesAndNeverReplacesARecipe) {
  const std::string path = CreateRecipeTemplate(u"Daily Report / EU", "");
  ASSERT_EQ(path, user_ + "DailyReportEU.recipe.js");  // no project folder: the user's
  const std::string text = QuorvexTest::ReadBytes(path);
  EXPECT_EQ(text, RecipeTemplateText(u"Daily Report / EU"));
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 30u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(text.rfind("/**\r\n * @recipe Daily Report / EU\r\n * @description", 0), 0u);
  EXPECT_NE(text.find("\r\n  const inPath = 'input.csv';\r\n  const outPath = 'output.jsonl';\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  const doc = app.getActiveTab();\r\n"), std::string::npos);
  EXPECT_NE(text.find("'C:\\\\Users\\\\name\\\\...'"), std::string::npos);
  EXPECT_NE(text.find("app.setStatus(`Executing recipe: Daily Report / EU...`);"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "})();\r\n");

  // Other content in place of the template shows whether a second call with the same title touches
  // the file; the call answers with an empty path instead.
  QuorvexTest::WriteBytes(path, "// mine\n");
  EXPECT_EQ(CreateRecipeTemplate(u"Daily Report / EU", ""), "");
  EXPECT_EQ(QuorvexTest::ReadBytes(path), "// mine\n");

  mkdir(project_.c_str(), 0755);  // with a project folder the template goes there
  EXPECT_EQ(CreateRecipeTemplate(u"clean.js", ""), project_ + "clean.js");
  EXPECT_EQ(CreateRecipeTemplate(u"x", dir_ + "/made/here"), dir_ + "/made/here/x.recipe.js");
  Write(dir_ + "/file", "x");
  EXPECT_EQ(CreateRecipeTemplate(u"x", dir_ + "/file/below"), "");  // the folder cannot be made
}

TEST_F(Recipes, ARecipeMadeFromTheTemplateRunsWithoutAnError) {
  RegisterJsHostCallbacks();
  EditorSession* session = new EditorSession;
  ResetEditorSession(session);
  TabContext tab;
  tab.activeSession = session;
  // The template's script calls app.getActiveTab(), so the run is given a tab that has a session.
  G_ActiveTab = &tab;
  const std::string path = CreateRecipeTemplate(u"Smoke", "");
  ASSERT_FALSE(path.empty());
  // Both runs are captured and checked only afterwards: a failure message printed during the
  // capture would be swallowed with the recipe's output.
  testing::internal::CaptureStdout();
  const int ran = RunRecipeFile(session, path);
  const int missing = RunRecipeFile(session, dir_ + "/none.recipe.js");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ran, 1) << printed;
  EXPECT_EQ(missing, 0);
  EXPECT_NE(printed.find("Recipe completed successfully."), std::string::npos) << printed;
  // The tab is a local, so the global pointer to it is cleared before it goes out of scope.
  G_ActiveTab = nullptr;
  FreeEditorSession(session);
}

}  // namespace
