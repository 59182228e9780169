// Standard gadgets: texts, states and items, events and their filters, properties, the virtual
// list's on-demand texts, and the clipboard.
#include <algorithm>
#include <set>

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/window_helpers.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Creation calls return the gadget's number, or -1 when they create nothing: 6 is already in use,
// window 99 does not exist, and 12345 is no parent. The braces hold window, parent (-1 for none),
// x, y, width and height. Window 1 has to be there already, so the tests rely on the fixture for
// it.
TEST_F(UiTest, GadgetNumbersAndGeometry) {
  EXPECT_EQ(Ui::ButtonGadget(6, {1, -1, 5, 6, 70, 24}, u"Find"), 6);
  EXPECT_EQ(Ui::ButtonGadget(6, {1, -1, 5, 6, 70, 24}, u"Again"), -1) << "number taken";
  EXPECT_EQ(Ui::ButtonGadget(7, {99, -1, 5, 6, 70, 24}, u"No window"), -1);
  EXPECT_EQ(Ui::ButtonGadget(7, {1, 12345, 5, 6, 70, 24}, u"No parent"), -1);
  // With Ui::Any the number is picked by the call and has to be read from the result. The check is
  // an ASSERT because gadget 8 needs this number as its parent.
  const int box = Ui::ContainerGadget(Ui::Any, {1, -1, 100, 100, 200, 100});
  ASSERT_GE(box, 0);
  EXPECT_EQ(Ui::TextGadget(8, {1, box, 3, 4, 50, 20}, u"inside"), 8);
  // Positions count from the container's corner: the container sits at x 100, yet its child
  // reports 3, not 103.
  EXPECT_EQ(Ui::GadgetX(8), 3);
  // An argument of -1 leaves that value alone, so x stays 5 and the height stays 24, while y
  // becomes 40 and the width 90.
  Ui::ResizeGadget(6, -1, 40, 90, -1);
  EXPECT_EQ(Ui::GadgetX(6), 5);
  EXPECT_EQ(Ui::GadgetY(6), 40);
  EXPECT_EQ(Ui::GadgetWidth(6), 90);
  EXPECT_EQ(Ui::GadgetHeight(6), 24);
  Ui::HideGadget(6, true);
  EXPECT_FALSE(Ui::IsGadgetVisible(6));
  Ui::DisableGadget(6, true);
  EXPECT_FALSE(Ui::IsGadgetEnabled(6));
  // Freeing a container frees what it holds.
  Ui::FreeGadget(box);
  EXPECT_FALSE(Ui::IsGadget(box));
  EXPECT_FALSE(Ui::IsGadget(8));
  Ui::SetGadgetText(8, u"ignored");   // dead numbers do nothing
  EXPECT_EQ(Ui::GetGadgetText(8), u"");
  // No expectation follows, because returning normally with a dead number is all that is tested.
  Platform_Input::BringGadgetToTop(8);
}

TEST_F(UiTest, TextsStatesAndItems) {
  ASSERT_EQ(Ui::StringGadget(3, {1, -1, 0, 0, 100, 24}, u"start"), 3);
  Ui::SetGadgetText(3, u"naïve ✓");
  EXPECT_EQ(Ui::GetGadgetText(3), u"naïve ✓");
  ASSERT_EQ(Ui::CheckBoxGadget(11, {1, -1, 0, 30, 100, 24}, u"Match case"), 11);
  Ui::SetGadgetState(11, 1);
  EXPECT_EQ(Ui::GetGadgetState(11), 1);
  ASSERT_EQ(Ui::ComboBoxGadget(94, {1, -1, 0, 60, 100, 24}), 94);
  // Position -1 appends and position 0 inserts in front, so the list ends up as zero, one, two,
  // three.
  for (const char16_t* t : {u"one", u"two", u"three"}) Ui::AddGadgetItem(94, -1, t);
  Ui::AddGadgetItem(94, 0, u"zero");
  EXPECT_EQ(Ui::CountGadgetItems(94), 4);
  // For a combo box the state is the zero-based index of the selected item and the gadget's text
  // is that item's text, so index 2 reads "two".
  Ui::SetGadgetState(94, 2);
  EXPECT_EQ(Ui::GetGadgetText(94), u"two");
  // Removing the first item moves the others up by one, which puts "one" at index 0.
  Ui::RemoveGadgetItem(94, 0);
  EXPECT_EQ(Ui::GetGadgetItemText(94, 0), u"one");
  ASSERT_EQ(Ui::SpinGadget(310, {1, -1, 0, 90, 100, 24}, 1, 16), 310);
  Ui::SetGadgetState(310, 99);
  EXPECT_EQ(Ui::GetGadgetState(310), 16) << "held to the range";
  ASSERT_EQ(Ui::PanelGadget(50, {1, -1, 0, 120, 200, 100}), 50);
  const int tab0 = Ui::AddPanelTab(50, Ui::Any, u"General");
  const int tab1 = Ui::AddPanelTab(50, Ui::Any, u"Editor");
  ASSERT_GE(tab1, 0);
  // A gadget goes onto a tab by naming the number AddPanelTab returned as its parent. The panel's
  // state and item texts go by tab position instead, so state 1 below means the second tab,
  // whatever its number.
  EXPECT_EQ(Ui::ButtonGadget(51, {1, tab1, 5, 5, 60, 20}, u"On tab"), 51);
  Ui::SetGadgetState(50, 1);
  EXPECT_EQ(Ui::GetGadgetState(50), 1);
  EXPECT_EQ(Ui::GetGadgetItemText(50, 0), u"General");
  EXPECT_NE(tab0, tab1);
  ASSERT_EQ(Ui::ProgressBarGadget(60, {1, -1, 0, 230, 100, 10}, 0, 100), 60);
  Ui::SetGadgetState(60, 42);
  EXPECT_EQ(Ui::GetGadgetState(60), 42);
  Ui::SetGadgetColor(3, Ui::Color_Back, Ui::Rgb(30, 30, 30));
  EXPECT_EQ(Ui::GetGadgetColor(3, Ui::Color_Back), Ui::Rgb(30, 30, 30));
  // A colour that was never set reads as -1, which tells it apart from black.
  EXPECT_EQ(Ui::GetGadgetColor(3, Ui::Color_Front), -1);
}

TEST_F(UiTest, AColouredGadgetStillLooksDisabled) {
  ASSERT_EQ(Ui::ButtonGadget(7, {1, -1, 0, 0, 120, 30}, u"WWWW"), 7);
  Ui::SetGadgetColor(7, Ui::Color_Back, Ui::Rgb(30, 30, 30));
  Ui::SetGadgetColor(7, Ui::Color_Front, Ui::Rgb(250, 250, 250));
  // The brightest text pixel of the button's face: the caption's colour.
  auto brightest = [] {
    // Each call grabs the button anew into an image of its own, which is why the lambda frees it
    // before returning. Both colours set above are greys, so the red channel alone measures
    // brightness: 30 for the face, 250 for the caption.
    const int img = Ui::GrabGadgetImage(7, Ui::Any);
    int best = 0;
    for (int y = 0; y < Ui::ImageHeight(img); ++y)
      for (int x = 0; x < Ui::ImageWidth(img); ++x) best = std::max(best, Ui::RedOf(Ui::GetImagePixel(img, x, y)));
    Ui::FreeImage(img);
    return best;
  };
  const int enabled = brightest();
  Ui::DisableGadget(7, true);
  const int disabled = brightest();
  EXPECT_GT(enabled, 200);
  // The margin keeps small rendering differences from passing as dimming: if the enabled caption
  // measures 250, the disabled one has to stay below 210.
  EXPECT_LT(disabled, enabled - 40) << "the disabled caption is drawn dimmer";
}

TEST_F(UiTest, ChangesAndClicksBecomeGadgetEvents) {
  ASSERT_EQ(Ui::StringGadget(27, {1, -1, 0, 0, 100, 24}, u""), 27);
  ASSERT_EQ(Ui::ButtonGadget(6, {1, -1, 0, 30, 70, 24}, u"Go"), 6);
  // Empties the queue, so that the counts below cover just the simulated input and nothing left
  // from creating the gadgets.
  TakeAll();
  Ui::SetActiveGadget(27);
  Ui::SimulateKey(1, 27, Ui::VK_A, u"a");
  Ui::SimulateKey(1, 27, Ui::VK_Down);
  Ui::SimulateMouse(6, Ui::Mouse_Click, 5, 5);
  const auto all = TakeAll();
  // Two keys are pressed but only the "a" alters the text. The Down key therefore adds a key-down
  // event and no change event.
  EXPECT_EQ(GadgetEvents(all, 27, Ui::TypeChange).size(), 1u);
  EXPECT_EQ(Ui::GetGadgetText(27), u"a");
  const auto keys = GadgetEvents(all, 27, Ui::TypeKeyDown);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].data, Ui::VK_Down) << "a field's key-down carries the key code";
  EXPECT_EQ(GadgetEvents(all, 6, Ui::TypeLeftClick).size(), 1u);
}

// The filter works key by key: the "x" between the digits is refused without disturbing what was
// typed before it or after it, leaving "42".
TEST_F(UiTest, NumericFieldsTakeDigitsOnly) {
  ASSERT_EQ(Ui::StringGadget(310, {1, -1, 0, 0, 100, 24}, u"", Ui::String_Numeric), 310);
  Ui::SetActiveGadget(310);
  Ui::SimulateKey(1, 310, '4', u"4");
  Ui::SimulateKey(1, 310, 'X', u"x");
  Ui::SimulateKey(1, 310, '2', u"2");
  EXPECT_EQ(Ui::GetGadgetText(310), u"42");
}

TEST_F(UiTest, EventFiltersSeeEventsFirstAndPassOnTheRest) {
  ASSERT_EQ(Ui::ButtonGadget(6, {1, -1, 0, 30, 70, 24}, u"Go"), 6);
  ASSERT_EQ(Ui::StringGadget(27, {1, -1, 0, 0, 100, 24}, u""), 27);
  int firstSaw = 0, secondSaw = 0;
  // Setting a filter returns the one it replaces. None was set before, so the result is empty and
  // converts to false. A filter that returns true stops the event from reaching the queue.
  EXPECT_FALSE(Ui::SetGadgetEventFilter(6, [&firstSaw](const Ui::UiEvent& e) {
    ++firstSaw;
    return e.type == Ui::TypeLeftClick;   // swallows clicks
  }));
  // Setting an empty filter removes the first one and hands it back, so that the next filter can
  // wrap it.
  Ui::GadgetEventFilter previous = Ui::SetGadgetEventFilter(6, {});
  ASSERT_TRUE(previous);
  Ui::SetGadgetEventFilter(6, [&secondSaw, previous](const Ui::UiEvent& e) {
    ++secondSaw;
    return previous(e);   // passes everything on
  });
  Ui::SetGadgetProperty(6, "OldProc", 7);
  EXPECT_EQ(Ui::GetGadgetProperty(6, "OldProc"), 7);
  EXPECT_TRUE(Ui::HasGadgetProperty(6, "OldProc"));
  Ui::RemoveGadgetProperty(6, "OldProc");
  EXPECT_FALSE(Ui::HasGadgetProperty(6, "OldProc"));
  // A missing property reads as 0, just like one stored as 0, so only HasGadgetProperty can tell
  // the two apart.
  EXPECT_EQ(Ui::GetGadgetProperty(6, "OldProc"), 0);
  TakeAll();
  Ui::SimulateMouse(6, Ui::Mouse_Click, 5, 5);
  EXPECT_TRUE(GadgetEvents(TakeAll(), 6, Ui::TypeLeftClick).empty());
  EXPECT_GE(secondSaw, 1);
  // The second filter calls the first for each event it sees, so the counts must match. The click
  // stays swallowed because the first filter's result is passed back.
  EXPECT_EQ(firstSaw, secondSaw);
}

TEST_F(UiTest, AVirtualListOfTenMillionRowsAsksOnlyForTheRowsItShows) {
  ASSERT_EQ(Ui::VirtualListGadget(16, {1, -1, 0, 0, 380, 200}, {u"File", u"Line"}, {200, 80}), 16);
  // The set is ordered, so its first and last elements are the lowest and highest rows asked for.
  std::set<int64_t> asked;
  int calls = 0;
  Ui::SetVirtualListProvider(16, [&](int64_t row, int column) {
    asked.insert(row);
    ++calls;
    return column == 0 ? u"row" : u"1";
  });
  Ui::SetVirtualListRowCount(16, 10'000'000);
  EXPECT_EQ(Ui::VirtualListRowCount(16), 10'000'000);
  const int visible = Ui::VirtualListVisibleRows(16);
  ASSERT_GT(visible, 3);
  ASSERT_LT(visible, 50);
  const int shot = Ui::GrabGadgetImage(16, Ui::Any);
  ASSERT_GE(shot, 0);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(*asked.begin(), 0);
  // Row index "visible" is allowed as well, one past the full rows, since a partly shown row may
  // need its text. That makes visible + 1 rows, and with 10 visible rows the call limit below is 2
  // * 2 * 11 = 44.
  EXPECT_LE(*asked.rbegin(), visible);
  EXPECT_LE(calls, 2 * 2 * (visible + 1)) << "two columns, at most a paint or two";

  asked.clear();
  // The state is the selected row. Selecting one far down must also scroll it into view, so the
  // top row may lie at most one page above it.
  Ui::SetGadgetState(16, 9'999'990);
  EXPECT_EQ(Ui::GetGadgetState(16), 9'999'990);
  EXPECT_GE(Ui::VirtualListTopRow(16), 9'999'990 - visible);
  Ui::GrabGadgetImage(16, shot);
  ASSERT_FALSE(asked.empty());
  EXPECT_GE(*asked.begin(), 9'999'990 - visible);
  // Rows count from 0, so the last valid one is the row count less one; the provider must not be
  // asked beyond it.
  EXPECT_LE(*asked.rbegin(), 9'999'999);

  // Keys move the selection and report a change.
  TakeAll();
  Ui::SetActiveGadget(16);
  Ui::SimulateKey(1, 16, Ui::VK_Up);
  EXPECT_EQ(Ui::GetGadgetState(16), 9'999'989);
  EXPECT_EQ(GadgetEvents(TakeAll(), 16, Ui::TypeChange).size(), 1u);
  Ui::SetVirtualListRowCount(16, 5);
  EXPECT_EQ(Ui::GetGadgetState(16), -1) << "a selection past the end is dropped";
  Ui::FreeImage(shot);
}

TEST_F(UiTest, ClipboardTextRoundTrips) {
  // The last character lies outside the basic plane and takes two char16_t units, so the round
  // trip also covers a surrogate pair.
  const std::u16string text = u"line 1\nzweite Zeile é ✓ \U0001F600";
  ASSERT_TRUE(Ui::SetClipboardText(text));
  EXPECT_TRUE(Ui::ClipboardHasText());
  EXPECT_EQ(Ui::GetClipboardText(), text);
  // Shared, the text stays as it was when the clipboard takes another.
  size_t size = 0;
  // The size counts char16_t units, and the copy below is built from pointer and size without
  // relying on a terminator.
  const std::shared_ptr<const char16_t> shared = Ui::GetClipboardTextShared(&size);
  ASSERT_TRUE(shared);
  ASSERT_TRUE(Ui::SetClipboardText(u"other"));
  EXPECT_EQ(std::u16string(shared.get(), size), text);
  Ui::ClearClipboard();
  EXPECT_FALSE(Ui::ClipboardHasText());
  EXPECT_EQ(Ui::GetClipboardText(), u"");
  // With no text on the clipboard the pointer is null and the size is set to 0, overwriting the
  // length left from the earlier call.
  EXPECT_FALSE(Ui::GetClipboardTextShared(&size));
  EXPECT_EQ(size, 0u);
}

TEST_F(UiTest, AJoinedPasteFieldDropsLineBreaksOnEveryPasteRoad) {
  ASSERT_EQ(Ui::StringGadget(3, {1, -1, 0, 0, 200, 24}, u"", Ui::String_JoinPastedLines), 3);
  ASSERT_EQ(Ui::StringGadget(4, {1, -1, 0, 30, 200, 24}, u""), 4);
  // Holds a CR LF pair in the middle and a lone LF at the end; both must go, and no space takes
  // their place.
  ASSERT_TRUE(Ui::SetClipboardText(u"two\r\nwords\n"));
  Ui::SetActiveGadget(3);
  Ui::SimulateKey(1, 3, Ui::KeyCtrl | 'V');
  EXPECT_EQ(Ui::GetGadgetText(3), u"twowords");
  Ui::SimulateKey(1, 3, Ui::KeyShift | Ui::VK_Insert);
  EXPECT_EQ(Ui::GetGadgetText(3), u"twowordstwowords");
  ASSERT_TRUE(Ui::GadgetEditRequest(3, Ui::EditRequest_SelectAll));
  ASSERT_TRUE(Ui::GadgetEditRequest(3, Ui::EditRequest_Paste));  // in place of the selection
  EXPECT_EQ(Ui::GetGadgetText(3), u"twowords");
  // A single undo brings back the replaced selection and takes out the pasted text together.
  ASSERT_TRUE(Ui::GadgetEditRequest(3, Ui::EditRequest_Undo));  // one undoable edit
  EXPECT_EQ(Ui::GetGadgetText(3), u"twowordstwowords");
  Ui::ClearClipboard();
  Ui::SimulateKey(1, 3, Ui::KeyCtrl | 'V');  // an empty clipboard pastes nothing
  EXPECT_EQ(Ui::GetGadgetText(3), u"twowordstwowords");
  Ui::SetActiveGadget(4);
  ASSERT_TRUE(Ui::SetClipboardText(u"plain\nfield"));
  ASSERT_TRUE(Ui::GadgetEditRequest(4, Ui::EditRequest_Paste));
  EXPECT_NE(Ui::GetGadgetText(4), u"plainfield");  // an ordinary field is left as the toolkit has it
  Ui::ClearClipboard();
}


TEST_F(UiTest, TheCharacterOfATextGadgetUnderAPoint) {
  ASSERT_EQ(Ui::TextGadget(330, {1, -1, 0, 0, 400, 24}, u"Line: 1    Enc: UTF-8", Ui::Text_Border), 330);
  int last = -1, x = 0;
  for (; x < 400; ++x) {
    const int index = Ui::GadgetTextIndexAt(330, x);
    // Negative results before the first hit are skipped, as the border may come before the text.
    // The first negative after a hit marks the end of the text and stops the walk, leaving x
    // there.
    if (index < 0 && last >= 0) break;
    if (index >= 0) {
      EXPECT_GE(index, last) << "indexes grow with x";
      last = index;
    }
  }
  // The text has 21 characters, the four spaces in a row included, so the last index is 20.
  EXPECT_EQ(last, 20) << "the last character is reached";
  EXPECT_LT(x, 400) << "beside the text there is none";
  EXPECT_EQ(Ui::GadgetTextIndexAt(330, -3), -1);
  ASSERT_EQ(Ui::TextGadget(331, {1, -1, 0, 30, 400, 24}, u"right", Ui::Text_Right), 331);
  EXPECT_EQ(Ui::GadgetTextIndexAt(331, 390), -1) << "only left-aligned texts are measured";
}

}  // namespace
