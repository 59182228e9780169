// The highlighting and Markdown preview group; see syntax_preview_checks.h.
#include "selfcheck/stability/highlight/syntax_preview_checks.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/app_helpers.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tabular/tabular_slots.h"
#include "view/editing/caret_editing.h"
#include "view/highlight/highlight_state.h"
#include "view/preview/markdown_render.h"
#include "view/preview/preview_link.h"
#include "view/preview/preview_source.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_settings.h"
#include "view/preview/session_preview.h"

namespace {

// Runs small in-memory documents through language detection, line styling and the Markdown
// preview, and reports each mismatch to the suite run. Group carries the run, the renderer under
// test and the flag for the main window's preview view. Its Probe method replaces the test
// session's document, and the checks then read grammar ID, style runs and preview state from that
// same session. Each check therefore sees what the last Probe left, and the preview checks must
// run while the Markdown sample is still loaded.
constexpr int64_t kKeywordToken = 101;
constexpr int64_t kPreviewGadget = 19;
constexpr char kGrammarFile[] = "data/grammars/python.json";

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

bool Exists(const std::string& path) {
  // The error_code overload keeps a missing folder or denied access from throwing; such a path
  // counts as not existing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The first eight characters, lower-cased, are "file:///".
bool StartsWithFileUrl(const std::string& text) {
  if (text.size() < 8) return false;
  std::string head = text.substr(0, 8);
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return head == "file:///";
}

// The main window is up with its preview view.
bool PreviewViewPresent() {
  // Both hooks are function pointers that may be unset, as in a run without a window, so each is
  // tested before it is called.
  return G_HasMainEditorCanvasSlot && G_HasMainEditorCanvasSlot() && G_SessionHooks.previewGadgetNumber &&
         G_SessionHooks.previewGadgetNumber() == kPreviewGadget;
}

// Built as an aggregate from run and render; ui is then worked out once, so a main window that
// appears later in the group is not noticed.
struct Group {
  StabilitySuiteRun& run;
  PreviewRenderer render;
  bool ui = PreviewViewPresent();

  EditorSession* Active() const { return SessionManager::GetActiveSession(run.tab); }
  EditorSession* S() const { return run.session; }
  void Expect(bool ok, const std::string& text) {
    if (!ok) run.Fail(text);
  }
  // Resets through Active() but writes through S(), so the two must be the same session. The path
  // goes in after the reset and before the redetection, because the language comes from its
  // extension; the text must be there as well, since a "#!" first line can count. The name only
  // builds a path, and no such file is created.
  void Probe(const std::string& name, const std::u16string& text) {
    ResetSessionToNewDocument(Active());
    S()->path = run.Path(name);
    Document_Core::InsertText(S()->text, 0, text);
    OnSessionTextChanged(0, Active());
    Document_Core::RedetectSessionLanguage(S(), 1);
  }
  // Empties the vector first, so a caller never sees runs of an earlier line. The checks treat a
  // result of zero or less as "no styling".
  int64_t Runs(int64_t line, std::vector<StyleRun>& runs) const {
    runs.clear();
    return GetLineStyleRuns(S(), line, 0, 256, runs);
  }
  int64_t RunCount(int64_t line) const {
    std::vector<StyleRun> runs;
    return Runs(line, runs);
  }
};

void GrammarFallback(Group& g) {
  const std::string beside = Platform_Folders::ExecutableDir() + "/" + kGrammarFile;
  // With the grammar beside the program the fallback would not be used, so there is nothing to
  // check and the group moves on without a failure.
  if (Exists(beside)) return;
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // Adds the separator only where it is lacking: "/work" gives "/work/data/grammars/python.json",
  // while "/" does not become "//".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string inCurrent = folder + kGrammarFile;
  // A grammar missing from both places is a failure and not a skip, because no style runs could be
  // expected from the sample below.
  if (!Exists(inCurrent)) return g.run.Fail("Syntax grammar fallback setup missing: " + inCurrent);
  g.Probe("syntax_fallback_case.py", u"def fallback_probe():\n    return 1");
  g.Expect(g.S()->language.CurrentHostGrammarID == 1, "Syntax fallback detect mismatch for Python extension.");
  g.Expect(g.RunCount(0) > 0, "Syntax grammar fallback failed: no style-runs for Python sample.");
}

void KeywordTokens(Group& g) {
  const struct {
    const char* file;
    const char16_t* text;
    // Length of the keyword that opens the sample: 3 for "def", 9 for "Procedure". The token must
    // start at column 0 and cover at least that much.
    int64_t minLength;
    const char* language;
  } probes[] = {
      {"syntax_keyword_token.py", u"def keyword_probe():\n    pass", 3, "Python"},
      {"syntax_keyword_token.pbi", u"Procedure KeywordProbe()\nEndProcedure", 9, "PureBasic"},
  };
  for (const auto& p : probes) {
    g.Probe(p.file, p.text);
    std::vector<StyleRun> runs;
    // Without runs the token test would fail as well, so the loop goes on to the next language
    // after one message.
    if (g.Runs(0, runs) <= 0) {
      g.run.Fail(std::string("Syntax keyword token test failed for ") + p.language + " sample: no style-runs.");
      continue;
    }
    g.Expect(StyleRunsHaveToken(runs, kKeywordToken, 0, p.minLength),
             std::string("Syntax keyword token mismatch for ") + p.language + " sample (expected token 101 at start).");
  }
}

// The GFM page: a table with aligned columns, strong and code in its cells, strikethrough, a
// task list and a bare URL (a reserved documentation host).
constexpr char kGfmFixture[] =
    "# GFM Order Report\n\n| order_id | status | total |\n| :--- | :-: | ---: |\n"
    "| **#1001** | `COMPLETED` | $49.99 |\n| ~~#1002~~ | :warning: CANCELLED | $0.00 |\n\n"
    "- [x] Done with order check\n- [ ] Check pending refund https://docs.example.com/refunds\n";
// The whole opening tag is compared, so the bare URL must become a link with exactly this href and
// no further attributes.
constexpr char kRefundAnchor[] = "<a href=\"https://docs.example.com/refunds\">";

void GfmPage(Group& g, const std::string& css) {
  // The fixture array ends in a NUL that is not part of the Markdown, hence the size less one.
  const std::string page = g.render(kGfmFixture, int64_t(sizeof kGfmFixture - 1), css);
  // The conditions are all evaluated while the table is built and then reported one by one, so a
  // single run lists every missing element. Alignment is accepted as an align attribute or as a
  // text-align style.
  const struct {
    bool ok;
    const char* text;
  } tests[] = {
      {Has(page, "<table") && Has(page, "</table>"), "cmark-gfm failed to render <table> element."},
      {Has(page, "<thead>") && Has(page, "<tbody>"), "cmark-gfm failed to render <thead> / <tbody> structure."},
      {Has(page, "<th") && Has(page, "<td"), "cmark-gfm failed to render <th> / <td> cells."},
      {Has(page, "<strong>#1001</strong>"), "cmark-gfm failed to render strong tag inside table cell."},
      {Has(page, "<code>COMPLETED</code>"), "cmark-gfm failed to render code tag inside table cell."},
      {Has(page, "align=") || Has(page, "text-align"), "cmark-gfm failed to emit alignment attributes for table columns."},
      {Has(page, "<del>#1002</del>"), "cmark-gfm failed to render <del> for strikethrough syntax."},
      {Has(page, kRefundAnchor), "cmark-gfm failed to render autolink anchor."},
      {Has(page, "type=\"checkbox\""), "cmark-gfm failed to render tasklist checkbox input."},
  };
  for (const auto& t : tests) g.Expect(t.ok, t.text);
}

// Needs the Markdown sample in the session. The wrap setting is a global that must be set before
// the source is resolved, since the style sheet differs between the two modes; it is left on at
// the end.
void PreviewStyles(Group& g) {
  G_MarkdownPreviewWrap = 1;
  std::string source, css;
  if (!ResolvePreviewSource(g.S(), &source, &css)) {
    g.run.Fail("Markdown preview source resolver failed for Markdown sample.");
  } else {
    g.Expect(Has(css, "overflow-x:hidden"), "Markdown preview theme CSS missing overflow-x guard.");
    g.Expect(Has(css, "overflow-x:hidden;overflow-y:auto;white-space:pre-wrap;"),
             "Markdown preview wrap CSS missing pre-wrap overflow guard.");
    // Renders the session's own text first, to tell a renderer that answers with its "unavailable"
    // page from one that merely lacks a GFM extension.
    const std::string page = g.render(source.data(), int64_t(source.size()), css);
    g.Expect(!page.empty() && !Has(page, "Preview component unavailable."),
             "Markdown preview renderer fell back to unavailable component.");
    GfmPage(g, css);
  }
  G_MarkdownPreviewWrap = 0;
  // Emptied so that rules from the wrap pass cannot satisfy the no-wrap tests.
  css.clear();
  if (!ResolvePreviewSource(g.S(), &source, &css)) {
    g.run.Fail("Markdown preview source resolver failed with wrap disabled.");
  } else {
    g.Expect(Has(css, "width:max-content"), "Markdown preview no-wrap CSS missing max-content width for pre blocks.");
    g.Expect(Has(css, "white-space:pre;"), "Markdown preview no-wrap CSS missing pre whitespace mode.");
  }
  G_MarkdownPreviewWrap = 1;
}

void PreviewNavigation(Group& g) {
  const std::string p = g.run.Path("preview uri with space.html");
  // The expected URL is made with the conversion function itself, so its scheme and its escaped
  // spaces are tested first, before it serves as the yardstick for the navigation target.
  const std::string u = Utf16ToUtf8(PathToFileUrl(Utf8ToUtf16(p)));
  if (u.empty() || !StartsWithFileUrl(u)) g.run.Fail("Markdown preview URI conversion failed for Windows local path.");
  else g.Expect(Has(u, "%20"), "Markdown preview URI conversion did not percent-encode spaces.");
  // Hands over a raw path with a fragment, not a URL, so the handler has to do the conversion.
  OnPreviewLinkNavigate(g.S(), Utf8ToUtf16(p + "#line-3"));
  // After the navigation, entry 0 is read as the base and entry 1 as the target; both are expected
  // in URL form.
  const std::string& base = PreviewOf(g.S()).previewPaths[0];
  const std::string& target = PreviewOf(g.S()).previewPaths[1];
  g.Expect(StartsWithFileUrl(base), "Markdown preview navigate stored non-URI base path on Windows.");
  // A raw local path begins with "/" here, as a drive path has ":\" at its second character.
  g.Expect(target.empty() || target[0] != '/', "Markdown preview navigate kept raw local path in target URI state.");
  // Compared only if the conversion gave something. The expected target ends in
  // "preview%20uri%20with%20space.html#line-3": the spaces are escaped, while the "#" stays a
  // fragment mark.
  if (!u.empty())
    g.Expect(target == u + "#line-3", "Markdown preview navigate target URI mismatch after local path normalization.");
}

void Languages(Group& g) {
  const struct {
    const char* file;
    const char16_t* text;
    // The line is counted from zero and names the one whose runs are counted: for Shell it is 1,
    // the "echo $HOME" line below the "#!" line, and for CSV the first data row.
    int64_t id, line;
    const char* name;
  } rows[] = {
      {"syntax_case.py", u"def run(x):\n    return x + 1 # comment", 1, 0, "Python"},
      {"syntax_case.js", u"const n = 42; // js", 2, 0, "JavaScript"},
      {"syntax_case.md", u"# Title\nText with **bold** and `code`.", 6, 0, "Markdown"},
      {"syntax_case.sh", u"#!/usr/bin/env bash\necho $HOME", 7, 1, "Shell"},
      {"syntax_case.pbi", u"Procedure.i Add(a.i, b.i)\n  ProcedureReturn a + b", 8, 0, "PureBasic"},
      {"syntax_case.json", u"{\"enabled\": true, \"n\": 42}", 3, 0, "JSON"},
      {"syntax_case.csv", u"name,age,active\nalice,31,TRUE", 4, 1, "CSV"},
      {"syntax_case.log", u"2026-01-01T00:00:00Z ERROR pid=42 ip=127.0.0.1 payload={x:1}", 5, 0, "LOG"},
  };
  for (const auto& r : rows) {
    g.Probe(r.file, r.text);
    g.Expect(g.S()->language.CurrentHostGrammarID == r.id,
             std::string("Syntax detect mismatch for ") + r.name + " extension.");
    g.Expect(g.RunCount(r.line) > 0, std::string("Syntax style-runs missing for ") + r.name + " sample.");
    // Only the Markdown row (6) goes on to the preview checks. They use the document just probed,
    // so they have to run before the next row replaces it.
    if (r.id != 6) continue;
    if (g.ui)
      g.Expect(PreviewOf(g.S()).previewEnabled != 0, "Markdown preview contract mismatch: expected enabled for .md.");
    PreviewStyles(g);
    PreviewNavigation(g);
  }
  // Comes after the Markdown row in the same session, so a preview switched on there must be off
  // by now.
  g.Probe("syntax_case.txt", u"plain text");
  if (g.ui)
    g.Expect(PreviewOf(g.S()).previewEnabled == 0, "Markdown preview contract mismatch: expected disabled for non-md.");
}

void LogStyling(Group& g) {
  g.Probe("log_style_case.md", u"* **XSS:** <img src=\"x\" onerror=\"alert('x')\">");
  g.Expect(!IsLogDocument(g.S()), "Log row styling unexpectedly enabled for Markdown file.");
  g.Probe("log_style_case.log", u"2026-01-01 ERROR sample");
  g.Expect(IsLogDocument(g.S()) != 0, "Log row styling unexpectedly disabled for .log file.");
}

}  // namespace

void RunSyntaxPreviewChecksWith(StabilitySuiteRun& run, PreviewRenderer render) {
  run.Log("Point 15m: Syntax highlighting");
  // Must come before the first Probe, which resets whatever session is active in the tab.
  SessionManager::ActivateSession(run.tab, run.session);
  Group g{run, render};
  GrammarFallback(g);
  KeywordTokens(g);
  Languages(g);
  LogStyling(g);
}

void RunSyntaxPreviewChecks(StabilitySuiteRun& run) { RunSyntaxPreviewChecksWith(run, Preview_RenderHtml); }
