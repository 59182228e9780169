// The clipboard range check over a clipboard held in a string: every case passes; a clipboard
// that takes text but reads back nothing fails (an empty read-back passes only when the
// clipboard cannot be read at all); the user's text comes back.
#include "selfcheck/clipboard/clipboard_range_check.h"

#include <gtest/gtest.h>

#include "core/buffer/clipboard_slot.h"
#include "view/editing/clipboard_edits.h"
#include "view/state/rect_selection_state.h"

namespace {

class ClipboardRangeCheck : public ::testing::Test {
 protected:
  void TearDown() override {
    Document_Core::G_SetClipboardText = nullptr;
    Document_Core::G_GetClipboardText = nullptr;
  }
  void Install(bool readsBack) {
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      clipboard = std::move(text);
      return true;
    };
    Document_Core::G_GetClipboardText = [this, readsBack] { return readsBack ? clipboard : std::u16string(); };
  }
  std::u16string clipboard = u"the user's text";
};

TEST_F(ClipboardRangeCheck, PassesAndPutsTheUsersTextBack) {
  Install(true);
  std::string report;
  EXPECT_EQ(RunClipboardRangeTests(&report), 1) << report;
  EXPECT_EQ(report.rfind("mode=test-clipboard-range\r\n", 0), 0u);
  EXPECT_NE(report.find("test=mapped_astral_emoji_full status=PASS\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("test=empty_pos_past_end_untouched status=PASS\r\n"), std::string::npos);
  EXPECT_EQ(clipboard, u"the user's text");
}

TEST_F(ClipboardRangeCheck, AnEmptyReadBackFailsOnlyWhenTheClipboardCanBeRead) {
  Install(false);  // nothing can be read: empty read-backs pass
  std::string report;
  EXPECT_EQ(RunClipboardRangeTests(&report), 1) << report;
  // Takes the probe, then forgets whatever comes after it.
  int sets = 0;
  Document_Core::G_SetClipboardText = [&](std::u16string&& text) {
    if (++sets == 1) clipboard = std::move(text);
    else clipboard.clear();
    return true;
  };
  Document_Core::G_GetClipboardText = [this] { return clipboard; };
  EXPECT_EQ(RunClipboardRangeTests(&report), 0);
  EXPECT_NE(report.find("add_full: clipboard mismatch [rc=1 docLen=20 expLen=20 gotLen=0]"), std::string::npos)
      << report;
}

}  // namespace

#include "core/document/session/editor_session.h"
#include "selfcheck/clipboard/rect_clipboard_check.h"
#include "view/carets/selections.h"
#include "view/wiring/view_slots.h"

namespace {

class RectClipboardCheck : public ClipboardRangeCheck {
 protected:
  void TearDown() override {
    G_ViewSearchSlots = ViewSearchSlots{};
    ClipboardRangeCheck::TearDown();
  }
};

TEST_F(RectClipboardCheck, SaysNotBuiltWithoutTheBlockCopyAndPassesWithOne) {
  Install(true);
  std::string report;
  EXPECT_EQ(RunRectClipboardTests(&report), 0);
  EXPECT_NE(report.find("test=rect_standard status=FAIL not built\r\n"), std::string::npos) << report;
  // A block copy that puts the view's rectangle text on the clipboard (0 for width zero).
  G_ViewSearchSlots.putRectSelectionOnClipboard = [](EditorSession* s) {
    if (!HasRectSelection(s)) return 0;
    return Document_Core::G_SetClipboardText(RectSelectionText(s)) ? 1 : -1;
  };
  EXPECT_EQ(RunRectClipboardTests(&report), 1) << report;
  EXPECT_EQ(report, "mode=test-rect-clipboard\r\ntest=rect_standard status=PASS\r\ntest=rect_ragged_padding status=PASS\r\n"
                    "test=rect_zero_width_untouched status=PASS\r\nstatus=PASS\r\n");
  EXPECT_EQ(clipboard, u"the user's text");
}

}  // namespace

#include "selfcheck/clipboard/clipboard_memory_bench.h"

namespace {

TEST_F(ClipboardRangeCheck, TheMemoryBenchmarkReadsTheRangeBackAndSaysWhatIsNotBuilt) {
  Install(true);
  std::string report;
  EXPECT_EQ(RunBenchClipboardMemory(&report), 0);  // the block copies are not built here
  EXPECT_EQ(report.rfind("mode=bench-clipboard-memory\r\nworkload=linear_copy selection_units=25000000 "
                         "theoretical_1x_bytes=50000002 rss_delta_bytes=", 0),
            0u)
      << report;
  EXPECT_NE(report.find(" status=PASS\r\nworkload=rect_copy status=FAIL not built\r\n"
                        "workload=csv_cell_copy status=FAIL not built\r\nstatus=FAIL\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(clipboard, u"the user's text");
}

}  // namespace
