// The favourites bar: chip geometry at scales 1 and 2.5, label shortening, the list operations
// that store and save at once, the favourites surviving settings.json, and the strip on the main
// window offscreen: shown with favourites, grown by a row, hidden and re-laid out when emptied.
#include "shell/favorites/favorites_bar.h"

#include <gtest/gtest.h>

#include "core/document/settings_record.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/favorites/favorites_layout.h"
#include "shell/window/main_window.h"
#include "shell/settings/settings_file.h"

namespace {

TEST(FavoritesLayout, ChipsWrapAndTheStripGrowsByOneRowAtBothScales) {
  for (const double scale : {1.0, 2.5}) {
    // The two scales exercise both sides of the maximum: at 1 the text with its padding wins, 13 +
    // 8 = 21 over 18, and at 2.5 the minimum wins, 45 over 13 + 20 = 33.
    const int chipHeight = std::max(13 + 2 * ScaledPx(4, scale), ScaledPx(18, scale));
    const int row = chipHeight + ScaledPx(3, scale);
    // Four chips of 100 device pixels of label fit a 600-pixel strip at scale 1 on one row.
    const int strip = int(600 / scale);
    FavoritesBarLayout one = LayoutFavoritesBar({100, 100, 100}, 13, strip, scale);
    ASSERT_EQ(one.chips.size(), 3u);
    EXPECT_EQ(one.chips[2].y, one.chips[0].y) << scale;
    // Padding above, one chip, padding below: 3 + 21 + 3 = 27 at scale 1. The second row then adds
    // 21 + 3 = 24 and makes 51.
    EXPECT_EQ(one.deviceHeight, ScaledPx(3, scale) + chipHeight + ScaledPx(3, scale)) << scale;
    FavoritesBarLayout two = LayoutFavoritesBar({100, 100, 100, 100, 100}, 13, strip, scale);
    EXPECT_EQ(two.deviceHeight, one.deviceHeight + row) << scale;
    // Searches for the first chip on a new row, so the test does not depend on how many chips fit
    // the first one.
    size_t wrapped = 0;
    while (wrapped < two.chips.size() && two.chips[wrapped].y == two.chips[0].y) ++wrapped;
    // This has to be fatal, since the next lines use the index.
    ASSERT_LT(wrapped, two.chips.size()) << scale;
    EXPECT_EQ(two.chips[wrapped].x, ScaledPx(4, scale)) << "a wrapped chip starts its row";
    EXPECT_EQ(two.chips[wrapped].y, two.chips[0].y + row);
    // The logical height may be rounded up but not down, or the strip would cut off the last
    // device pixels of the bottom row.
    EXPECT_GE(two.logicalHeight * scale, two.deviceHeight);
    // Never narrower than 32 scaled, never wider than the usable width minus the padding.
    FavoritesBarLayout sizes = LayoutFavoritesBar({0, 5000}, 13, strip, scale);
    EXPECT_EQ(sizes.chips[0].width, ScaledPx(32, scale));
    // At scale 1 that is 600 - 8 = 592 pixels for a label that asks for 5000.
    EXPECT_EQ(sizes.chips[1].width, ScaledPx(strip, scale) - 2 * ScaledPx(4, scale));
  }
  // An empty list has no height at all, not even the padding.
  EXPECT_EQ(LayoutFavoritesBar({}, 13, 600, 1).deviceHeight, 0);
}

TEST(FavoritesLayout, LabelsLoseOneCharacterARoundButFourNeverShrink) {
  // A made-up measure of 10 per character keeps the results exact and free of any font.
  auto width = [](const std::u16string& t) { return int(t.size()) * 10; };
  // Seven characters with the dots measure 70, which just fits, so the limit itself is allowed.
  EXPECT_EQ(ShortenChipLabel(u"abcdefghij", 70, width), u"abcd...");
  // One letter and the dots still measure 40, but shortening stops there even though the limit is
  // 10.
  EXPECT_EQ(ShortenChipLabel(u"abcdefghij", 10, width), u"a...");
  EXPECT_EQ(ShortenChipLabel(u"abcd", 5, width), u"abcd");
  EXPECT_EQ(FavoriteChipLabel("/x/y/notes.md"), u"notes.md");
  // Nothing follows the last slash, so the label falls back to the whole path.
  EXPECT_EQ(FavoriteChipLabel("/x/y/"), u"/x/y/");
  const std::vector<ChipRect> chips = {{4, 3, 50, 20}, {58, 3, 50, 20}};
  // Left and top edges belong to a chip, right and bottom edges do not. The first chip covers x 4
  // to 53, so 54 falls in the gap; y runs from 3 to 22, so 23 misses.
  EXPECT_EQ(HitTestChips(chips, 4, 3), 0);
  EXPECT_EQ(HitTestChips(chips, 54, 10), -1);
  EXPECT_EQ(HitTestChips(chips, 58, 22), 1);
  EXPECT_EQ(HitTestChips(chips, 58, 23), -1);
}

// The bar works on global favourites and settings. The fixture copies AppConfig, starts each test
// from defaults with an empty settings path, and puts everything back afterwards.
class FavoritesBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the defaults overwrite the configuration.
    saved_ = AppConfig;
    ConfigSetDefaults();
    G_SettingsPath.clear();
    RegisterFavoritesBar();
  }
  void TearDown() override {
    FreeFavoritesBar();
    // The test of the stored list needs no window, so the window clean-up runs only when a GUI
    // context exists.
    if (Ui::HasGuiContext()) {
      if (Ui::IsWindow(kMainWindow)) Ui::CloseWindow(kMainWindow);
      // Events left in the queue would be counted as layouts by a later test.
      while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
      }
    }
    G_FavoriteFiles.clear();
    G_FavoriteFilesJson = u"[]";
    G_ReplaceFavoriteFiles = nullptr;
    G_DrawFavoritesBar = nullptr;
    AppConfig = saved_;
    G_SettingsPath.clear();
  }
  ConfigState saved_;
};

TEST_F(FavoritesBar, ChangesAreStoredAndAPathWithControlCharactersSurvivesTheSettingsFile) {
  // The hex escape ends at the slash, which is no hex digit, so the path holds one tab and one
  // byte of value 1.
  const std::string odd = "/data/tab\there\x01/x.txt";
  AddFavoriteFile("/data/a.txt");
  AddFavoriteFile(odd);
  // A repeat, the same path with a doubled slash, and an empty path all leave the list at two
  // entries.
  AddFavoriteFile("/data/a.txt");
  AddFavoriteFile("/data//a.txt");
  AddFavoriteFile("");
  ASSERT_EQ(G_FavoriteFiles, (std::vector<std::string>{"/data/a.txt", odd}));
  EXPECT_EQ(G_FavoriteFilesJson, u"[\"/data/a.txt\",\"/data/tab\\there\\u0001/x.txt\"]");
  // What was saved comes back.
  G_FavoriteFiles.clear();
  // Memory is wiped so that the load can only succeed from what the add calls wrote; the test
  // never saves by itself.
  G_FavoriteFilesJson = u"[]";
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_FavoriteFiles, (std::vector<std::string>{"/data/a.txt", odd}));

  // These calls return 0 when they did something and 1 when they did not. The first entry cannot
  // go left, nor the last one right.
  EXPECT_EQ(MoveFavoriteLeft(0), 1);
  EXPECT_EQ(MoveFavoriteRight(1), 1);
  EXPECT_EQ(MoveFavoriteRight(0), 0);
  EXPECT_EQ(G_FavoriteFiles[0], odd);
  EXPECT_EQ(MoveFavoriteLeft(1), 0);
  EXPECT_EQ(G_FavoriteFiles[0], "/data/a.txt");
  // An index past the end is refused and removes nothing.
  EXPECT_EQ(RemoveFavoriteAt(5), 1);
  EXPECT_EQ(RemoveFavoriteAt(0), 0);
  EXPECT_EQ(G_FavoriteFiles, (std::vector<std::string>{odd}));
  G_FavoriteFiles.clear();
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_FavoriteFiles, (std::vector<std::string>{odd}));
  EXPECT_EQ(CopyFavoritePath(3), 1);
}

TEST_F(FavoritesBar, TheStripShowsGrowsAndHidesOnTheMainWindow) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
  CreateFavoritesBar(0);
  // The gadget exists from the start but stays hidden with height 0 until there is a favourite.
  const int strip = FavoritesBarGadget();
  ASSERT_GE(strip, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(strip));
  EXPECT_EQ(GetFavoritesBarHeight(), 0);
  SetFavoritesBarPlacement(0, 300);
  AddFavoriteFile("/d/abcd");
  // A hidden main window excuses a strip that does not report itself visible.
  EXPECT_TRUE(Ui::IsGadgetVisible(strip) || !Ui::IsWindowVisible(kMainWindow));
  const int oneRow = GetFavoritesBarHeight();
  EXPECT_GT(oneRow, 0);
  // Empties the queue, so that the size events counted below come from the added rows and not from
  // the first favourite.
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  for (int i = 0; i < 8; ++i) AddFavoriteFile("/d/a-rather-long-file-name-" + std::to_string(i) + ".txt");
  // This is a reference to the bar's own list, so it is read only while the favourites stay as
  // they are.
  const std::vector<ChipRect>& chips = FavoriteChipRects();
  ASSERT_EQ(chips.size(), 9u);
  EXPECT_GT(chips.back().y, chips.front().y) << "the chips wrap";
  EXPECT_GT(GetFavoritesBarHeight(), oneRow);
  int layouts = 0;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None)
    if (Ui::CurrentEvent().kind == Ui::Ev_SizeWindow) ++layouts;
  EXPECT_GE(layouts, 1) << "a height change asks for a layout";
  // Hover repaints when the chip under the mouse changes; leaving clears it.
  HandleFavoritesBarEvent(Ui::TypeMouseMove, strip, chips[1].x + 1, chips[1].y + 1);
  EXPECT_EQ(FavoritesHoverIndex(), 1);
  HandleFavoritesBarEvent(Ui::TypeMouseLeave, strip, 0, 0);
  EXPECT_EQ(FavoritesHoverIndex(), -1);
  EXPECT_EQ(CopyFavoritePath(0), 0);
  EXPECT_EQ(Ui::GetClipboardText(), u"/d/abcd");
  while (!G_FavoriteFiles.empty()) RemoveFavoriteAt(0);
  EXPECT_EQ(GetFavoritesBarHeight(), 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(strip));
  // The earlier loop drained the queue, so this count belongs to what followed it, ending with the
  // strip being hidden.
  layouts = 0;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None)
    if (Ui::CurrentEvent().kind == Ui::Ev_SizeWindow) ++layouts;
  EXPECT_GE(layouts, 1);
}

}  // namespace
