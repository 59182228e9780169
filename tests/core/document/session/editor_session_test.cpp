// The editor session record: identity across resets, reset values, the session list, and the
// accessors that byte-oriented and view code rely on.
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"

#include <gtest/gtest.h>

#include <set>

#include "core/document/document_hooks.h"
#include "core/document/session/session_line_head.h"
#include "core/work/background_op.h"
#include "logs/levels/session_log_levels.h"
#include "view/paint/session_viewport.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"
#include "view/preview/session_preview.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"
#include "view/state/view_metrics.h"

namespace {

// Gives each test a tab of its own as the active one. Sessions go into the global list, and
// teardown destroys whatever is still in it, so a test need not free its sessions unless it takes
// them out of that list. Global settings changed by a test outlive it unless they are put back
// here or by the test itself.
class Sessions : public ::testing::Test {
 protected:
  void SetUp() override { G_ActiveTab = &tab_; }
  void TearDown() override {
    G_SessionHooks = SessionHooks{};  // first: the tests' hooks capture their locals
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_WordWrapMode = 0;
  }
  TabContext tab_;
};

TEST_F(Sessions, SerialPairsAreNeverGivenTwiceAndEveryResetChangesBoth) {
  // Holds each pair handed out so far, including those of destroyed sessions; insert reports false
  // in .second when a pair comes back.
  std::set<std::pair<int64_t, int64_t>> seen;
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  ASSERT_TRUE(a && b);
  for (EditorSession* s : {a, b})
    EXPECT_TRUE(seen.insert({s->serials.serialA, s->serials.serialB}).second) << DebugDump(*s);
  for (int k = 0; k < 3; ++k) {
    const int64_t oldA = a->serials.serialA, oldB = a->serials.serialB;
    ResetEditorSession(a);
    EXPECT_NE(a->serials.serialA, oldA);
    EXPECT_NE(a->serials.serialB, oldB);
    // The snapshot serials must follow the new pair in the same reset, or they would still name
    // the document that was just dropped.
    EXPECT_EQ(a->serials.snapshotSerialA, a->serials.serialA);
    EXPECT_EQ(a->serials.snapshotSerialB, a->serials.serialB);
    EXPECT_TRUE(seen.insert({a->serials.serialA, a->serials.serialB}).second);
  }
  // A freed record's pointer may come back; its serials never do.
  DestroyEditorSession(b);
  EditorSession* c = CreateEditorSession(&tab_);
  EXPECT_TRUE(seen.insert({c->serials.serialA, c->serials.serialB}).second);
}

TEST_F(Sessions, ResetGivesTheDocumentedValues) {
  // An unusual value, to prove that the reset copies the current row count into rowsPerPage. The
  // test puts back 1 at its end because the fixture does not.
  G_VisibleRows = 37;
  EditorSession* s = CreateEditorSession(&tab_);
  ASSERT_TRUE(s);
  EXPECT_EQ(tab_.activeSession, s);  // the tab had none
  // Values unlike the defaults are written into several records first, so the checks below prove
  // that the reset restores them and not merely that creation set them.
  s->path = "/tmp/x.csv";
  CaretOf(s).caretLine = 9;
  TableModeOf(s).CsvGridColumnCount = 7;
  FindTextsOf(s).SearchText = u"needle";
  ++s->serials.textRevision;
  SessionLogLevelsOf(s).indexMemoryBudget = 5;
  ResetEditorSession(s);
  EXPECT_EQ(PaneStateOf(s).rowsPerPage, 37);
  EXPECT_EQ(PaneStateOf(s).topLineAtLastPaint, -1);
  EXPECT_TRUE(s->path.empty());
  const SessionEncodingState& e = s->encoding;
  EXPECT_EQ((std::vector<int64_t>{e.requestedEncoding, e.decodedEncoding, e.hadByteOrderMark, e.saveEncoding,
                                  e.writeUtf8Bom, e.writeUtf16Bom}),
            (std::vector<int64_t>{0, 1, 0, 1, 0, 1}));
  // An empty file has size 0, so -1 is the value that cannot be mistaken for a size that was
  // really observed.
  EXPECT_EQ(s->stamp.stampSize, -1);
  EXPECT_EQ(s->stamp.observedSize, -1);
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 1);
  EXPECT_EQ(s->recovery.revisionAtLastWrite, -1);
  EXPECT_EQ(s->serials.textRevision, 0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).blinkPhase, 1);
  // The text revision starts again at 0, so a cache marked 0 would look current for the new text;
  // -1 matches no revision.
  EXPECT_EQ(FindTextsOf(s).matchCacheRevision, -1);
  EXPECT_TRUE(FindTextsOf(s).SearchText.empty());
  EXPECT_EQ(LineFilterOf(s).filterRevision, -1);
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 1);
  EXPECT_EQ(TableModeOf(s).CsvDelimiter, u"");  // chosen when table mode is entered
  EXPECT_EQ(TableModeOf(s).jsonGridDelimiter, u",");
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, -1);
  EXPECT_EQ(SessionViewportOf(s).cacheRevision, -1);
  EXPECT_FLOAT_EQ(PreviewOf(s).previewSplitRatio, 0.5f);
  EXPECT_EQ(SessionLogLevelsOf(s).filteredLines.size(), 2u);
  EXPECT_EQ(SessionLogLevelsOf(s).levelFilterCommand, Cmd_LogFilterOff);
  ASSERT_TRUE(SessionLogLevelsOf(s).indexMutex);
  EXPECT_EQ(SessionLogLevelsOf(s).indexMemoryBudget, kLevelIndexBudgetDefault);
  EXPECT_EQ(s->encodingErrors.currentIndex, -1);
  G_VisibleRows = 1;
}

TEST_F(Sessions, LineBytesStripBreaksAndCapLongLines) {
  EditorSession* s = CreateEditorSession(&tab_);
  // Longer than the 262144 bytes that one request serves, so this line comes back cut.
  const std::u16string longLine(300000, u'x');
  Document_Core::SetText(s->text, u"ab\r\n\u00e9z\n" + longLine, "", 1);
  struct Case {
    int64_t line;
    int ok;
    std::string bytes;
    int64_t length;
  } cases[] = {
      {0, 1, "ab", 2},
      {1, 1, "\xc3\xa9z", 3},
      {2, 1, "", 262144},
      {3, 0, "", 0},
      {-1, 0, "", 0},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that no call should leave behind, so a refused line is seen
    // to set the pointer to null and the length to 0.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(1);
    int64_t n = -1;
    EXPECT_EQ(GetSessionLineBytes(s, c.line, &p, &n), c.ok) << c.line;
    EXPECT_EQ(n, c.length) << c.line;
    if (!c.ok) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    // The cut line has no expected bytes in the table; for it only the length and the terminator
    // are checked.
    if (!c.bytes.empty()) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size_t(n)), c.bytes);
    }
    EXPECT_EQ(p[n], 0) << "NUL-terminated";
  }
  EXPECT_EQ(s->lineBytes.lineRequests, 3);
  EXPECT_EQ(s->lineBytes.truncatedRequests, 1);
  EXPECT_EQ(s->lineBytes.bytesServed, 2 + 3 + 262144);
  // A session that left the list is refused.
  G_SessionList.clear();
  const unsigned char* p = nullptr;
  int64_t n = 0;
  EXPECT_EQ(GetSessionLineBytes(s, 0, &p, &n), 0);
  // With the list emptied, the teardown loop will not find this session, so it is freed directly
  // and the tab's pointer to it is cleared.
  FreeEditorSession(s);
  tab_.activeSession = nullptr;
}

TEST_F(Sessions, LineScratchBufferGrowsInSteps) {
  EditorSession* s = CreateEditorSession(&tab_);
  struct Step {
    // A request for 1 gets 65536 and one for 70000 gets 131072. Growth stops at 262145, one more
    // than the longest line served, yet the request for 300000 still returns 1. Smaller requests
    // afterwards do not shrink the buffer.
    int64_t size, capacity;
  } steps[] = {{1, 65536}, {70000, 131072}, {300000, 262145}, {100, 262145}, {0, 262145}};
  for (const Step& step : steps) {
    EXPECT_EQ(EnsureLineScratchBuffer(s, step.size), 1) << step.size;
    EXPECT_EQ(s->lineBytes.lineBufferCapacity, step.capacity) << step.size;
    // A container may reserve more than it was asked for, so only a lower bound is checked.
    EXPECT_GE(int64_t(s->lineBytes.lineBuffer.capacity()), std::min<int64_t>(step.capacity, 262145));
  }
  EXPECT_EQ(EnsureLineScratchBuffer(nullptr, 10), 0);
  DestroyEditorSession(s);
}

TEST_F(Sessions, AccessorEdgeCases) {
  EditorSession* s = CreateEditorSession(&tab_);
  Document_Core::SetText(s->text, u"one\ntwo", "", 1);
  EXPECT_EQ(GetSessionLine(s, -1), u"");
  EXPECT_EQ(GetSessionLine(s, 2), u"");
  EXPECT_EQ(GetSessionLine(s, 1), u"two");
  // The active session has two lines, so the 1 shows that null is not taken for the active session
  // here, unlike in IsWordWrapActive and GetSessionIndex.
  EXPECT_EQ(GetSessionLineCount(nullptr), 1);
  EXPECT_EQ(GetSessionLineCountOrZero(nullptr), 0);

  // Pristine until the undo list holds a record, even when the text is empty again.
  Document_Core::SetText(s->text, u"", "", 1);
  EXPECT_EQ(IsSessionPristine(s), 1);
  // Inserting and deleting one letter leaves the text empty but the undo list filled.
  Document_Core::InsertText(s->text, 0, u"a");
  Document_Core::DeleteRange(s->text, 0, 1);
  // With the modified flag cleared and the text empty, the undo history is what remains to make
  // the session count as used.
  s->stamp.modified = 0;
  EXPECT_EQ(GetSessionTextLength(s), 0);
  EXPECT_EQ(IsSessionPristine(s), 0);

  // MarkSessionChanged with no flags changes nothing, not even the counter.
  const int64_t before = G_SessionChangeCounter;
  // Earlier calls may have asked for a redraw, so the flag is cleared to show what
  // MarkSessionChanged does by itself.
  tab_.redrawRequested = 0;
  MarkSessionChanged(s, 0);
  EXPECT_EQ(G_SessionChangeCounter, before);
  EXPECT_EQ(tab_.redrawRequested, 0);
  MarkSessionChanged(s, kDirtyRepaint);
  EXPECT_EQ(G_SessionChangeCounter, before + 1);
  EXPECT_EQ(s->document.dirtyFlags, kDirtyRepaint);
  EXPECT_EQ(tab_.redrawRequested, 1);

  // A zero-width rectangle is shown (multi-caret) but is no rectangular selection.
  RectSelectionOf(s).anchorLine = 0;
  RectSelectionOf(s).anchorColumn = 2;
  // The active end is in column 2 like the anchor, so the rectangle spans lines but has no width;
  // moving the end to column 4 makes it two columns wide and a real selection.
  SetSelectionActiveEnd(3, 2, s);
  EXPECT_EQ(RectSelectionOf(s).shown, 1);
  EXPECT_EQ(HasRectSelection(s), 0);
  SetSelectionActiveEnd(3, 4, s);
  EXPECT_EQ(HasRectSelection(s), 1);

  // Word wrap never applies to a large document.
  G_WordWrapMode = 1;
  EXPECT_EQ(IsWordWrapActive(s), 1);
  s->document.largeDocument = 1;
  EXPECT_EQ(IsWordWrapActive(s), 0);
  EXPECT_EQ(IsWordWrapActive(nullptr), 0);  // 0 = the active session, which is s

  // The second argument may be the record's address or a serial cast to the same integer type;
  // serialB + 1000 is neither.
  EXPECT_EQ(IsSameSession(s, reinterpret_cast<intptr_t>(s)), 1);
  EXPECT_EQ(IsSameSession(s, intptr_t(s->serials.serialA)), 1);
  EXPECT_EQ(IsSameSession(s, intptr_t(s->serials.serialB) + 1000), 0);
}

// Line lengths come from the line starts (the view's hook is asked only while the side-by-side
// diff shows its own rows); a line's head is its first units, never past its break.
TEST_F(Sessions, LineLengthsAndHeadsWithoutTheWholeLine) {
  EditorSession* s = CreateEditorSession(&tab_);
  Document_Core::InsertText(s->text, 0, u"ab\r\n" + std::u16string(70000, u'x') + u"\n\nend");
  int asked = 0;
  // Counts its calls and returns a text of 8 units, a length that no line of the document has, so
  // an answer taken from the hook is recognisable.
  G_SessionHooks.displayLineText = [&](EditorSession*, int64_t) {
    ++asked;
    return std::u16string(u"diff row");
  };
  const struct {
    int64_t line, length;
    std::u16string head3;
  } lines[] = {{-1, 0, u""}, {0, 2, u"ab"}, {1, 70000, u"xxx"}, {2, 0, u""}, {3, 3, u"end"}, {4, 0, u""}};
  for (const auto& l : lines) {
    EXPECT_EQ(GetSessionLineLength(s, l.line), l.length) << l.line;
    EXPECT_EQ(GetSessionLineHead(s, l.line, 3), l.head3) << l.line;
  }
  EXPECT_EQ(GetSessionLineHead(s, 1, 0), u"");
  EXPECT_EQ(GetSessionLineHead(s, 1, kSniffedLineUnits), std::u16string(kSniffedLineUnits, u'x'));
  EXPECT_EQ(GetSessionLineHead(s, 0, kSniffedLineUnits), u"ab");
  // No length or head asked for so far went through the hook, which would have built a whole
  // line's text for each.
  EXPECT_EQ(asked, 0);
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  // The same line had 70000 units before; now the length is that of "diff row".
  EXPECT_EQ(GetSessionLineLength(s, 1), 8);
  EXPECT_EQ(asked, 1);
}

TEST_F(Sessions, DestroyingTheActiveSessionClearsTheTabFirst) {
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  EXPECT_EQ(GetSessionIndex(b), 1);
  EXPECT_EQ(GetSessionIndex(nullptr), 0);  // the active one, a
  // Starts false, so the test also fails if the hook is not called for a.
  bool tabClearedWhenFreed = false;
  G_SessionHooks.freeHighlightState = [&](EditorSession* s) {
    // When the highlight state is freed, the tab must no longer point to the session and the list
    // must no longer hold it, so nothing reached from there finds a half-destroyed record.
    if (s == a) tabClearedWhenFreed = tab_.activeSession == nullptr && !FindOpenSession(a);
  };
  DestroyEditorSession(a);
  EXPECT_TRUE(tabClearedWhenFreed);
  EXPECT_EQ(G_SessionList, std::vector<EditorSession*>{b});
  EXPECT_EQ(GetSessionIndex(b), 0);
}

TEST_F(Sessions, VisibleColumnOrderKeepsHiddenColumnsInPlace) {
  EditorSession* s = CreateEditorSession(&tab_);
  TableModeOf(s).CsvColumnOrder = {0, 1, 2, 3};
  // Column 1 is hidden and keeps slot 1. The visible order 3, 2, 0 fills the other slots 0, 2 and
  // 3 in turn, which gives 3, 1, 2, 0.
  TableModeOf(s).CsvHiddenColumns[1] = 1;
  TableModeOf(s).CsvVisibleColumns = {3, 2, 0};
  ApplyVisibleColumnOrder(s);
  EXPECT_EQ(TableModeOf(s).CsvColumnOrder, (std::vector<int64_t>{3, 1, 2, 0}));
}

TEST_F(Sessions, RequestGenerationNeverFallsBelowOne) {
  EditorSession* s = CreateEditorSession(&tab_);
  EXPECT_EQ(BeginSessionRequest(s), 1);
  EXPECT_EQ(BeginSessionRequest(s), 2);
  // Counting up from -7 would give -6; the request starts again at 1 instead.
  s->language.requestGeneration = -7;
  EXPECT_EQ(BeginSessionRequest(s), 1);
}

// A feature's own per-tab record, as a feature keeps one (made on its first use only): the
// session resets it in place with itself and tells it once, while the text is still there, that
// it closes, and again once the text is gone.
int g_closings = 0, g_freeings = 0;
// -1 means not told yet, which a length of 0 from an already emptied text could not show.
int64_t g_textLengthAtClosing = -1;
struct CountingFeature final : SessionFeatureState {
  static constexpr bool kMadeWithTheSession = false;
  int64_t value = 5;
  // The text is read on closing only, while it still exists; on freeing the event is just counted.
  void OnSessionEvent(EditorSession* session, SessionFeatureEvent event) override {
    if (event == SessionFeatureEvent::kSessionClosing) {
      ++g_closings;
      g_textLengthAtClosing = Document_Core::GetLength(session->text);
    }
    if (event == SessionFeatureEvent::kSessionFreeing) ++g_freeings;
  }
};
// CountingOf makes the record if the session has none, while FindCounting only looks and returns
// null. Both must use the same key to reach the same record.
CountingFeature& CountingOf(EditorSession* s) { return SessionFeature<CountingFeature>(s, "test.counting"); }
CountingFeature* FindCounting(EditorSession* s) { return FindSessionFeature<CountingFeature>(s, "test.counting"); }

TEST_F(Sessions, AFeatureRecordIsResetInPlaceAndToldOnceWhenTheSessionCloses) {
  // These counters are globals and keep their values between tests, so they start from a known
  // state here.
  g_closings = g_freeings = 0;
  g_textLengthAtClosing = -1;
  EditorSession* s = CreateEditorSession(&tab_);
  ASSERT_NE(s, nullptr);
  CountingOf(s);  // registers the kind: sessions made from now on still make none
  EditorSession* other = CreateEditorSession(&tab_);
  EXPECT_EQ(FindCounting(other), nullptr);
  CountingFeature& kept = CountingOf(other);
  EXPECT_EQ(FindCounting(other), &kept);
  kept.value = 9;
  ResetEditorSession(other);
  ASSERT_EQ(&CountingOf(other), &kept);  // a reference taken before the reset stays good
  // The reset brought back the member's default 5 at the same address, and the check below shows
  // that a reset is not reported as closing.
  EXPECT_EQ(kept.value, 5);
  EXPECT_EQ(g_closings, 0);
  Document_Core::SetText(other->text, u"abc", "", 1);
  DestroyEditorSession(other);
  // The session s has a record of this kind too but is still open, so the single closing and
  // freeing belong to the destroyed one.
  EXPECT_EQ(g_closings, 1);
  EXPECT_EQ(g_freeings, 1);
  EXPECT_EQ(g_textLengthAtClosing, 3);  // told while its text was still there
}

}  // namespace
