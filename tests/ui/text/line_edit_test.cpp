// A text field's programmatic text waits beside the widget until something needs it there: it
// reads back at once, each change is announced once and at once, and whatever the widget then
// does (paint, keys, the focus, edit requests, the placeholder's look) is what it did when the
// text went straight in.
#include <string>
#include <vector>

#include "platform/ui/text/ui_line_edit.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_private.h"
#include "tests/ui/ui_fixture.h"

namespace {

Ui::Detail::LineEdit* WidgetOf(int gadget) {
  Ui::Detail::GadgetRec* g = Ui::Detail::FindGadget(gadget);
  return g ? dynamic_cast<Ui::Detail::LineEdit*>(g->widget.data()) : nullptr;
}

// The gadget's pixels, row by row.
std::vector<int> Pixels(int gadget) {
  const int img = Ui::GrabGadgetImage(gadget, Ui::Any);
  std::vector<int> out;
  for (int y = 0; y < Ui::ImageHeight(img); ++y)
    for (int x = 0; x < Ui::ImageWidth(img); ++x) out.push_back(Ui::GetImagePixel(img, x, y));
  Ui::FreeImage(img);
  return out;
}

TEST_F(UiTest, ASetTextReadsBackAtOnceAndIsAnnouncedOncePerChange) {
  ASSERT_EQ(Ui::StringGadget(3, {1, -1, 0, 0, 200, 24}, u"first"), 3);
  ASSERT_EQ(Ui::StringGadget(4, {1, -1, 0, 30, 200, 24}, u""), 4);
  Ui::SetActiveGadget(4);
  Ui::FlushToolkit();
  TakeAll();
  for (const char16_t* text : {u"second", u"third", u"third", u"naïve ✓ \U0001F600"}) {
    Ui::SetGadgetText(3, text);
    EXPECT_EQ(Ui::GetGadgetText(3), text);
  }
  EXPECT_TRUE(WidgetOf(3)->HasWaitingText()) << "an unfocused field lays its text out later";
  EXPECT_EQ(WidgetOf(3)->text(), QString::fromUtf16(u"first"));
  EXPECT_EQ(GadgetEvents(TakeAll(), 3, Ui::TypeChange).size(), 3u) << "the unchanged set announces nothing";
  // The widget takes the text when it is painted, and announces nothing more then.
  Pixels(3);
  EXPECT_FALSE(WidgetOf(3)->HasWaitingText());
  EXPECT_EQ(WidgetOf(3)->text(), QString::fromUtf16(u"naïve ✓ \U0001F600"));
  EXPECT_TRUE(GadgetEvents(TakeAll(), 3, Ui::TypeChange).empty());
  // A focused field takes it at once.
  Ui::SetGadgetText(4, u"now");
  EXPECT_FALSE(WidgetOf(4)->HasWaitingText());
  EXPECT_EQ(GadgetEvents(TakeAll(), 4, Ui::TypeChange).size(), 1u);
}

TEST_F(UiTest, AFieldWhoseTextWaitedPaintsAsOneGivenItAtOnce) {
  ASSERT_EQ(Ui::StringGadget(5, {1, -1, 0, 0, 200, 24}, u"Total: 1,250.50"), 5);
  ASSERT_EQ(Ui::StringGadget(6, {1, -1, 0, 30, 200, 24}, u"old"), 6);
  ASSERT_EQ(Ui::StringGadget(7, {1, -1, 0, 60, 200, 24}, u"old"), 7);
  Ui::FlushToolkit();
  Ui::SetGadgetText(6, u"Total: 1,250.50");
  EXPECT_EQ(Pixels(6), Pixels(5));
  // Hidden while it was set: shown, it paints the text too.
  Ui::HideGadget(7, true);
  Ui::SetGadgetText(7, u"Total: 1,250.50");
  Ui::FlushToolkit();
  EXPECT_TRUE(WidgetOf(7)->HasWaitingText()) << "not laid out while hidden";
  Ui::HideGadget(7, false);
  for (int turn = 0; turn < 20 && WidgetOf(7)->HasWaitingText(); ++turn) Ui::FlushToolkit();
  EXPECT_FALSE(WidgetOf(7)->HasWaitingText()) << "shown, it is painted";
  EXPECT_EQ(Pixels(7), Pixels(5));
}

TEST_F(UiTest, AShownFieldIsRepaintedWithTheTextThatWaited) {
  ASSERT_EQ(Ui::StringGadget(11, {1, -1, 0, 0, 200, 24}, u"before"), 11);
  for (int turn = 0; turn < 5; ++turn) Ui::FlushToolkit();  // its first paints are over
  Ui::SetGadgetText(11, u"after");
  EXPECT_TRUE(WidgetOf(11)->HasWaitingText());
  // The event loop repaints it, as it would after a direct set.
  for (int turn = 0; turn < 20 && WidgetOf(11)->HasWaitingText(); ++turn) Ui::FlushToolkit();
  EXPECT_FALSE(WidgetOf(11)->HasWaitingText());
  EXPECT_EQ(WidgetOf(11)->text(), QString::fromUtf16(u"after"));
}

TEST_F(UiTest, KeysFocusAndEditRequestsWorkOnTheTextThatWaited) {
  ASSERT_EQ(Ui::StringGadget(8, {1, -1, 0, 0, 200, 24}, u"typed"), 8);
  ASSERT_EQ(Ui::StringGadget(9, {1, -1, 0, 30, 200, 24}, u""), 9);
  // Typing goes after the set text (the cursor at its end) and the set is not one undo step.
  Ui::SetGadgetText(8, u"abc");
  Ui::SetActiveGadget(8);
  Ui::SimulateKey(1, 8, 'X', u"x");
  EXPECT_EQ(Ui::GetGadgetText(8), u"abcx");
  ASSERT_TRUE(Ui::GadgetEditRequest(8, Ui::EditRequest_Undo));
  EXPECT_EQ(Ui::GetGadgetText(8), u"abc");
  ASSERT_TRUE(Ui::GadgetEditRequest(8, Ui::EditRequest_Undo));
  EXPECT_EQ(Ui::GetGadgetText(8), u"abc") << "nothing before the set to undo";
  // An edit request on an unfocused field sees its waiting text.
  Ui::SetGadgetText(9, u"to the clipboard");
  ASSERT_TRUE(Ui::GadgetEditRequest(9, Ui::EditRequest_SelectAll));
  ASSERT_TRUE(Ui::GadgetEditRequest(9, Ui::EditRequest_Cut));
  EXPECT_EQ(Ui::GetClipboardText(), u"to the clipboard");
  EXPECT_EQ(Ui::GetGadgetText(9), u"");
  Ui::ClearClipboard();
}

TEST_F(UiTest, ThePlaceholderLooksFollowTheTextThatWaits) {
  ASSERT_EQ(Ui::StringGadget(10, {1, -1, 0, 0, 200, 24}, u""), 10);
  Ui::SetGadgetPlaceholder(10, u"next number");
  EXPECT_TRUE(WidgetOf(10)->font().italic());
  Ui::SetGadgetText(10, u"42");
  EXPECT_FALSE(WidgetOf(10)->font().italic());
  Ui::SetGadgetText(10, u"");
  EXPECT_TRUE(WidgetOf(10)->font().italic());
}

}  // namespace
