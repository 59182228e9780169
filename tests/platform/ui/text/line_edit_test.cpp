// A text field's programmatic text waits beside the widget until something needs it there: it
// reads back at once, each change is announced once and at once, and whatever the widget then
// does (paint, keys, the focus, edit requests, the placeholder's look) is what it did when the
// text went straight in.
#include <QStyle>

#include <string>
#include <vector>

#include "platform/ui/text/ui_line_edit.h"
#include "platform/ui/text/ui_text_cache.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_private.h"
#include "tests/platform/ui/ui_fixture.h"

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
  for (int turn = 0; turn < 5; ++turn) Ui::FlushToolkit();
  EXPECT_EQ(Pixels(7), Pixels(5)) << "shown, it paints the text";
}

// What the window shows of the gadget (its part of the window's grab).
std::vector<int> ShownPixels(int window, int gadget) {
  const int img = Ui::GrabWindowImage(window, Ui::Any);
  std::vector<int> out;
  const int x0 = Ui::GadgetX(gadget), y0 = Ui::GadgetY(gadget);
  for (int y = 0; y < Ui::GadgetHeight(gadget); ++y)
    for (int x = 0; x < Ui::GadgetWidth(gadget); ++x) out.push_back(Ui::GetImagePixel(img, x0 + x, y0 + y));
  Ui::FreeImage(img);
  return out;
}

TEST_F(UiTest, AShownFieldIsRepaintedWithTheTextThatWaited) {
  ASSERT_EQ(Ui::StringGadget(11, {1, -1, 0, 0, 200, 24}, u"before"), 11);
  ASSERT_EQ(Ui::StringGadget(12, {1, -1, 0, 30, 200, 24}, u"after"), 12);
  for (int turn = 0; turn < 5; ++turn) Ui::FlushToolkit();  // its first paints are over
  Ui::SetGadgetText(11, u"after");
  EXPECT_TRUE(WidgetOf(11)->HasWaitingText());
  // The event loop repaints it, as it would after a direct set.
  for (int turn = 0; turn < 5; ++turn) Ui::FlushToolkit();
  EXPECT_EQ(ShownPixels(1, 11), ShownPixels(1, 12));
  EXPECT_EQ(Ui::GetGadgetText(11), u"after");
}

// An unfocused field is painted from the drawing layer's prepared text where that looks exactly
// as the widget's own paint; elsewhere the widget takes its text and paints it itself.
TEST_F(UiTest, AnUnfocusedFieldLooksAsTheWidgetWouldPaintIt) {
  struct Case {
    const char16_t* text;
    int width, height, flags;
    Qt::Alignment alignment;
    bool prepared;  // painted from the prepared text, the widget's own text untouched
  } cases[] = {
      {u"Total: 1,250.50", 200, 24, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
      {u"", 200, 24, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
      {u"977", 60, 24, 0, Qt::AlignRight | Qt::AlignVCenter, true},
      {u"centred", 140, 24, 0, Qt::AlignHCenter | Qt::AlignVCenter, true},
      {u"top", 120, 40, 0, Qt::AlignLeft | Qt::AlignTop, true},
      {u"bottom", 120, 40, 0, Qt::AlignLeft | Qt::AlignBottom, true},
      {u"naïve café, Ærø", 200, 24, Ui::String_ReadOnly, Qt::AlignLeft | Qt::AlignVCenter, true},
      {u"no frame", 200, 24, Ui::String_NoFrame, Qt::AlignLeft | Qt::AlignVCenter, true},
      {u"trailing   ", 200, 24, 0, Qt::AlignRight | Qt::AlignVCenter, true},
      {u"a text far too long for so narrow a field", 80, 24, 0, Qt::AlignLeft | Qt::AlignVCenter, false},
      {u"a long read-only path/to/a/file.txt", 80, 24, Ui::String_ReadOnly, Qt::AlignLeft | Qt::AlignVCenter, false},
      {u"שלום עולם", 200, 24, 0, Qt::AlignLeft | Qt::AlignVCenter, false},
      {u"tab\there", 200, 24, 0, Qt::AlignLeft | Qt::AlignVCenter, false},
      {u"secret", 200, 24, Ui::String_Password, Qt::AlignLeft | Qt::AlignVCenter, false},
  };
  int gadget = 20;
  const int font = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 11, Ui::Font_Bold);
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    ASSERT_EQ(Ui::StringGadget(gadget, {1, -1, 0, 0, c.width, c.height}, u"something else", c.flags), gadget);
    WidgetOf(gadget)->setAlignment(c.alignment);
    // Across the cases: a colour of its own, a bold larger font, a disabled field.
    if (gadget % 3 == 0) Ui::SetGadgetColor(gadget, Ui::Color_Front, Ui::Rgb(200, 40, 40));
    if (gadget % 4 == 1) Ui::SetGadgetFont(gadget, font);
    if (gadget % 5 == 2) Ui::DisableGadget(gadget, true);
    Ui::FlushToolkit();
    Ui::SetGadgetText(gadget, c.text);
    const std::vector<int> shown = Pixels(gadget);
    EXPECT_EQ(WidgetOf(gadget)->HasWaitingText(), c.prepared);
    Ui::Detail::SetTextCacheEnabled(false);  // the widget's own paint
    const std::vector<int> own = Pixels(gadget);
    Ui::Detail::SetTextCacheEnabled(true);
    EXPECT_EQ(shown, own);
    EXPECT_FALSE(WidgetOf(gadget)->HasWaitingText());
    Ui::FreeGadget(gadget++);
  }
  Ui::FreeFont(font);
}

// A field painted from its prepared text after the widget had scrolled a long text: a click
// puts the caret where the user clicked in what is shown, and keys and Tab go on from there.
TEST_F(UiTest, AClickOnAFieldPaintedFromItsPreparedTextPlacesTheCaretUnderThePointer) {
  ASSERT_EQ(Ui::StringGadget(13, {1, -1, 0, 0, 120, 24}, u""), 13);
  ASSERT_EQ(Ui::StringGadget(14, {1, -1, 0, 30, 120, 24}, u"abcdef"), 14);
  ASSERT_EQ(Ui::StringGadget(15, {1, -1, 0, 60, 120, 24}, u""), 15);
  // Between "abc" and "def" in a field that shows "abcdef" from its start: past the frame and
  // the line's margin of 2, a pixel on.
  QLineEdit* shown = WidgetOf(14);
  const QPoint between(shown->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2 +
                           shown->fontMetrics().horizontalAdvance(QStringLiteral("abc")) + 1,
                       12);
  // Field 13 scrolled to the end of a long text while focused, then shown "abcdef" unfocused.
  Ui::SetActiveGadget(13);
  Ui::SetGadgetText(13, u"a long text that scrolls the field well past its start");
  Ui::FlushToolkit();
  Ui::SetActiveGadget(15);
  Ui::SetGadgetText(13, u"abcdef");
  Ui::FlushToolkit();
  EXPECT_EQ(Pixels(13), Pixels(14)) << "it shows the text from its start";
  ASSERT_TRUE(WidgetOf(13)->HasWaitingText()) << "painted from the prepared text";
  // A click focuses the field first (the window system's press does), then presses in it.
  Ui::SetActiveGadget(13);
  Ui::SimulateMouse(13, Ui::Mouse_Press, between.x(), between.y());
  Ui::SimulateMouse(13, Ui::Mouse_Release, between.x(), between.y());
  Ui::SimulateKey(1, 13, 'X', u"x");
  EXPECT_EQ(Ui::GetGadgetText(13), u"abcxdef");
  Ui::SimulateKey(1, 13, Ui::VK_Tab, u"\t");
  Ui::FlushToolkit();
  EXPECT_NE(Ui::GetActiveGadget(), 13) << "Tab moves the focus on";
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
