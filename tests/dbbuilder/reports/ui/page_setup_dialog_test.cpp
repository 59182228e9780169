// The Page Setup dialog on the offscreen platform, driven through its gadgets: the parent held
// disabled, the paper, orientation and Custom rules in the fields, the record written only on a
// valid OK, the status line on invalid values, and the preview's margin box.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/reports/ui/pagesetup/page_setup_dialog.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

using namespace Dbb;
using DialogTest::Do;
using DialogTest::NthGadget;

namespace {

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// The dialog's gadgets by kind in the order it makes them.
struct Fields {
  // Gadgets are found by kind and creation order, so adding or reordering a combo box, option or
  // text field in the dialog shifts these indexes. Each script step builds its own Fields from the
  // window it is handed.
  explicit Fields(int window)
      : paper(NthGadget(window, Ui::Gadget_ComboBox, 0)),
        scale(NthGadget(window, Ui::Gadget_ComboBox, 1)),
        portrait(NthGadget(window, Ui::Gadget_Option, 0)),
        landscape(NthGadget(window, Ui::Gadget_Option, 1)),
        width(NthGadget(window, Ui::Gadget_String, 0)),
        height(NthGadget(window, Ui::Gadget_String, 1)),
        left(NthGadget(window, Ui::Gadget_String, 2)),
        right(NthGadget(window, Ui::Gadget_String, 3)),
        status(LastText(window)) {}
  // The status line is the last label the dialog makes.
  static int LastText(int window) {
    // Stays -1 when the window has no label; otherwise each later label replaces the one before.
    int last = -1;
    for (int g : Ui::WindowGadgets(window))
      if (Ui::GadgetKindOf(g) == Ui::Gadget_Text) last = g;
    return last;
  }
  int paper, scale, portrait, landscape, width, height, left, right, status;
  // Joins the two fields as they are displayed, so the expectations check the rounding to one
  // decimal too, as in "595.3 x 841.9".
  std::string Size() const { return U8(Ui::GetGadgetText(width)) + " x " + U8(Ui::GetGadgetText(height)); }
};

class PageSetupDialogTest : public ::testing::Test {
 protected:
  // The paper list is a global table that the dialog's combo box depends on, so it is filled
  // before any dialog opens and emptied again in TearDown.
  void SetUp() override {
    RegisterPaperSizes();
    owner = Ui::OpenWindow(Ui::Any, 0, 0, 640, 480, u"Owner", 0);
    ASSERT_GE(owner, 0);
  }
  void TearDown() override {
    // The hook is global and would otherwise still be set when the next test runs a modal window.
    Ui::SetModalIdleHook({});
    // The owner is still -1 if opening it failed, because TearDown runs even after a failed
    // assertion in SetUp.
    if (Ui::IsWindow(owner)) Ui::CloseWindow(owner);
    PaperSizes.clear();
  }
  int owner = -1;
};

TEST_F(PageSetupDialogTest, PaperAndOrientationFillTheFieldsAndOkWritesTheRecord) {
  ReportPageSetup record;
  // The leading space and the capital are deliberate: the dialog must still match this to the
  // Letter entry, index 1 in the list.
  record.preset = u" Letter";
  record.width = 612;
  record.height = 792;
  record.orientation = u"portrait";
  bool ownerDisabled = false;
  std::string title, opened, customSize, letterLandscape, a4Landscape, a4Portrait;
  bool customEnabled = false, othersDisabled = false;
  int64_t paperShown = -1;
  // PageSetupDialog does not return until it is closed, so the steps run from inside it, one after
  // another. A step changes a gadget and the next one reads the outcome, once the dialog has
  // handled the change. Values are captured into locals and checked after the dialog has returned.
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        ownerDisabled = !Ui::IsWindowEnabled(owner);
        const Fields f(w);
        paperShown = Ui::GetGadgetState(f.paper);
        opened = f.Size();
        Ui::SetGadgetState(f.paper, 5);  // Custom
      }),
      Do([&](int w) {
        const Fields f(w);
        customSize = f.Size();
        customEnabled = Ui::IsGadgetEnabled(f.width) && Ui::IsGadgetEnabled(f.height);
        // A simulated click goes through the dialog's own event handling, as a user's would; 5,5
        // is a point inside the option gadget.
        Ui::SimulateMouse(f.landscape, Ui::Mouse_Click, 5, 5);
      }),
      Do([&](int w) {
        const Fields f(w);
        Ui::SetGadgetState(f.paper, 1);  // Letter under Landscape
      }),
      Do([&](int w) {
        const Fields f(w);
        letterLandscape = f.Size();
        othersDisabled = !Ui::IsGadgetEnabled(f.width) && !Ui::IsGadgetEnabled(f.height);
        // Entry 0 is A4, picked while Landscape is still on, so its sides must come out swapped as
        // 841.9 x 595.3.
        Ui::SetGadgetState(f.paper, 0);
      }),
      Do([&](int w) {
        const Fields f(w);
        a4Landscape = f.Size();
        Ui::SimulateMouse(f.portrait, Ui::Mouse_Click, 5, 5);
      }),
      Do([&](int w) {
        const Fields f(w);
        a4Portrait = f.Size();
        // Only the right margin is edited, which lets the checks tell a written field (40) from
        // one left at its default (36).
        Ui::SetGadgetText(f.right, u"40");
        Ui::SetGadgetState(f.scale, 1);
        DialogTest::Click(w, u"OK");
      }),
  });
  EXPECT_EQ(PageSetupDialog(owner, &record), 1);
  // Guards the checks below: a step that never ran would leave its captured values at their
  // initial state.
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(title, "Page Setup");
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(Ui::IsWindowEnabled(owner));
  EXPECT_EQ(paperShown, 1);
  EXPECT_EQ(opened, "612.0 x 792.0");
  // Going from Letter to Custom keeps the numbers and only unlocks the two size fields.
  EXPECT_EQ(customSize, "612.0 x 792.0");
  EXPECT_TRUE(customEnabled);
  EXPECT_EQ(letterLandscape, "792.0 x 612.0");
  EXPECT_TRUE(othersDisabled);
  EXPECT_EQ(a4Landscape, "841.9 x 595.3");
  EXPECT_EQ(a4Portrait, "595.3 x 841.9");
  // The record gets the preset's lower-case key, and its size is the one-decimal value shown in
  // the fields.
  EXPECT_EQ(U8(record.preset), "a4");
  EXPECT_EQ(U8(record.orientation), "portrait");
  EXPECT_DOUBLE_EQ(record.width, 595.3);
  EXPECT_DOUBLE_EQ(record.height, 841.9);
  EXPECT_EQ(record.margin_right, 40);
  EXPECT_EQ(record.margin_left, 36);
  EXPECT_EQ(record.scale_mode, kScaleActualSize);
  EXPECT_EQ(U8(record.scale_mode_name), "actual_size");
}

TEST_F(PageSetupDialogTest, InvalidValuesKeepItOpenAndCancelKeepsTheRecord) {
  ReportPageSetup record;
  // Upper case on purpose: the orientation is matched without regard to case, so the Landscape
  // option must come up selected.
  record.orientation = u"LANDSCAPE";
  record.width = 842;
  record.height = 595;
  int64_t landscapeShown = 0;
  std::string status;
  bool stillOpen = false;
  DialogTest::DialogScript script({
      Do([&](int w) {
        const Fields f(w);
        landscapeShown = Ui::GetGadgetState(f.landscape);
        Ui::SetGadgetText(f.left, u"-1");
        DialogTest::Click(w, u"OK");
      }),
      Do([&](int w) {
        // Reaching this step with the same title shows that the OK before it did not close the
        // dialog.
        stillOpen = U8(Ui::GetWindowTitle(w)) == "Page Setup";
        status = U8(Ui::GetGadgetText(Fields(w).status));
        DialogTest::Click(w, u"Cancel");
      }),
  });
  EXPECT_EQ(PageSetupDialog(owner, &record), 0);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(landscapeShown, 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(status, "Margins cannot be negative.");
  // The rejected -1 was never copied to the record: the margin keeps its default of 36.
  EXPECT_EQ(record.margin_left, 36);
  EXPECT_EQ(record.width, 842);
  EXPECT_TRUE(Ui::IsWindowEnabled(owner));
  // Without a record the call has to return 0 by itself, since no script is left to press a
  // button.
  EXPECT_EQ(PageSetupDialog(owner, nullptr), 0);
}

// The longest messages (the margins') are shown whole: the status line wraps them onto two lines
// beside the buttons instead of cutting them at its right end.
TEST_F(PageSetupDialogTest, TheStatusLineShowsTheWholeMessage) {
  ReportPageSetup record;
  std::string status;
  bool fits = false;
  DialogTest::DialogScript script({
      Do([&](int w) {
        const Fields f(w);
        // 1300.5 + 1300.5 = 2601.0, just over the sheet width of 2600.0, which gives a long
        // message with both numbers in it.
        Ui::SetGadgetText(f.left, u"1300.5");
        Ui::SetGadgetText(f.right, u"1300.5");
        Ui::SetGadgetText(f.width, u"2600.0");
        DialogTest::Click(w, u"OK");
      }),
      Do([&](int w) {
        const int line = Fields(w).status;
        status = U8(Ui::GetGadgetText(line));
        // Comparing the text alone would not notice a message cut off on screen, so the gadget is
        // also asked whether its text fits.
        fits = Ui::GadgetTextFits(line);
        DialogTest::Click(w, u"Cancel");
      }),
  });
  EXPECT_EQ(PageSetupDialog(owner, &record), 0);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(status, "Horizontal margins (2601.0 pt) exceed or equal sheet width (2600.0 pt).");
  EXPECT_TRUE(fits);
}

TEST_F(PageSetupDialogTest, PreviewDrawsAMarginBoxOnlyWhenThereIsRoomForIt) {
  const int canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{owner, -1, 0, 0, 205, 355});
  ASSERT_GE(canvas, 0);
  // Grabs the canvas anew on each call and returns the colours of its middle pixel and of one near
  // the top left corner. The mask keeps the low 24 bits, so a value in the top byte cannot upset
  // the comparison with Rgb.
  const auto centre = [&] {
    const int image = Ui::GrabGadgetImage(canvas, Ui::Any);
    const int pixel = Ui::GetImagePixel(image, Ui::ImageWidth(image) / 2, Ui::ImageHeight(image) / 2);
    const int corner = Ui::GetImagePixel(image, 1, 1);
    Ui::FreeImage(image);
    return std::make_pair(pixel & 0xFFFFFF, corner & 0xFFFFFF);
  };
  // Margins of 36 leave 523 x 770 of the 595 x 842 sheet, so the middle pixel has the margin box's
  // tint while the corner shows the dark backdrop around the sheet.
  DrawPageSetupPreview(canvas, 595, 842, 36, 36, 36, 36);
  EXPECT_EQ(centre().first, Ui::Rgb(238, 245, 255));
  EXPECT_EQ(centre().second, Ui::Rgb(35, 38, 46));
  // 300 + 295 = 595 uses up the whole sheet width. No room is left for a box, and the middle shows
  // the plain white sheet.
  DrawPageSetupPreview(canvas, 595, 842, 300, 36, 295, 36);
  EXPECT_EQ(centre().first, Ui::Rgb(255, 255, 255));
  DrawPageSetupPreview(-1, 595, 842, 0, 0, 0, 0);  // no canvas: nothing
}

}  // namespace
