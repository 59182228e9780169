// The editor gadget (selection, undoable replacement, colour spans that are no edits), filters
// that keep keys from a field, option and date gadgets, toolbar states and image resizing.
#include <cstdlib>
#include <vector>

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/window_helpers.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Drives the editor, field, option, date and toolbar gadgets and the images through their public
// calls and simulated input, then checks texts, positions, queued events and drawn pixels. The
// tests take window 1 as already open and put their gadgets or toolbar into it. Where events are
// checked, TakeAll hands over what is queued, so a call before the step under test drops what the
// setup left there. Pixel checks grab a gadget into an image, count pixels by colour thresholds
// and free the image.
TEST_F(UiTest, EditorSelectionReplacementAndUndo) {
  ASSERT_EQ(Ui::EditorGadget(89, {1, -1, 0, 0, 300, 60}), 89);
  Ui::SetGadgetText(89, u"SELECT * FROM t");
  EXPECT_EQ(Ui::GetGadgetText(89), u"SELECT * FROM t");
  // Positions count from 0 and the end is exclusive: 7 to 8 is just the star after "SELECT ".
  Ui::SetEditorSelection(89, 7, 8);
  int64_t a = -1, b = -1;
  Ui::GetEditorSelection(89, &a, &b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  // The new text has 11 characters but 13 bytes in UTF-8. The caret expected at 7 + 11 = 18 shows
  // that positions count characters, not bytes.
  Ui::ReplaceEditorSelection(89, u"name, größe");
  EXPECT_EQ(Ui::GetGadgetText(89), u"SELECT name, größe FROM t");
  Ui::GetEditorSelection(89, &a, &b);
  EXPECT_EQ(a, 18) << "the caret lands after the inserted text";
  EXPECT_EQ(b, 18);
  ASSERT_TRUE(Ui::EditorCanUndo(89));
  Ui::EditorUndo(89);
  EXPECT_EQ(Ui::GetGadgetText(89), u"SELECT * FROM t");
  Ui::SetEditorSelection(89, 0, -1);
  Ui::GetEditorSelection(89, &a, &b);
  EXPECT_EQ(b, 15) << "-1 selects to the end";
  Ui::EditorCopy(89);
  EXPECT_EQ(Ui::GetClipboardText(), u"SELECT * FROM t");
  // Removes "SELECT " with its space and leaves 8 characters, the end that position 99 is held to
  // below.
  Ui::SetEditorSelection(89, 0, 7);
  Ui::EditorDeleteSelection(89);
  EXPECT_EQ(Ui::GetGadgetText(89), u"* FROM t");
  Ui::SetEditorSelection(89, 99, 99);
  // The end is not wanted here, so nullptr is passed for it.
  Ui::GetEditorSelection(89, &a, nullptr);
  EXPECT_EQ(a, 8) << "positions past the end are held to it";
  // Starting at -1 makes the checks below fail if the call leaves the values unset.
  int x = -1, y = -1;
  EXPECT_TRUE(Ui::EditorPositionPoint(89, 2, &x, &y));
  EXPECT_GT(x, 0);
  EXPECT_GT(y, 0);
}

TEST_F(UiTest, ColourSpansAreShownButAreNoEdits) {
  ASSERT_EQ(Ui::EditorGadget(89, {1, -1, 0, 0, 300, 60}), 89);
  Ui::SetGadgetText(89, u"select a from t\nwhere x");
  // Drops whatever setting the text queued, so a change event found later could only come from the
  // colouring.
  TakeAll();
  const int keyword = Ui::Rgb(166, 38, 164), text = Ui::Rgb(200, 200, 200);
  // A span is start, length and colour: 0 to 5 is "select", 9 to 12 "from", and 16 to 20 "where",
  // with the line break counted as one position. The last argument colours all text outside the
  // spans.
  Ui::SetEditorColorSpans(89, {{0, 6, keyword}, {9, 4, keyword}, {16, 5, keyword}}, text);
  EXPECT_EQ(Ui::EditorColorAt(89, 0), keyword);
  EXPECT_EQ(Ui::EditorColorAt(89, 5), keyword);
  // Position 6 is the first one after a span of 0 and 6, so it already has the default colour.
  EXPECT_EQ(Ui::EditorColorAt(89, 6), text);
  EXPECT_EQ(Ui::EditorColorAt(89, 17), keyword) << "a span on the second line";
  EXPECT_TRUE(GadgetEvents(TakeAll(), 89, Ui::TypeChange).empty()) << "colouring is no change";
  // The text was put in by SetGadgetText, so this also expects that call to leave no undo step.
  EXPECT_FALSE(Ui::EditorCanUndo(89)) << "colouring leaves no undo step";
  // Spans really reach the screen.
  Ui::SetGadgetColor(89, Ui::Color_Back, Ui::Rgb(0, 0, 0));
  // Red for "select" and blue for the rest, on black, so a single picture shows both span and
  // default colour.
  Ui::SetEditorColorSpans(89, {{0, 6, Ui::Rgb(255, 0, 0)}}, Ui::Rgb(0, 0, 255));
  const int shot = Ui::GrabGadgetImage(89, Ui::Any);
  int reddish = 0, bluish = 0;
  for (int py = 0; py < 30; ++py)
    for (int px = 0; px < 200; ++px) {
      const int c = Ui::GetImagePixel(shot, px, py);
      // The thresholds pass strong colour only: red 200 on black counts, a smoothed glyph edge of
      // red 100 does not.
      if (Ui::RedOf(c) > 150 && Ui::BlueOf(c) < 80) ++reddish;
      if (Ui::BlueOf(c) > 150 && Ui::RedOf(c) < 80) ++bluish;
    }
  // Glyph shapes vary with the font, so the checks ask for a minimum and not an exact count.
  EXPECT_GT(reddish, 10);
  EXPECT_GT(bluish, 10);
  Ui::FreeImage(shot);
  // Text set while redrawing is off must still be stored and readable afterwards.
  Ui::SetGadgetRedraw(89, false);
  Ui::SetGadgetText(89, u"x");
  Ui::SetGadgetRedraw(89, true);
  EXPECT_EQ(Ui::GetGadgetText(89), u"x");
}

// Between an edit and the caller's recolouring the spans move with the text: a word typed on
// keeps its colour, what follows shifts, what was removed goes. Only the stretch in view is
// coloured in the layout; scrolled far along a long query, the colours are there too.
TEST_F(UiTest, ColourSpansFollowEditsAndTheView) {
  ASSERT_EQ(Ui::EditorGadget(89, {1, -1, 0, 0, 300, 24}), 89);
  Ui::SetGadgetText(89, u"select a from t");
  const int red = Ui::Rgb(255, 0, 0), blue = Ui::Rgb(0, 0, 255);
  Ui::SetEditorColorSpans(89, {{0, 6, red}, {9, 4, red}}, blue);
  // Position 6 is the edge right after the first span. Text inserted there joins that span, which
  // grows to 0 to 7, while "from" moves from 9 to 11.
  Ui::SetEditorSelection(89, 6, 6);
  Ui::ReplaceEditorSelection(89, u"ed");  // "selected a from t"
  EXPECT_EQ(Ui::EditorColorAt(89, 7), red) << "typed on at the end of a word";
  EXPECT_EQ(Ui::EditorColorAt(89, 11), red) << "the later span moved by two";
  EXPECT_EQ(Ui::EditorColorAt(89, 10), blue);
  // Takes out "selected " with its space, nine characters, so "from" moves from 11 back to 2.
  Ui::SetEditorSelection(89, 0, 9);
  Ui::ReplaceEditorSelection(89, u"");  // "a from t"
  EXPECT_EQ(Ui::EditorColorAt(89, 0), blue) << "the removed word took its colour along";
  EXPECT_EQ(Ui::EditorColorAt(89, 2), red);
  {
    // The screen shows the moved spans too: a line break typed into a coloured word gives both
    // lines their colours.
    Ui::SetGadgetColor(89, Ui::Color_Back, Ui::Rgb(0, 0, 0));
    Ui::SetEditorColorSpans(89, {{0, 8, red}}, blue);  // all of "a from t"
    Ui::SetEditorSelection(89, 4, 4);
    // The break falls inside the only span, which must go on covering the text on both sides of
    // it.
    Ui::ReplaceEditorSelection(89, u"\n");  // "a fr" / "om t"
    const int shot = Ui::GrabGadgetImage(89, Ui::Any);
    int reddish = 0, bluish = 0;
    for (int py = 0; py < 24; ++py)
      for (int px = 0; px < 280; ++px) {
        const int c = Ui::GetImagePixel(shot, px, py);
        if (Ui::RedOf(c) > 150 && Ui::BlueOf(c) < 80) ++reddish;
        // Blue is the default colour, so a single strong blue pixel would mean that a character
        // fell out of the span.
        if (Ui::BlueOf(c) > 150 && Ui::RedOf(c) < 80) ++bluish;
      }
    Ui::FreeImage(shot);
    EXPECT_GT(reddish, 10);
    EXPECT_EQ(bluish, 0) << "nothing of the text lost its colour";
  }

  std::u16string text;
  std::vector<Ui::ColorSpan> spans;
  // Each word with its space is 6 characters, so span i starts at 6 * i and leaves the space
  // uncovered; the whole text is 2400 long.
  for (int i = 0; i < 400; ++i) {
    spans.push_back({int64_t(text.size()), 5, red});
    text += u"words ";
  }
  Ui::SetGadgetColor(89, Ui::Color_Back, Ui::Rgb(0, 0, 0));
  Ui::SetGadgetText(89, text);
  Ui::SetEditorColorSpans(89, spans, blue);
  Ui::SetEditorSelection(89, int64_t(text.size()), int64_t(text.size()));  // scrolls to the end
  const int shot = Ui::GrabGadgetImage(89, Ui::Any);
  int reddish = 0, bluish = 0;
  for (int py = 0; py < 20; ++py)
    for (int px = 0; px < 280; ++px) {
      const int c = Ui::GetImagePixel(shot, px, py);
      if (Ui::RedOf(c) > 150 && Ui::BlueOf(c) < 80) ++reddish;
      if (Ui::BlueOf(c) > 150 && Ui::RedOf(c) < 80) ++bluish;
    }
  Ui::FreeImage(shot);
  // If the stretch in view missed its spans, its words would be drawn in the default blue and both
  // checks would fail.
  EXPECT_GT(reddish, 10) << "the words at the end are coloured";
  EXPECT_LT(bluish, reddish) << "only the spaces between them are not";
}

// A one-line field lays a long text out as one line and follows the caret sideways, coloured
// where it looks; switched to wrapping (the expanded query bar) the same text breaks into lines.
TEST_F(UiTest, ASingleLineFieldKeepsALongTextOnOneLineAndColoursWhereItLooks) {
  ASSERT_EQ(Ui::EditorGadget(89, {1, -1, 0, 0, 300, 24}, Ui::Editor_SingleLine), 89);
  const int red = Ui::Rgb(255, 0, 0), blue = Ui::Rgb(0, 0, 255);
  std::u16string text;
  std::vector<Ui::ColorSpan> spans;
  for (int i = 0; i < 400; ++i) {
    // Even words are blue and odd ones red, while the default set below is green. A word that lost
    // its span would show in green, and both span colours must turn up.
    spans.push_back({int64_t(text.size()), 5, i % 2 ? red : blue});
    text += u"words ";
  }
  Ui::SetGadgetColor(89, Ui::Color_Back, Ui::Rgb(0, 0, 0));
  Ui::SetGadgetText(89, text);
  Ui::SetEditorColorSpans(89, spans, Ui::Rgb(0, 255, 0));
  const int64_t end = int64_t(text.size());
  Ui::SetEditorSelection(89, end, end);  // scrolls sideways to the end
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Points are relative to the gadget's view, so text scrolled out on the left has a negative x,
  // while the caret at the end must lie within the width of 300.
  ASSERT_TRUE(Ui::EditorPositionPoint(89, 0, &x0, &y0));
  ASSERT_TRUE(Ui::EditorPositionPoint(89, end, &x1, &y1));
  EXPECT_EQ(y0, y1) << "one line";
  EXPECT_LT(x0, 0) << "the start scrolled out to the left";
  EXPECT_GT(x1, 0);
  EXPECT_LE(x1, 300);
  const int shot = Ui::GrabGadgetImage(89, Ui::Any);
  int reddish = 0, bluish = 0, greenish = 0;
  for (int py = 0; py < 24; ++py)
    for (int px = 0; px < 300; ++px) {
      const int c = Ui::GetImagePixel(shot, px, py);
      // Green is tested as well, since the default colour is green here and must not be counted as
      // one of the others.
      if (Ui::RedOf(c) > 150 && Ui::BlueOf(c) < 80 && Ui::GreenOf(c) < 80) ++reddish;
      if (Ui::BlueOf(c) > 150 && Ui::RedOf(c) < 80 && Ui::GreenOf(c) < 80) ++bluish;
      if (Ui::GreenOf(c) > 150 && Ui::RedOf(c) < 80 && Ui::BlueOf(c) < 80) ++greenish;
    }
  Ui::FreeImage(shot);
  EXPECT_GT(reddish, 10) << "the words at the end keep their colours";
  EXPECT_GT(bluish, 10);
  EXPECT_EQ(greenish, 0) << "no word shows in the default colour";

  // Switches the living gadget, so the text must survive the new layout; the same two positions
  // are then measured again.
  Ui::SetEditorSingleLine(89, false);
  ASSERT_TRUE(Ui::EditorPositionPoint(89, 0, &x0, &y0));
  ASSERT_TRUE(Ui::EditorPositionPoint(89, end, &x1, &y1));
  EXPECT_LT(y0, y1) << "wrapped, the end is lines below the start";
  EXPECT_EQ(Ui::GetGadgetText(89), text);
}

TEST_F(UiTest, AFilterThatTakesAKeyKeepsItFromTheField) {
  ASSERT_EQ(Ui::EditorGadget(89, {1, -1, 0, 0, 300, 60}), 89);
  int enters = 0;
  // True means the filter has taken the key, so neither the field nor the queue gets it; false
  // lets it go on. Only the press of Enter is taken.
  Ui::SetGadgetEventFilter(89, [&enters](const Ui::UiEvent& e) {
    if (e.type == Ui::TypeKeyDown && e.keyCode == Ui::VK_Return) {
      ++enters;
      return true;
    }
    return false;
  });
  Ui::SetActiveGadget(89);
  Ui::SimulateKey(1, 89, 'A', u"a");
  // Sent with the text a keyboard gives for Enter, so a key that slipped past the filter could
  // show up as a line break in the text.
  Ui::SimulateKey(1, 89, Ui::VK_Return, u"\r");
  Ui::SimulateKey(1, 89, 'B', u"b");
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(Ui::GetGadgetText(89), u"ab") << "Enter never broke the line";
  const auto keys = GadgetEvents(TakeAll(), 89, Ui::TypeKeyDown);
  ASSERT_EQ(keys.size(), 2u) << "the taken key is not queued";
  EXPECT_EQ(keys[0].keyCode, 'A');
  EXPECT_EQ(keys[1].keyCode, 'B');
}

TEST_F(UiTest, OptionsOfOneParentExcludeEachOtherAndDatesAreSeconds) {
  ASSERT_EQ(Ui::OptionGadget(301, {1, -1, 0, 0, 100, 20}, u"LF"), 301);
  ASSERT_EQ(Ui::OptionGadget(302, {1, -1, 0, 20, 100, 20}, u"CRLF"), 302);
  Ui::SetGadgetState(301, 1);
  // The first option is set by a call and the second by a click inside it; the click alone has to
  // clear the first, as both have the same parent.
  Ui::SimulateMouse(302, Ui::Mouse_Click, 5, 5);
  EXPECT_EQ(Ui::GetGadgetState(302), 1);
  EXPECT_EQ(Ui::GetGadgetState(301), 0);
  ASSERT_EQ(Ui::DateGadget(320, {1, -1, 0, 50, 150, 24}, u"%yyyy-%mm-%dd %hh:%ii"), 320);
  // Counted in seconds since 1970: 20089 days of 86400 seconds, so the time part is 00:00. The
  // text is expected without any time zone shift.
  Ui::SetGadgetState(320, 1735689600);   // 2025-01-01 00:00
  EXPECT_EQ(Ui::GetGadgetState(320), 1735689600);
  EXPECT_EQ(Ui::GetGadgetText(320), u"2025-01-01 00:00");
}

TEST_F(UiTest, ADateFieldCanBeEmptyAndDeleteEmptiesIt) {
  ASSERT_EQ(Ui::DateGadget(321, {1, -1, 0, 0, 150, 24}, u"%yyyy-%mm-%dd"), 321);
  // State 0 stands for no date at all, so the field shows an empty text and not the first day of
  // 1970.
  Ui::SetGadgetState(321, 0);
  EXPECT_EQ(Ui::GetGadgetState(321), 0);
  EXPECT_EQ(Ui::GetGadgetText(321), u"");
  // A date is set first so that Delete has something to empty.
  Ui::SetGadgetState(321, 1735689600);
  EXPECT_EQ(Ui::GetGadgetText(321), u"2025-01-01");
  Ui::SetActiveGadget(321);
  Ui::SimulateKey(1, 321, Ui::VK_Delete);
  EXPECT_EQ(Ui::GetGadgetState(321), 0);
  EXPECT_EQ(Ui::GetGadgetText(321), u"");
}

TEST_F(UiTest, APlaceholderShowsOnlyWhileTheFieldIsEmptyAndIsNotItsText) {
  ASSERT_EQ(Ui::StringGadget(322, {1, -1, 0, 0, 150, 24}, u""), 322);
  // The text colour is nearly white, well above the range tested below, so the grey found cannot
  // be the front colour itself.
  Ui::SetGadgetColor(322, Ui::Color_Front, Ui::Rgb(225, 225, 225));
  Ui::SetGadgetPlaceholder(322, u"<INV1001>");
  EXPECT_EQ(Ui::GetGadgetPlaceholder(322), u"<INV1001>");
  EXPECT_EQ(Ui::GetGadgetText(322), u"");
  const int shown = Ui::GrabGadgetImage(322, Ui::Any);
  ASSERT_GE(shown, 0);
  bool grey = false;  // the preview is drawn in grey
  // Both loops stop at the first hit. They have to, because the flag is assigned anew for each
  // pixel and a later one would overwrite it.
  for (int y = 0; y < Ui::ImageHeight(shown) && !grey; ++y)
    for (int x = 0; x < Ui::ImageWidth(shown) && !grey; ++x) {
      const int p = Ui::GetImagePixel(shown, x, y);
      // Red sits in the lowest byte, then green, then blue. 128, 128, 128 passes the test for
      // grey; 225, 225, 225 is too bright.
      const int r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
      grey = r > 100 && r < 160 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
    }
  EXPECT_TRUE(grey);
  Ui::FreeImage(shown);
  Ui::SetActiveGadget(322);
  Ui::SimulateKey(1, 322, '7', u"7");
  // Only the typed digit is the text; the placeholder is not mixed into it.
  EXPECT_EQ(Ui::GetGadgetText(322), u"7");
  Ui::SetGadgetPlaceholder(322, u"");
  EXPECT_EQ(Ui::GetGadgetPlaceholder(322), u"");
  // A gadget that does not exist answers with an empty placeholder.
  EXPECT_EQ(Ui::GetGadgetPlaceholder(9999), u"");
}

TEST_F(UiTest, ToolbarButtonsKeepStatesAndGeometry) {
  ASSERT_TRUE(Ui::CreateToolbar(1, 16));
  const int normal = Ui::CreateImage(Ui::Any, 16, 16, Ui::Rgba(30, 30, 30, 255));
  const int hot = Ui::CreateImage(Ui::Any, 16, 16, Ui::Rgba(60, 60, 60, 255));
  Ui::AddToolbarButton(1, 2, normal, u"Open");
  // A separator takes an index of its own: three entries in all, with id 0 at index 1. Index 3 is
  // past the end and answers -1.
  Ui::AddToolbarSeparator(1);
  Ui::AddToolbarButton(1, 45, normal, u"Live Tail", Ui::Toolbar_Toggle);
  Ui::SetToolbarButtonImages(1, 45, normal, hot, hot, -1);
  Ui::SetToolbarColor(1, Ui::Rgb(30, 30, 30));
  EXPECT_EQ(Ui::ToolbarButtonCount(1), 3);
  EXPECT_EQ(Ui::ToolbarButtonId(1, 0), 2);
  EXPECT_EQ(Ui::ToolbarButtonId(1, 1), 0);
  EXPECT_EQ(Ui::ToolbarButtonId(1, 3), -1);
  // One button is checked and the other disabled, so the queries below also show that disabling
  // button 2 leaves 45 enabled. An unknown window answers 0.
  Ui::SetToolbarButtonChecked(1, 45, true);
  Ui::EnableToolbarButton(1, 2, false);
  EXPECT_EQ(Platform_Input::IsToolbarButtonChecked(1, 45), 1);
  EXPECT_EQ(Platform_Input::IsToolbarButtonEnabled(1, 2), 0);
  EXPECT_EQ(Platform_Input::IsToolbarButtonEnabled(1, 45), 1);
  EXPECT_EQ(Platform_Input::IsToolbarButtonEnabled(99, 45), 0);
  // Lets pending toolkit work run before the positions are read.
  Ui::FlushToolkit();
  int x0 = 0, w0 = 0, x2 = 0;
  ASSERT_TRUE(Ui::ToolbarButtonRect(1, 0, &x0, nullptr, &w0, nullptr));
  // The second argument is an index, not an id: 2 is the toggle button behind the separator.
  // Values that are not wanted are passed as nullptr.
  ASSERT_TRUE(Ui::ToolbarButtonRect(1, 2, &x2, nullptr, nullptr, nullptr));
  EXPECT_GE(w0, 16);
  // Strictly greater: with nothing between them, the second button could start exactly where the
  // first ends.
  EXPECT_GT(x2, x0 + w0) << "the separator lies between";
  EXPECT_FALSE(Ui::ToolbarButtonRect(1, 5, nullptr, nullptr, nullptr, nullptr));
  EXPECT_GT(Ui::ToolbarHeight(1), 16);
}

TEST_F(UiTest, ImagesResizeAndCopy) {
  const int img = Ui::CreateImage(Ui::Any, 4, 4, Ui::Rgba(255, 0, 0, 255));
  // Copied before the resize, so its width of 4 afterwards shows that the two share no size.
  const int copy = Ui::CopyImage(img, Ui::Any);
  ASSERT_TRUE(Ui::ResizeImage(img, 16, 8, false));
  EXPECT_EQ(Ui::ImageWidth(img), 16);
  EXPECT_EQ(Ui::ImageHeight(img), 8);
  // The last pixel of a 16 by 8 image. The source was plain red, so the scaled picture must be red
  // right into the corner.
  EXPECT_EQ(Ui::GetImagePixel(img, 15, 7), Ui::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Ui::ImageWidth(copy), 4) << "the copy is its own image";
  // A width of zero is refused with false.
  EXPECT_FALSE(Ui::ResizeImage(img, 0, 8));
  Ui::FreeImage(img);
  Ui::FreeImage(copy);
}

}  // namespace
