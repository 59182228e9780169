// The main window's message helper: which procedure each message reaches, with what, and what it
// answers; messages for another window and bars it does not know reach nothing.
#include <gtest/gtest.h>

#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/window_messages.h"

namespace {

// Feeds the message helper a table of window messages and records, through three stub procedures,
// which of them it called and with what values. The stubs are plain functions with no state of
// their own, so they write to one shared record, which is replaced before each case so that no
// count carries over. Both the recorded calls and the returned answer are compared.
struct Calls {
  // A position still at -2 means Scroll was not called, since -1 is a value the helper itself
  // passes.
  int size = 0, width = 0, height = 0, fill = 0, scroll = 0, gadget = 0, pane = 0, position = -2;
  int fillAnswer = 0;
};
Calls g;

int Size(int, int width, int height, int64_t) {
  ++g.size, g.width = width, g.height = height;
  return 0;
}
int Fill(int, int64_t) {
  ++g.fill;
  return g.fillAnswer;
}
int Scroll(int gadget, int pane, int position) {
  ++g.scroll, g.gadget = gadget, g.pane = pane, g.position = position;
  return 0;
}

TEST(WindowMessages, RoutesEachMessageToItsProcedure) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  const int w = Ui::OpenWindow(Ui::Any, 0, 0, 200, 150, u"messages", Ui::Window_Invisible);
  const int a = Ui::CanvasGadget(Ui::Any, {w, -1, 0, 0, 16, 100});
  const int b = Ui::CanvasGadget(Ui::Any, {w, -1, 20, 0, 16, 100});
  ASSERT_GE(b, 0);
  struct Case {
    int window, message;
    int64_t first, second;
    int fillAnswer;
    int64_t result;
    int size, width, height, fill, scroll, gadget, pane, position;
  };
  const int64_t D = kProcessDefaultEvents;
  // A size message packs the width in the low 16 bits and the height in the high ones: 0x4D007B is
  // 0x7B = 123 by 0x4D = 77. Erasing the background reaches Size with -1 for both sides as well as
  // Fill, and answers 1 only in the case where Fill does.
  const Case cases[] = {
      {w, kMessageSize, 0, 0x4D007B, 0, D, 1, 123, 77, 0, 0, 0, 0, -2},
      {w, kMessageEraseBackground, 9, 0, 1, 1, 1, -1, -1, 1, 0, 0, 0, -2},
      {w, kMessageEraseBackground, 9, 0, 0, D, 1, -1, -1, 1, 0, 0, 0, -2},
      {w, kMessageVScroll, 0, a, 0, D, 0, 0, 0, 0, 1, a, 3, -1},
      {w, kMessageVScroll, 37 * 65536 + kScrollThumbTrack, b, 0, D, 0, 0, 0, 0, 1, b, 4, 37},
      {w, kMessageVScroll, 12 * 65536 + kScrollThumbPosition, a, 0, D, 0, 0, 0, 0, 1, a, 3, 12},
      {w, kMessageVScroll, 12 * 65536 + 2, b, 0, D, 0, 0, 0, 0, 1, b, 4, -1},  // a page request: no position
      {w, kMessageVScroll, 0, 9999, 0, D, 0, 0, 0, 0, 0, 0, 0, -2},            // not one of the two bars
      {w + 1, kMessageSize, 0, 0x4D007B, 0, D, 0, 0, 0, 0, 0, 0, 0, -2},         // another window
      {w, 512, 0, 0, 0, D, 0, 0, 0, 0, 0, 0, 0, -2},                             // another message
  };
  for (const Case& c : cases) {
    g = Calls{};
    g.fillAnswer = c.fillAnswer;
    // Bar a goes with pane 3 and bar b with pane 4. The scroll position sits above the low 16
    // bits, so 37 * 65536 + kScrollThumbTrack passes 37.
    EXPECT_EQ(HandleWindowSizeAndScroll(c.window, c.message, c.first, c.second, w, a, b, 3, 4, Size, Fill, Scroll),
              c.result)
        << c.message << " " << c.second;
    EXPECT_EQ(g.size, c.size) << c.message;
    EXPECT_EQ(g.width, c.width) << c.message;
    EXPECT_EQ(g.height, c.height) << c.message;
    EXPECT_EQ(g.fill, c.fill) << c.message;
    EXPECT_EQ(g.scroll, c.scroll) << c.message << " " << c.second;
    EXPECT_EQ(g.gadget, c.gadget) << c.message;
    EXPECT_EQ(g.pane, c.pane) << c.message;
    EXPECT_EQ(g.position, c.position) << c.message << " " << c.first;
  }
  // No main window, or missing procedures: nothing is called and the default is answered.
  EXPECT_EQ(HandleWindowSizeAndScroll(0, kMessageSize, 0, 5, 0, a, b, 0, 1, Size, Fill, Scroll), D);
  // Null procedures are accepted, even for the message that would reach both Size and Fill.
  EXPECT_EQ(HandleWindowSizeAndScroll(w, kMessageEraseBackground, 0, 0, w, a, b, 0, 1, nullptr, nullptr, nullptr), D);
  Ui::CloseWindow(w);
}

}  // namespace
