// A small program that shows the runtime at work on a real display (or offscreen with
// --quit-after-ms=N, which the test suite runs as a smoke check):
//   quorvex_runtime_demo [--quit-after-ms=N] [--screenshot=file.png]
// It opens one window with a menu bar, a toolbar with icons painted in code, a canvas that
// reports mouse, wheel, keys and typed characters (and captures Tab), a text field, a button that
// posts events from a worker thread, a virtual list of a million rows and a status line that a
// 500 ms timer keeps up to date.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "platform/os/process/process_memory.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Runs one window from a single event loop: main opens it through Build, then each turn waits for
// an event, handles it and repaints the canvas where its content may have changed. The handlers
// share the globals below, and RedrawCanvas paints from them and the gadget's size, so a handler
// changes the state first and redraws after. The worker thread touches none of that state; it
// posts events that the loop picks up. Once the quit flag ends the loop, the screenshot is taken,
// the window closed and the context shut down, in that order.
constexpr int kWindow = 1;
constexpr int kCanvas = 17, kField = 3, kButton = 6, kList = 16, kStatus = 25;
// Menu items, shortcuts and toolbar buttons all arrive as Ev_Menu with their id in e.menu, so
// these ids and the kTool ids below must differ from one another.
constexpr int kMenuOpen = 10, kMenuMessage = 11, kMenuCopy = 12, kMenuExit = 22, kMenuGrid = 40;
constexpr int kToolA = 501, kToolB = 502, kToolToggle = 503;
// These come back as event kinds in the same switch as the toolkit's Ev_ values, so they must not
// equal any of those.
constexpr int kEventWorker = 0x10100, kEventTab = 0x1006E, kEventShiftTab = 0x1006F;
constexpr int kTimerStatus = 1, kTimerQuit = 99;

std::deque<std::u16string> g_log;
std::u16string g_typed;
// Below zero means the mouse has not yet moved over the canvas, and no marker is drawn.
int g_mouseX = -1, g_mouseY = -1;
bool g_grid = false;
long g_events = 0;

// Widens char by char without decoding, which suits ASCII such as the digits from Num.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string Num(long long v) { return U(std::to_string(v)); }

// Only changes the deque; the caller has to redraw for the line to show. Once 14 lines are held, a
// new one pushes out the oldest.
void Log(const std::u16string& line) {
  g_log.push_back(line);
  while (g_log.size() > 14) g_log.pop_front();
}

void RedrawCanvas() {
  // A failed start returns before anything is drawn. After a successful one every path must reach
  // StopDrawing, so add no return in between.
  if (!Ui::StartDrawingCanvas(kCanvas)) return;
  const int w = Ui::GadgetWidth(kCanvas), h = Ui::GadgetHeight(kCanvas);
  Ui::Box(0, 0, w, h, Ui::Rgb(30, 30, 30));
  if (g_grid) {
    for (int x = 0; x < w; x += 20) Ui::LineXY(x, 0, x, h, Ui::Rgb(50, 50, 50));
    for (int y = 0; y < h; y += 20) Ui::LineXY(0, y, w, y, Ui::Rgb(50, 50, 50));
  }
  Ui::DrawText(8, 6, u"Canvas: click, drag, wheel, type, press Tab. Right-click for a menu.", Ui::Rgb(220, 220, 220));
  int y = 30;
  // Oldest line first; each moves the next down by its own text height.
  for (const auto& line : g_log) {
    Ui::DrawText(8, y, line, Ui::Rgb(150, 200, 255));
    y += Ui::TextHeight(line);
  }
  Ui::DrawText(8, h - 24, u"Typed: " + g_typed, Ui::Rgb(255, 220, 120));
  if (g_mouseX >= 0) {
    Ui::SetDrawingMode(Ui::Draw_Outlined);
    Ui::SetPenWidth(2);
    // The 20 by 20 frame is centred on the mouse: at 100,50 it starts at 90,40. The mode is then
    // changed so that the dot is not drawn as an outline.
    Ui::Box(g_mouseX - 10, g_mouseY - 10, 20, 20, Ui::Rgb(255, 80, 80));
    Ui::SetDrawingMode(Ui::Draw_Antialias);
    Ui::Circle(g_mouseX, g_mouseY, 3, Ui::Rgb(255, 80, 80));
  }
  Ui::StopDrawing();
}

// Places all gadgets from the window's size. With w 900 and h 600 the canvas spans x 8 to 446 and
// the list 454 to 892, both from y 42 to 568, above the status line at 574. All gadgets must exist
// before the first call.
void Layout() {
  const int w = Ui::WindowWidth(kWindow), h = Ui::WindowHeight(kWindow);
  Ui::ResizeGadget(kField, 8, 8, 300, 26);
  Ui::ResizeGadget(kButton, 316, 8, 180, 26);
  Ui::ResizeGadget(kCanvas, 8, 42, w / 2 - 12, h - 42 - 32);
  Ui::ResizeGadget(kList, w / 2 + 4, 42, w / 2 - 12, h - 42 - 32);
  Ui::ResizeGadget(kStatus, 8, h - 26, w - 16, 22);
  // The background, the grid and the typed line depend on the canvas size, so a resize needs a new
  // painting.
  RedrawCanvas();
}

// Answers the id of a new 16 by 16 image; a kind other than 0, 1 or 2 gets no shape.
int ToolIcon(int kind) {
  const int img = Ui::CreateImage(Ui::Any, 16, 16);
  Ui::StartDrawingImage(img);
  Ui::SetDrawingMode(Ui::Draw_AllChannels | Ui::Draw_Antialias);
  if (kind == 0) Ui::Circle(8, 8, 6, Ui::Rgba(40, 160, 40, 255));
  if (kind == 1) Ui::RoundBox(2, 2, 12, 12, 3, 3, Ui::Rgba(40, 90, 200, 255));
  if (kind == 2) {
    Ui::SetDrawingMode(Ui::Draw_AllChannels | Ui::Draw_Outlined);
    Ui::SetPenWidth(2);
    Ui::Box(2, 2, 12, 12, Ui::Rgba(200, 120, 0, 255));
  }
  Ui::StopDrawing();
  return img;
}

bool Build() {
  // Opened invisible and shown only after Layout, so the gadgets are never seen at their
  // provisional sizes. A failure here is the only one Build reports.
  if (Ui::OpenWindow(kWindow, 100, 100, 900, 600, u"Quorvex runtime demo",
                     Ui::Window_SizeGadget | Ui::Window_MaximizeGadget | Ui::Window_MinimizeGadget | Ui::Window_Invisible) < 0)
    return false;
  Ui::SetWindowMinimumSize(kWindow, 500, 300);
  Ui::SetWindowColor(kWindow, Ui::Rgb(45, 45, 48));
  const int bar = Ui::CreateMenuBar(kWindow);
  const int file = Ui::AddSubMenu(bar, u"&File");
  Ui::AddMenuItem(file, kMenuOpen, u"&Open...\tCtrl+O");
  Ui::AddMenuItem(file, kMenuMessage, u"&Message box\tF1");
  Ui::AddMenuItem(file, kMenuCopy, u"&Copy typed text\tCtrl+Shift+C");
  Ui::AddMenuSeparator(file);
  Ui::AddMenuItem(file, kMenuExit, u"E&xit\tCtrl+Q");
  const int view = Ui::AddSubMenu(bar, u"&View");
  Ui::AddMenuItem(view, kMenuGrid, u"&Grid", Ui::MenuItem_Checkable);
  // The shortcuts use the ids of the menu items, so key and click run the same branch in main. The
  // captions name the keys too: change both together.
  Ui::AddKeyboardShortcut(kWindow, Ui::KeyCtrl | 'O', kMenuOpen);
  Ui::AddKeyboardShortcut(kWindow, Ui::VK_F1, kMenuMessage);
  Ui::AddKeyboardShortcut(kWindow, Ui::KeyCtrl | Ui::KeyShift | 'C', kMenuCopy);
  Ui::AddKeyboardShortcut(kWindow, Ui::KeyCtrl | 'Q', kMenuExit);
  Ui::CreateToolbar(kWindow);
  Ui::AddToolbarButton(kWindow, kToolA, ToolIcon(0), u"Green circle");
  Ui::AddToolbarButton(kWindow, kToolB, ToolIcon(1), u"Blue box");
  Ui::AddToolbarSeparator(kWindow);
  Ui::AddToolbarButton(kWindow, kToolToggle, ToolIcon(2), u"Grid (toggle)", Ui::Toolbar_Toggle);

  // The 10 by 10 rectangles here and below are provisional; Layout sets the real ones.
  Ui::StringGadget(kField, {kWindow, -1, 0, 0, 10, 10}, u"Type here; Ctrl+O works here too");
  Ui::ButtonGadget(kButton, {kWindow, -1, 0, 0, 10, 10}, u"Post 5 events from a thread");
  Ui::CanvasGadget(kCanvas, {kWindow, -1, 0, 0, 10, 10}, Ui::Canvas_Keyboard);
  Ui::SetCanvasTabCapture(kCanvas, kWindow, kEventTab, kEventShiftTab);
  Ui::VirtualListGadget(kList, {kWindow, -1, 0, 0, 10, 10}, {u"Row", u"Text"}, {90, 300});
  // Rows count from 0 and are shown from 1, so row 0 reads "1" and "Text of row 1, ...". The text
  // is made on request, so this program stores none of the million rows.
  Ui::SetVirtualListProvider(kList, [](int64_t row, int column) {
    return column == 0 ? Num(row + 1) : u"Text of row " + Num(row + 1) + u", asked for only when shown";
  });
  Ui::SetVirtualListRowCount(kList, 1'000'000);
  Ui::TextGadget(kStatus, {kWindow, -1, 0, 0, 10, 10}, u"", Ui::Text_Border);
  Ui::SetGadgetColor(kStatus, Ui::Color_Front, Ui::Rgb(230, 230, 230));
  Ui::AddWindowTimer(kWindow, kTimerStatus, 500);
  Layout();
  Ui::ShowWindow(kWindow);
  Ui::SetActiveGadget(kCanvas);
  return true;
}

// Cases that break end in one redraw; an event type not listed returns without painting.
void OnCanvas(const Ui::UiEvent& e) {
  switch (e.type) {
    case Ui::TypeMouseMove:
      g_mouseX = e.mouseX;
      g_mouseY = e.mouseY;
      break;
    case Ui::TypeLeftButtonDown:
      Log(u"left down at " + Num(e.mouseX) + u"," + Num(e.mouseY) + u" modifiers " + Num(e.modifiers));
      break;
    case Ui::TypeLeftDoubleClick:
      Log(u"double click");
      break;
    case Ui::TypeRightButtonDown: {
      const int popup = Ui::CreatePopupMenu();
      Ui::AddMenuItem(popup, 1, u"Clear the log");
      Ui::AddMenuItem(popup, 2, u"Clear typed text");
      const int chosen = Ui::DisplayPopupMenu(popup, kWindow);
      Ui::FreeMenu(popup);
      // Clearing comes before the Log call, so after choice 1 the log holds just "popup answered
      // 1".
      if (chosen == 1) g_log.clear();
      if (chosen == 2) g_typed.clear();
      Log(u"popup answered " + Num(chosen));
      break;
    }
    case Ui::TypeMouseWheel:
      Log(u"wheel " + Num(e.wheelNotches) + u" notches (raw " + Num(e.wheelRaw) + u")");
      break;
    case Ui::TypeKeyDown:
      // Sixteen bytes are ample: a 32-bit value has at most eight hex digits plus the terminator.
      // Code 65 prints as 41.
      Log(u"key code 0x" + U([&] { char b[16]; std::snprintf(b, sizeof b, "%X", e.keyCode); return std::string(b); }()) +
          u" modifiers " + Num(e.modifiers));
      // The test for empty is needed because pop_back on an empty string is undefined.
      if (e.keyCode == Ui::VK_Back && !g_typed.empty()) g_typed.pop_back();
      break;
    case Ui::TypeInput:
      // Characters from 0x10000 up would need two UTF-16 units and are left out, so one pop_back
      // removes one typed character whole.
      if (e.character < 0x10000) g_typed.push_back(static_cast<char16_t>(e.character));
      break;
    case Ui::TypeFocus:
      Log(u"canvas has the focus");
      break;
    case Ui::TypeLostFocus:
      Log(u"canvas lost the focus");
      break;
    default:
      return;
  }
  RedrawCanvas();
}

}  // namespace

int main(int argc, char** argv) {
  int quitAfter = -1;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    // 16 and 13 are the lengths of the option names, so the value starts right after the equals
    // sign. atoi gives 0 for text that is no number; -1 stays when the option is absent.
    if (std::strncmp(argv[i], "--quit-after-ms=", 16) == 0) quitAfter = std::atoi(argv[i] + 16);
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0) screenshot = argv[i] + 13;
  }
  if (Ui::EnsureGuiContext() && Ui::DisplayUnavailable()) {
    std::fputs("The display could not be reached; the demo window would not be seen.\n", stderr);
    return 1;
  }
  // Build runs only once the context is up; either failure ends with exit code 1.
  if (!Ui::EnsureGuiContext() || !Build()) {
    std::fputs("The demo window could not be opened.\n", stderr);
    return 1;
  }
  // A value of 0 still gets a timer of 1, so the loop runs and then quits.
  if (quitAfter >= 0) Ui::AddWindowTimer(kWindow, kTimerQuit, std::max(1, quitAfter));
  bool quit = false;
  while (!quit) {
    const int kind = Ui::WaitWindowEvent(8);
    if (kind) ++g_events;
    const Ui::UiEvent& e = Ui::CurrentEvent();
    switch (kind) {
      case Ui::Ev_None:
        break;
      case Ui::Ev_Timer:
        // For timer events e.menu carries the timer's id.
        if (e.menu == kTimerQuit) quit = true;
        // The shift by 20 divides by 1048576: 52428800 becomes 50 MiB.
        if (e.menu == kTimerStatus)
          Ui::SetGadgetText(kStatus, u"events " + Num(g_events) + u"   memory " +
                                         Num(Platform_Process::GetProcessMemoryUsage() >> 20) + u" MiB   list row " +
                                         Num(Ui::GetGadgetState(kList)));
        break;
      case Ui::Ev_Menu:
        if (e.menu == kMenuExit) quit = true;
        if (e.menu == kMenuOpen) {
          const std::u16string path = Ui::OpenFileRequester(u"Open a file", u"", u"Text|*.txt;*.log|All files|*.*");
          // An empty path means the requester was cancelled.
          Log(path.empty() ? u"open cancelled" : u"chose " + path + u" with pattern " + Num(Ui::SelectedFilePattern()));
        }
        if (e.menu == kMenuMessage)
          Log(u"message box answered " +
              Num(Ui::MessageRequester(u"Demo", u"A question for you.", Ui::Msg_YesNoCancel | Ui::Msg_IconQuestion, kWindow)));
        if (e.menu == kMenuCopy) {
          Ui::SetClipboardText(g_typed);
          Log(u"typed text copied");
        }
        // Menu item and toolbar button flip the same flag, and both check marks are set from it,
        // so they agree whichever was used.
        if (e.menu == kMenuGrid || e.menu == kToolToggle) {
          g_grid = !g_grid;
          Ui::SetMenuItemChecked(kWindow, kMenuGrid, g_grid);
          Ui::SetToolbarButtonChecked(kWindow, kToolToggle, g_grid);
        }
        if (e.menu == kToolA || e.menu == kToolB) Log(u"toolbar button " + Num(e.menu));
        RedrawCanvas();
        break;
      case Ui::Ev_Gadget:
        if (e.gadget == kCanvas) OnCanvas(e);
        if (e.gadget == kButton && e.type == Ui::TypeLeftClick) {
          // Detached so that the loop keeps running meanwhile. The thread captures nothing and
          // posts data 100, 200 up to 500, one about every 200 ms; the log is written when the
          // loop receives them.
          std::thread([] {
            for (int i = 1; i <= 5; ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              Ui::PostEvent(kEventWorker, kWindow, 0, i * 100);
            }
          }).detach();
        }
        if (e.gadget == kList && e.type == Ui::TypeLeftDoubleClick) {
          // The row in e.data counts from 0; adding 1 matches the number in the list's first
          // column.
          Log(u"list row " + Num(e.data + 1) + u" double-clicked");
          RedrawCanvas();
        }
        break;
      case Ui::Ev_SizeWindow:
        Layout();
        break;
      case Ui::Ev_CloseWindow:
        // The question is asked in either case; with --quit-after-ms given, any answer quits.
        quit = Ui::MessageRequester(u"Demo", u"Quit the demo?", Ui::Msg_YesNo, kWindow) == Ui::Answer_Yes ||
               quitAfter >= 0;
        break;
      case kEventWorker:
        Log(u"worker event with data " + Num(e.data));
        RedrawCanvas();
        break;
      case kEventTab:
      case kEventShiftTab:
        Log(kind == kEventTab ? u"Tab captured" : u"Shift+Tab captured");
        RedrawCanvas();
        break;
      default:
        break;
    }
  }
  // Must come before CloseWindow, since it grabs the window's picture. A failure is reported on
  // stderr, yet the exit code stays 0.
  if (!screenshot.empty()) {
    const int shot = Ui::GrabWindowImage(kWindow, Ui::Any);
    if (shot < 0 || !Ui::SaveImagePng(shot, U(screenshot))) std::fputs("The screenshot could not be saved.\n", stderr);
  }
  Ui::CloseWindow(kWindow);
  Ui::ShutdownGuiContext();
  return 0;
}
