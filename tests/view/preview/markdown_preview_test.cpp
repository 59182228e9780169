// The Markdown preview: its debounced write cycle on an injected clock, the rename fallback, the
// page it writes, the source it takes from a session, link navigation and the trace file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/session_preview_slots.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/files/file_calls.h"
#include "view/preview/markdown_preview.h"
#include "view/preview/markdown_render.h"
#include "view/preview/preview_link.h"
#include "view/preview/preview_source.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"
#include "view/preview/session_preview.h"

namespace {

// Milliseconds shown to the preview through FakeClock. Time moves only when a test changes this
// value, so a deadline can be checked to the millisecond without waiting.
int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

using QuorvexTest::ReadBytes;

// Any failure of stat counts as absent, not only a missing file.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Counts matches that do not overlap, since each search resumes past the whole previous match. The
// piece must not be empty: the search would then find the same place again and never end.
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// Runs the preview module with a resolver and callbacks that only count and record. Those lambdas
// hold the fixture's address, so none of them may be called once the fixture is gone.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preview_ResetModule();
    g_now = 100000;
    G_ElapsedMsClock = FakeClock;
    // Stands in for the session's own source lookup. The count shows how many cycles rendered a
    // page, and either output may be null. Returning 1 tells the module that there is a source.
    Preview_SetResolver([this](EditorSession*, std::string* source, std::string* style) {
      ++resolves_;
      if (source) *source = source_;
      if (style) *style = "body{}";
      return 1;
    });
    Preview_SetNavigateCallback([this](EditorSession*, const std::u16string& uri) { navigated_.push_back(uri); });
    Preview_SetResetCallback([this](EditorSession*) { ++resets_; });
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early, but TearDown still runs. Disarming here keeps a
    // leftover fault away from the cleanup below and from the next test.
    Platform_Files::ClearFileFaultForTest();
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    Preview_ResetModule();
    G_ElapsedMsClock = SystemElapsedMs;
    // Tests put lambdas into these global slots that capture their own locals by reference. The
    // slots must be emptied before a later test can reach them.
    G_SessionHooks = SessionHooks{};
    G_ViewWindowSlots = ViewWindowSlots{};
    G_BackgroundStepSlots.writePreview = nullptr;
    G_SessionPreviewSlots = SessionPreviewSlots{};
    G_BackgroundStepSlots.warmMarkdownRenderer = nullptr;
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_MarkdownPreviewWrap = 1;
  }
  // The fixture owns the session and destroys it in TearDown, so a test must not destroy it
  // itself. All sessions of a test share one tab context.
  EditorSession* Session(const std::u16string& text = u"") {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    sessions_.push_back(s);
    return s;
  }
  // Ticks of 16 ms until `until`, one Preview_Write each.
  void TickUntil(EditorSession* s, int64_t until) {
    // The clock moves before each write, so the loop can pass its target by up to 15 ms: a wait of
    // 100 ms takes seven ticks and ends at 112. If the target is already reached, nothing is
    // written.
    while (g_now < until) {
      g_now += 16;
      Preview_Write(s);
    }
  }
  // The 0 asks for an existing record without making one, and the result is dereferenced
  // unchecked. Use this only after something has created the record, such as a request or a
  // scheduled scroll.
  PreviewState& State(EditorSession* s) { return *Preview_GetState(Preview_SessionKey(s), 0); }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  // What the fixture's resolver hands out. A test that changes it must do so before the step that
  // renders.
  std::string source_ = "# Title\n";
  int resolves_ = 0, resets_ = 0;
  std::vector<std::u16string> navigated_;
};

TEST_F(PreviewTest, RequestsTenthOfASecondApartGiveOneCycleThreeHundredMsAfterTheLast) {
  EditorSession* s = Session();
  int64_t last = 0;
  // Each pass lasts 112 ms because of the tick size, well under the 300 ms delay, so every request
  // pushes the deadline back before it can be reached.
  for (int i = 0; i < 10; ++i) {
    last = g_now;
    Preview_Request(s, 0);
    TickUntil(s, g_now + 100);
    EXPECT_EQ(resolves_, 0) << "request " << i;
  }
  // Nothing before the deadline, then one whole cycle: write, rename, navigate.
  TickUntil(s, last + 288);
  // The loop ended at last + 112 and eleven more ticks made it last + 288. Setting the clock by
  // hand now brackets the deadline: nothing is resolved at 299, and the render runs at 300.
  g_now = last + 299;
  Preview_Write(s);
  EXPECT_EQ(resolves_, 0);
  g_now = last + 300;
  Preview_Write(s);
  EXPECT_EQ(resolves_, 1);
  // The rename and the navigation take one step each, so three ticks finish the cycle with one to
  // spare.
  TickUntil(s, g_now + 16 * 3);
  ASSERT_EQ(navigated_.size(), 1u);
  // Ten requests raised the token to 10, and the single cycle completes with the latest one rather
  // than with the first.
  EXPECT_EQ(State(s).completedToken, 10);
  EXPECT_EQ(State(s).phase, 0);
  TickUntil(s, g_now + 1000);
  EXPECT_EQ(resolves_, 1) << "a served request starts no second cycle";
  const std::string target = State(s).targetPath;
  EXPECT_EQ(navigated_[0], FilePathToUrl(Utf8ToUtf16(target)));
  EXPECT_NE(ReadBytes(target).find("<h1>Title</h1>"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Only the owner may read or write the page, which holds the document's text.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(target.find("/quorvex_preview_cache/quorvex_preview_"), std::string::npos);
}

TEST_F(PreviewTest, ARequestDuringTheRenameGivesASecondCycleWithTheLatestToken) {
  EditorSession* s = Session();
  // A second argument of 1 skips the delay: the clock stands still in this test, yet the next
  // write renders at once.
  Preview_Request(s, 1);
  Preview_Write(s);  // render and write
  ASSERT_EQ(State(s).phase, 2);
  // These take tokens 2 and 3 while the first page waits for its rename. The running cycle still
  // completes with token 1, and the gap between 1 and 3 is what starts the next cycle. Both
  // requests share it, so there are two renders and not three.
  Preview_Request(s, 1);
  Preview_Request(s, 1);
  Preview_Write(s);  // rename
  Preview_Write(s);  // navigate: the first cycle ends with its own token
  EXPECT_EQ(State(s).completedToken, 1);
  for (int i = 0; i < 3; ++i) Preview_Write(s);
  EXPECT_EQ(State(s).completedToken, 3);
  EXPECT_EQ(resolves_, 2);
  EXPECT_EQ(navigated_.size(), 2u);
}

TEST_F(PreviewTest, ThreeFailedRenamesShowTheTempPageAndTheNextCycleTheTarget) {
  EditorSession* s = Session();
  Preview_Request(s, 1);
  Preview_Write(s);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // The fault is armed anew for each step, because one Preview_Write makes one rename attempt.
    // Checking that it fired proves the attempt was made, and not skipped or put off.
    Platform_Files::SetFileFaultForTest(Platform_Files::kCallRename, 1, EBUSY);
    Preview_Write(s);
    EXPECT_TRUE(Platform_Files::FileFaultFiredForTest()) << attempt;
    Platform_Files::ClearFileFaultForTest();
  }
  Preview_Write(s);  // navigate
  ASSERT_EQ(navigated_.size(), 1u);
  EXPECT_EQ(navigated_[0], FilePathToUrl(Utf8ToUtf16(State(s).tempPath)));
  Preview_Request(s, 1);
  // Render, rename and navigate again, now without a fault. The fallback lasts for one cycle only,
  // and the successful rename takes the temp page away.
  for (int i = 0; i < 3; ++i) Preview_Write(s);
  ASSERT_EQ(navigated_.size(), 2u);
  EXPECT_EQ(navigated_[1], FilePathToUrl(Utf8ToUtf16(State(s).targetPath)));
  EXPECT_FALSE(Exists(State(s).tempPath));
}

TEST_F(PreviewTest, EveryFailedFileCallOfTheWriteLeavesAWholePageOrNone) {
  EditorSession* s = Session();
  source_ = "# Title\n\nsome text\n";
  const std::string page = Preview_RenderHtml(source_.data(), int64_t(source_.size()), "body{}");
  // Repeats the first step of a cycle with a different file call failing each time. Phase 2 means
  // that a temp page awaits its rename, and it must then match the full render byte for byte.
  // Phase 0 means that the cycle was given up.
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, ENOSPC,
      [&] {
        Preview_Request(s, 1);
        Preview_Write(s);
        return int(State(s).phase);
      },
      [&](int64_t step, int phase) {
        if (phase == 2) {
          EXPECT_EQ(ReadBytes(State(s).tempPath), page) << "step " << step;
          // Without this the next run would go on to the rename instead of rendering, and the
          // sweep would no longer be testing the write.
          Preview_Terminate(s);  // the next run starts a fresh cycle
        } else {
          EXPECT_EQ(phase, 0) << "step " << step;
          // A cycle that was given up still counts as served, so a failing disk is not tried again
          // on each step; only a new request starts another write.
          EXPECT_EQ(State(s).completedToken, State(s).requestToken) << "step " << step;
          EXPECT_FALSE(Exists(State(s).tempPath)) << "step " << step;
        }
      });
  // Guards against a sweep that met no file calls and so passed without testing anything.
  EXPECT_GE(calls, 2);
  EXPECT_TRUE(navigated_.empty());
}

TEST_F(PreviewTest, ScrollSyncWaitsForThePageThenNavigatesToTheLineAnchor) {
  EditorSession* s = Session();
  // Lines are counted from 0 here and anchors from 1, so 29999 becomes #line-30000.
  Preview_ScheduleUpdate(s, 29999);
  TickUntil(s, g_now + 400);
  EXPECT_TRUE(navigated_.empty());
  // Its delay has long passed, but there is no page to scroll yet, so the sync stays pending
  // instead of being dropped.
  EXPECT_EQ(State(s).syncPending, 1);
  Preview_Request(s, 1);
  Preview_Write(s);
  Preview_Write(s);  // renamed: the page exists
  EXPECT_TRUE(navigated_.empty());
  Preview_Write(s);  // the sync fires on the first step after that, then the cycle navigates
  ASSERT_EQ(navigated_.size(), 2u);
  EXPECT_EQ(navigated_[0], navigated_[1] + u"#line-30000");
  EXPECT_EQ(State(s).syncPending, 0);
  // A negative line is stored as 0, the first line.
  Preview_ScheduleUpdate(s, -5);
  EXPECT_EQ(State(s).syncLine, 0);
}

TEST_F(PreviewTest, TerminateRemovesTheRecordAndTempPageAndAlwaysResets) {
  EditorSession* s = Session();
  // There is no record at this point, yet the reset callback must still run.
  Preview_Terminate(s);
  EXPECT_EQ(resets_, 1);
  EXPECT_EQ(Preview_GetState(Preview_SessionKey(s), 0), nullptr);
  Preview_Request(s, 1);
  // One step only, so that the page is still under its temp name when the preview is terminated.
  Preview_Write(s);
  const std::string temp = State(s).tempPath;
  ASSERT_TRUE(Exists(temp));
  Preview_Terminate(s);
  EXPECT_EQ(resets_, 2);
  EXPECT_FALSE(Exists(temp));
  EXPECT_EQ(Preview_GetState(Preview_SessionKey(s), 0), nullptr);
  // Key 0 gets no record even when the second argument asks for one to be made.
  EXPECT_EQ(Preview_GetState(0, 1), nullptr);
}

TEST_F(PreviewTest, TheTraceIsCappedWithOneOlderCopy) {
  // The trace file outlives a test run, so both copies are removed before the sizes are measured
  // and again at the end.
  const std::string trace = Preview_TracePath();
  ASSERT_FALSE(trace.empty());
  ::unlink(trace.c_str());
  ::unlink((trace + ".1").c_str());
  const std::string line(4000, 'x');
  // About 2.4 million bytes in all, enough to pass the cap and move the full file aside.
  for (int i = 0; i < 600; ++i) Preview_Trace(line);
  struct stat now {}, older {};
  ASSERT_EQ(::stat(trace.c_str(), &now), 0);
  ASSERT_EQ(::stat((trace + ".1").c_str(), &older), 0);
  // A file may pass the cap by the one line that crosses it: 4000 characters, 22 of timestamp and
  // separator and a line break make 4023, within the 4100 allowed. The older copy must have
  // reached the cap, since a file is moved aside only when full.
  EXPECT_LE(now.st_size, kPreviewTraceCapBytes + 4100);
  EXPECT_GE(older.st_size, kPreviewTraceCapBytes);
  EXPECT_LE(older.st_size, kPreviewTraceCapBytes + 4100);
  const std::string text = ReadBytes(trace);
  // "yyyy-mm-dd hh:ii:ss | message"
  ASSERT_GT(text.size(), 22u);
  // The timestamp takes characters 0 to 18, the separator 19 to 21, and the message starts at 22.
  EXPECT_EQ(text.substr(19, 3), " | ");
  ::unlink(trace.c_str());
  ::unlink((trace + ".1").c_str());
}

// ---- the page

TEST(PreviewPage, TheAssemblyIsExact) {
  // The caller's style sheet lands before the html, body and viewport rules, so at equal
  // specificity those later rules win and the scrolling stays inside the viewport element.
  const std::string expected =
      "<!DOCTYPE html>\n<html lang='en'>\n<head>\n  <meta charset='utf-8'>\n"
      "  <meta name='viewport' content='width=device-width,initial-scale=1'>\n  <style>\n"
      "  .qv-line-anchor-map{position:absolute;left:0;top:0;width:1px;opacity:0;pointer-events:none;}\n"
      "  .qv-line-anchor{display:block;height:1.35em;}\n"
      "CSS\n"
      "  html{margin:0;padding:0;overflow:hidden;width:100%;height:100%;}\n"
      "  body{margin:0;padding:0;overflow-x:auto;overflow-y:hidden;width:100%;height:100%;}\n"
      "  .qv-viewport{min-width:100%;height:100%;overflow-y:auto;position:relative;"
      "box-sizing:border-box;padding:14px 16px;}\n"
      "  </style>\n</head>\n<body>\n<div class='qv-viewport'>\n"
      "<div class='qv-line-anchor-map' aria-hidden='true'>\n"
      "<a id='line-1' class='qv-line-anchor'></a>\n<a id='line-2' class='qv-line-anchor'></a>\n</div>\n"
      "<p>x</p>\n</div>\n</body>\n</html>";
  EXPECT_EQ(Preview_BuildPage("<p>x</p>", "CSS", 2), expected);
  // The closing quote in the searched text matters: without it the anchor map's own class would be
  // counted too. The anchor count is held between 1 and 20000.
  EXPECT_EQ(Count(Preview_BuildPage("", "", 0), "class='qv-line-anchor'"), 1u);
  EXPECT_EQ(Count(Preview_BuildPage("", "", 99999), "class='qv-line-anchor'"), 20000u);
}

TEST(PreviewPage, RenderingCountsAnchorsAndFallsBackToTheUnavailablePage) {
  const std::string page = Preview_RenderHtml("a\nb\n", 4, "S");
  // Two line breaks give three anchors, because the empty line after the last break counts as
  // well.
  EXPECT_EQ(page, Preview_BuildPage("<p>a\nb</p>\n", "S", 3));
  std::string many;
  for (int i = 0; i < 25000; ++i) many += "l\n";
  EXPECT_EQ(Count(Preview_RenderHtml(many.data(), int64_t(many.size()), ""), "class='qv-line-anchor'"), 20000u);
  const std::string unavailable = Preview_BuildPage("<p>Preview component unavailable.</p>", "S", 1);
  // An empty source, a null pointer with a positive length and a negative length all end in the
  // same page with a single anchor.
  EXPECT_EQ(Preview_RenderHtml("", 0, "S"), unavailable);
  EXPECT_EQ(Preview_RenderHtml(nullptr, 5, "S"), unavailable);
  EXPECT_EQ(Preview_RenderHtml("x", -3, "S"), unavailable);
}

TEST(PreviewPage, ScriptsAndRawHtmlNeverReachThePage) {
  // Raw tags must be left out, not merely escaped: escaped text would still contain "onerror" and
  // fail the check. The rest of the source shows that tables, strikethrough, task lists and bare
  // web addresses still work.
  const std::string md =
      "<script>document.title='owned'</script>\n\n<img src=x onerror=alert(1)>\n\n"
      "| a | b |\n|---|---|\n| ~~c~~ | d |\n\n- [x] done\n\nwww.example.com\n";
  const std::string page = Preview_RenderHtml(md.data(), int64_t(md.size()), "");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("onerror"), std::string::npos);
  EXPECT_NE(page.find("<table>"), std::string::npos);
  EXPECT_NE(page.find("<del>c</del>"), std::string::npos);
  EXPECT_NE(page.find("type=\"checkbox\""), std::string::npos);
  EXPECT_NE(page.find("href=\"http://www.example.com\""), std::string::npos);
}

TEST(PreviewPage, FileUrlsEscapeWithoutMakingPathsAbsolute) {
  EXPECT_EQ(FilePathToUrl(u"/My Docs/a#1.md"), u"file:///My%20Docs/a%231.md");
  // The input is taken as a plain path, never as an already encoded URL, so its percent sign is
  // escaped too and %20 becomes %2520.
  EXPECT_EQ(FilePathToUrl(u"/a%20b?.md"), u"file:///a%2520b%3F.md");
  // Outer spaces are trimmed, but the relative path gets no leading slash and is not resolved
  // against a directory. A blank path gives an empty URL.
  EXPECT_EQ(FilePathToUrl(u"  rel/x.md "), u"file://rel/x.md");
  EXPECT_EQ(FilePathToUrl(u"   "), u"");
}

// ---- the source and the session side

class PreviewSessionTest : public PreviewTest {};

TEST_F(PreviewSessionTest, TheSourceIsTheFirstTwoMebicharactersOfAMarkdownSession) {
  EditorSession* s = Session(std::u16string(3000000, u'a'));
  // The stale text shows that a refused call clears the output, so a caller cannot go on with an
  // earlier document's source.
  std::string source = "stale", style;
  EXPECT_EQ(ResolvePreviewSource(s, &source, &style), 0) << "no Markdown grammar";
  EXPECT_TRUE(source.empty());
  s->language.CurrentHostGrammarID = 6;
  EXPECT_EQ(ResolvePreviewSource(s, &source, &style), 0) << "preview not enabled";
  PreviewOf(s).previewEnabled = 1;
  ASSERT_EQ(ResolvePreviewSource(s, &source, &style), 1);
  // The limit is 2 * 1024 * 1024 characters; as the text is ASCII, the byte count is the same.
  EXPECT_EQ(source.size(), 2097152u);
  G_MarkdownPreviewWrap = 0;
  // The source may be null when only the style is wanted. The wrap setting is read on each call,
  // so the change made just above already applies.
  ResolvePreviewSource(s, nullptr, &style);
  EXPECT_EQ(style, PreviewStyleSheet(0));
  EXPECT_NE(PreviewStyleSheet(1).find("pre{padding:10px;border:1px solid #d8d8d8;border-radius:4px;background:#f6f8fa;"
                                      "overflow-x:hidden;"),
            std::string::npos);
  EXPECT_EQ(PreviewStyleSheet(0).find("overflow-wrap:anywhere"), std::string::npos);
  EXPECT_EQ(ResolvePreviewSource(nullptr, &source, &style), 0);
  // A mapped large file never has a source.
  s->largeFile.largeFileMode = 1;
  s->largeIndex.open.store(true);
  EXPECT_EQ(ResolvePreviewSource(s, &source, &style), 0);
  // The flags were set by hand with no mapped file behind them, so they go back before the fixture
  // destroys the session.
  s->largeFile.largeFileMode = 0;
  s->largeIndex.open.store(false);
}

TEST_F(PreviewSessionTest, NonAsciiSourceCountsUtf8Bytes) {
  EditorSession* s = Session(u"\u00e9\u3042");
  s->language.CurrentHostGrammarID = 6;
  PreviewOf(s).previewEnabled = 1;
  std::string source;
  ASSERT_EQ(ResolvePreviewSource(s, &source, nullptr), 1);
  // The first character takes two bytes in UTF-8 and the second three.
  EXPECT_EQ(source.size(), 5u);
}

TEST_F(PreviewSessionTest, AnEmptyDocumentShowsTheUnavailablePage) {
  RegisterMarkdownPreview();
  // Set after the registration so that the recording callback is the one in force. The fixture's
  // resolver must not be in use here: its "# Title" text would give a heading instead of the
  // unavailable page.
  Preview_SetNavigateCallback([this](EditorSession*, const std::u16string& uri) { navigated_.push_back(uri); });
  EditorSession* s = Session();
  s->path = "/tmp/empty.md";
  s->language.CurrentHostGrammarID = 6;
  PreviewOf(s).previewEnabled = 1;
  Preview_Request(s, 1);
  for (int i = 0; i < 3; ++i) Preview_Write(s);
  ASSERT_EQ(navigated_.size(), 1u);
  EXPECT_NE(ReadBytes(State(s).targetPath).find("<p>Preview component unavailable.</p>"), std::string::npos);
}

TEST_F(PreviewSessionTest, ResetClearsThePreviewFieldsAndTheStartAttachesAgain) {
  EditorSession* s = Session();
  s->path = "/x/a.md";
  s->language.CurrentHostGrammarID = 6;
  PreviewOf(s).previewEnabled = 1;
  PreviewOf(s).previewGadget = 19;
  PreviewOf(s).previewPaths[0] = "file:///x";
  PreviewOf(s).previewInts[1] = 4;
  ResetSessionPreviewState(s);
  EXPECT_EQ(PreviewOf(s).previewEnabled, 0);
  EXPECT_EQ(PreviewOf(s).previewGadget, 0);
  EXPECT_TRUE(PreviewOf(s).previewPaths[0].empty());
  EXPECT_EQ(PreviewOf(s).previewInts[1], 0);
  // A null session must be accepted without a crash.
  ResetSessionPreviewState(nullptr);
  int made = 0;
  G_ViewWindowSlots.ensurePreviewWebView = [&made] { ++made; };
  G_SessionHooks.previewGadgetNumber = [] { return int64_t(19); };
  StartSessionPreview(s, 1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(PreviewOf(s).previewEnabled, 1);
  EXPECT_EQ(PreviewOf(s).previewGadget, 19);
  // No delay is left to wait out, so the first page is due on the next write. Reading the state
  // also proves that the start created a record.
  EXPECT_EQ(State(s).debounceDeadline, 0);
}

TEST_F(PreviewSessionTest, LinksBecomeFileUrlsAndReachTheWebViewOnlyWhileShown) {
  EditorSession* s = Session();
  std::vector<std::u16string> shown;
  G_ViewWindowSlots.setWebViewUrl = [&shown](int64_t gadget, const std::u16string& url) {
    EXPECT_EQ(gadget, 19);
    shown.push_back(url);
  };
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The session has no path yet, so the relative link resolves against the working directory.
  // Entry 1 keeps the fragment and entry 0 holds the address without it.
  OnPreviewLinkNavigate(s, u"  notes.html#sec ");
  const std::string base = "file://" + std::string(cwd) + "/notes.html";
  EXPECT_EQ(PreviewOf(s).previewPaths[1], base + "#sec");
  EXPECT_EQ(PreviewOf(s).previewPaths[0], base);
  EXPECT_TRUE(shown.empty()) << "no preview shown";
  s->path = "/d/readme.md";
  PreviewOf(s).previewEnabled = 1;
  PreviewOf(s).previewMode = 1;
  PreviewOf(s).previewGadget = 19;
  G_SessionHooks.previewGadgetNumber = [] { return int64_t(19); };
  OnPreviewLinkNavigate(s, u"https://example.com/a#b");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"https://example.com/a#b");
  Document_Core::G_DocumentHooks.shouldShowWelcomePage = [] { return 1; };
  OnPreviewLinkNavigate(s, u"/d/x.md");
  EXPECT_EQ(shown.size(), 1u) << "the welcome page hides the preview";
  OnPreviewLinkNavigate(s, u"   ");
  // The link followed behind the welcome page was still recorded, though not shown, and the blank
  // link after it changed nothing.
  EXPECT_EQ(PreviewOf(s).previewPaths[0], "file:///d/x.md");
}

TEST_F(PreviewSessionTest, EditsAndScrollingReachOnlySessionsWithAPreview) {
  RegisterMarkdownPreview();
  EditorSession* plain = Session(u"text");
  // Neither call may create a record for a session without a preview, or each plain text tab that
  // is edited or scrolled would gain one.
  Document_Core::G_DocumentHooks.requestPreviewUpdate(plain);
  SchedulePreviewUpdate(plain, 4);
  EXPECT_EQ(Preview_GetState(Preview_SessionKey(plain), 0), nullptr);
  EditorSession* md = Session(u"# x");
  PreviewOf(md).previewEnabled = 1;
  Document_Core::G_DocumentHooks.requestPreviewUpdate(md);
  SchedulePreviewUpdate(md, 4);
  ASSERT_NE(Preview_GetState(Preview_SessionKey(md), 0), nullptr);
  // Only the edit raises the token. Scrolling sets the line to sync and asks for no new page.
  EXPECT_EQ(State(md).requestToken, 1);
  EXPECT_EQ(State(md).syncLine, 4);
}

TEST_F(PreviewSessionTest, AFileOpensInTheViewModeOfItsKind) {
  RegisterMarkdownPreview();
  const std::string dir = QuorvexTest::TestDir();
  // The byte E9 before a line break is not valid UTF-8, so this file must also get its view mode
  // when it is read in another encoding.
  QuorvexTest::WriteBytes(dir + "/notes.md", "caf\xE9\n");
  QuorvexTest::WriteBytes(dir + "/notes.txt", "text\n");
  struct Case {
    const char* name;
    int64_t setting;  // the window's default Markdown mode; -1 for none
    int64_t mode;
  } cases[] = {{"notes.md", -1, 1}, {"notes.md", 2, 2}, {"notes.md", 7, 1}, {"notes.txt", 2, 0}};
  for (const Case& c : cases) {
    Document_Core::G_DocumentHooks.defaultMarkdownMode = [&c] { return c.setting; };
    EditorSession* s = Session();
    // Cleared first, so that the 0.5 checked below can only come from loading the file.
    PreviewOf(s).previewSplitRatio = 0.0f;
    ASSERT_EQ(Document_Core::LoadDocumentFromPath(s, dir + "/" + c.name), 1) << c.name;
    EXPECT_EQ(PreviewOf(s).previewMode, c.mode) << c.name << " " << c.setting;
    EXPECT_FLOAT_EQ(PreviewOf(s).previewSplitRatio, 0.5f);
  }
}

TEST_F(PreviewSessionTest, TheBackgroundStepWritesThePreviewOfAMarkdownTabOnScreenOnly) {
  RegisterMarkdownPreview();
  Preview_SetNavigateCallback([this](EditorSession*, const std::u16string& uri) { navigated_.push_back(uri); });
  G_SessionHooks.previewGadgetNumber = [] { return int64_t(19); };
  struct Case {
    const char* path;
    int64_t mode;
    size_t written;
  } cases[] = {{"/tmp/a.md", 1, 1}, {"/tmp/a.md", 2, 1}, {"/tmp/a.md", 0, 0}, {"/tmp/a.txt", 1, 0}};
  for (const Case& c : cases) {
    navigated_.clear();
    EditorSession* s = Session();
    s->path = c.path;
    s->language.CurrentHostGrammarID = 6;
    PreviewOf(s).previewEnabled = 1;
    PreviewOf(s).previewGadget = 19;
    PreviewOf(s).previewMode = c.mode;
    Preview_Request(s, 1);
    // One step each for the render, the rename and the navigation; with fewer, even the cases that
    // should write would record nothing.
    for (int i = 0; i < 3; ++i) RunBackgroundOpStep(s);
    EXPECT_EQ(navigated_.size(), c.written) << c.path << " " << c.mode;
  }
}

}  // namespace
