// The stability suite's toolbar group: the judgements on one icon image (its fill limit, the accent
// icons' face corner and red symbol), and the whole group on the program's own toolbar and icons,
// which must pass and leave the theme colours and the icons as they were.
#include <gtest/gtest.h>

#include "core/document/settings_record.h"
#include "icons/toolbar_icons.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/toolbar_theme_checks.h"

namespace {

constexpr int kFace = Ui::Rgb(255, 255, 255);

// A 16 by 16 icon on the face with the first `filled` pixels (row by row) in `ink`, and the
// pixel at (sx, sy) in `sample` when that is not -1.
int Icon(int filled, int ink, int sx = 0, int sy = 0, int sample = -1) {
  const int image = Ui::CreateImage(Ui::Any, 16, 16, Ui::Rgba(255, 255, 255, 255));
  EXPECT_TRUE(Ui::StartDrawingImage(image));
  for (int i = 0; i < filled; ++i) Ui::Plot(i % 16, i / 16, ink);
  if (sample != -1) Ui::Plot(sx, sy, sample);
  Ui::StopDrawing();
  return image;
}

class ToolbarThemeChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig.Theme;
  }
  void TearDown() override {
    AppConfig.Theme = saved_;
    FreeToolbarIcons();
  }
  ThemeConfig saved_;
};

TEST_F(ToolbarThemeChecks, IconJudgements) {
  struct Case {
    int index, filled, ink, sx, sy, sample;
    const char* density;
    const char* accent;
  };
  const Case cases[] = {
      // 256 * 35 / 100 = 89 filled pixels pass, the 90th fails.
      {3, 89, Ui::Rgb(31, 35, 40), 0, 0, -1, "", ""},
      {3, 90, Ui::Rgb(31, 35, 40), 0, 0, -1, "Icon index 3 fill density too high (90/256 pixels filled)", ""},
      // Accent icons: a pure red sample passes; one in the icon colour fails with its alpha.
      {5, 0, 0, 7, 7, Ui::Rgb(255, 0, 0), "", ""},
      {5, 0, 0, 7, 7, Ui::Rgb(31, 35, 40), "", "Accent icon index 5 symbol is not red (got Hex=FF28231F)"},
      {22, 0, 0, 8, 10, Ui::Rgb(255, 115, 105), "", ""},
      {25, 0, 0, 8, 8, Ui::Rgb(200, 130, 0), "", "Accent icon index 25 symbol is not red (got Hex=FF0082C8)"},
      // A corner that is not the face: the symbol was not painted on the button face.
      {25, 1, Ui::Rgb(0, 0, 0), 8, 8, Ui::Rgb(255, 0, 0), "",
       "Accent icon index 25 background is not the button face (got Hex=0, expected Hex=FFFFFF)"},
  };
  for (const Case& c : cases) {
    const int image = Icon(c.filled, c.ink, c.sx, c.sy, c.sample);
    EXPECT_EQ(ToolbarIconDensityFailure(c.index, image, kFace), c.density) << c.index << " " << c.filled;
    EXPECT_EQ(ToolbarAccentIconFailure(c.index, image, kFace), c.accent) << c.index << " " << c.filled;
    Ui::FreeImage(image);
  }
  EXPECT_EQ(ToolbarAccentIconFailure(4, -1, kFace), "");  // no image: skipped
}

TEST_F(ToolbarThemeChecks, TheProgramsToolbarAndIconsPassAndTheColoursComeBack) {
  AppConfig.Theme.BgColor = Ui::Rgb(12, 34, 56);
  AppConfig.Theme.ToolbarIconFgColor = Ui::Rgb(200, 201, 202);
  StabilitySuiteRun run;
  RunToolbarThemeChecks(run);
  EXPECT_EQ(run.ok, 1);
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(AppConfig.Theme.BgColor, Ui::Rgb(12, 34, 56));
  EXPECT_EQ(AppConfig.Theme.ToolbarIconFgColor, Ui::Rgb(200, 201, 202));
  // The icons are painted on the editor's own face again.
  EXPECT_EQ(Ui::GetImagePixel(ToolbarIconImage(0), 0, 0) & 0xFFFFFF, Ui::Rgb(12, 34, 56));
}

}  // namespace
