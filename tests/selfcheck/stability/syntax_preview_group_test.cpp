// The highlighting and Markdown preview group on a fresh suite record, headless: every check
// holds, the two that need the preview view are skipped, and the group leaves the ".log" probe
// and wrap on. The grammars come from the current folder (none lie beside the test program);
// with neither place holding them the setup sentence names the path tried. A renderer that drops
// strikethrough is caught.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "selfcheck/stability/highlight/syntax_preview_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tests/selfcheck/stability/suite_group_fixture.h"
#include "view/highlight/grammar_files.h"
#include "view/preview/markdown_render.h"
#include "view/wiring/view_settings.h"

namespace {

class SyntaxPreviewGroup : public QuorvexTest::SuiteGroupTest {
 protected:
  void SetUp() override {
    SuiteGroupTest::SetUp();
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(QUORVEX_SOURCE_DIR);  // holds data/grammars
    ResetGrammarsForTests();
  }
  void TearDown() override {
    std::filesystem::current_path(savedFolder_);
    ResetGrammarsForTests();
    G_MarkdownPreviewWrap = 1;
    SuiteGroupTest::TearDown();
  }
  std::filesystem::path savedFolder_;
};

TEST_F(SyntaxPreviewGroup, PassesHeadlessFromTheCurrentFolderGrammars) {
  G_MarkdownPreviewWrap = 0;
  RunSyntaxPreviewChecks(run_);
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(run_.ok, 1);
  EXPECT_EQ(points_, std::vector<std::string>{"Point 15m: Syntax highlighting"});
  EXPECT_EQ(SessionManager::GetActiveSession(&tab_), run_.session);
  EXPECT_EQ(run_.session->path, run_.Path("log_style_case.log"));
  EXPECT_EQ(run_.session->language.CurrentHostGrammarID, 5);
  EXPECT_EQ(G_MarkdownPreviewWrap, 1);
  EXPECT_FALSE(std::filesystem::exists(run_.Path("syntax_case.py")));  // probes write nothing
}

TEST_F(SyntaxPreviewGroup, NamesTheGrammarPathItTriedWhenNoneIsFound) {
  std::filesystem::current_path(run_.scratchFolder);
  RunSyntaxPreviewChecks(run_);
  const std::string tried = std::filesystem::current_path().string() + "/data/grammars/python.json";
  EXPECT_EQ(run_.failureText.rfind("Syntax grammar fallback setup missing: " + tried + "\r\n", 0), 0u)
      << run_.failureText;
}

std::string WithoutStrikethrough(const char* source, int64_t length, std::string_view css) {
  std::string page = Preview_RenderHtml(source, length, css);
  for (size_t at; (at = page.find("<del>")) != std::string::npos;) page.replace(at, 5, "<s>");
  return page;
}

TEST_F(SyntaxPreviewGroup, ARendererWithoutStrikethroughIsCaught) {
  RunSyntaxPreviewChecksWith(run_, WithoutStrikethrough);
  EXPECT_EQ(run_.failureText, "cmark-gfm failed to render <del> for strikethrough syntax.\r\n");
}

}  // namespace
