// Windows by number, the GUI-side event queue (timers and posts from threads waking the toolkit's
// loop), keyboard shortcuts and the Esc flag.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <thread>

#include "platform/os/process/thread_priority.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/window_helpers.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Widens the directory byte by byte, which is right for ASCII paths only; the name is already
// UTF-16 and is appended unchanged.
std::u16string TestPath(const std::u16string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/";
  return std::u16string(dir.begin(), dir.end()) + name;
}

// Runs one window number through its life: refused while taken, resized, given bars, and answered
// with fallbacks once closed.
TEST_F(UiTest, WindowsByNumber) {
  EXPECT_TRUE(Ui::IsWindow(1));
  EXPECT_FALSE(Ui::IsEventWindow(1));
  // A taken number is refused, not replaced: the size read next is still 400 x 300, not 10 x 10.
  EXPECT_EQ(Ui::OpenWindow(1, 0, 0, 10, 10, u"again", 0), -1) << "number taken";
  EXPECT_EQ(Ui::WindowWidth(1), 400);
  EXPECT_EQ(Ui::WindowHeight(1), 300);
  Ui::SetWindowTitle(1, u"Größe ✓");
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Größe ✓");
  // -1 leaves a value as it is, so only the width changes here.
  Ui::ResizeWindow(1, -1, -1, 500, -1);
  EXPECT_EQ(Ui::WindowWidth(1), 500);
  EXPECT_EQ(Ui::WindowHeight(1), 300);

  // A menu bar and a toolbar take room above the client area without shrinking it.
  const int bar = Ui::CreateMenuBar(1);
  ASSERT_GT(bar, 0);
  // Asking again gives the window's existing bar, so callers need not remember whether one was
  // made.
  EXPECT_EQ(Ui::CreateMenuBar(1), bar);
  ASSERT_TRUE(Ui::CreateToolbar(1));
  EXPECT_EQ(Ui::WindowWidth(1), 500);
  EXPECT_EQ(Ui::WindowHeight(1), 300);

  // The last argument names window 1 as the owner. The window exists from here on, but stays
  // hidden until ShowWindow.
  const int other = Ui::OpenWindow(Ui::Any, 0, 0, 200, 100, u"Other", Ui::Window_Invisible, 1);
  ASSERT_GE(other, 0);
  EXPECT_FALSE(Ui::IsWindowVisible(other));
  Ui::ShowWindow(other);
  EXPECT_TRUE(Ui::IsWindowVisible(other));
  Ui::CloseWindow(other);
  EXPECT_FALSE(Ui::IsWindow(other));
  int w = 0, h = 0;
  // A closed window answers 1 x 1. The variables start at 0, so the values show that the outputs
  // are written even without a window.
  Platform_Input::GetClientSize(other, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  // An output that is not wanted may be null.
  Platform_Input::GetClientSize(1, &w, nullptr);
  EXPECT_EQ(w, 500);
}

// The scan helpers yield to a window's thread only while a window is open: the runtime counts its
// windows (shown or not), and an event window is none.
TEST_F(UiTest, TheRuntimeCountsItsOpenWindows) {
  // Later counts are compared with this one, so windows open elsewhere in the program do not
  // matter.
  const int before = Platform_Threads::OpenWindowCount();
  EXPECT_GE(before, 1);  // window 1
  const int events = Ui::OpenEventWindow(Ui::Any);
  ASSERT_GE(events, 0);
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), before);
  const int other = Ui::OpenWindow(Ui::Any, 0, 0, 50, 50, u"Other", Ui::Window_Invisible);
  ASSERT_GE(other, 0);
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), before + 1);
  // The number is taken by the window just opened, and a refused opening must not raise the count.
  EXPECT_EQ(Ui::OpenWindow(other, 0, 0, 50, 50, u"Again", 0), -1);
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), before + 1);
  Ui::CloseWindow(other);
  Ui::CloseWindow(other);  // closed already: no change
  // TearDown closes window 1 once more, which is a repeated close like the one above.
  Ui::CloseWindow(1);
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), before - 1);
  Ui::CloseWindow(events);
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), before - 1);
}

// The request only queues an event; the window goes away when the program itself calls
// CloseWindow.
TEST_F(UiTest, CloseRequestsAreEventsAndTheWindowStays) {
  Ui::SimulateCloseRequest(1);
  const auto closes = OfKind(TakeAll(), Ui::Ev_CloseWindow);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].window, 1);
  EXPECT_TRUE(Ui::IsWindow(1));
  EXPECT_TRUE(Ui::IsWindowVisible(1));
}

TEST_F(UiTest, ClicksDropsAndResizesOfTheWindow) {
  Ui::SimulateWindowClick(1, 33, 44);
  // TakeAll empties the queue, so each check sees only the events caused since the one before.
  auto clicks = OfKind(TakeAll(), Ui::Ev_LeftClick);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].mouseX, 33);
  EXPECT_EQ(clicks[0].mouseY, 44);

  Ui::SimulateFileDrop(1, {u"/tmp/a.csv"});
  // The refused drop must leave nothing behind, or the single event expected below could be the
  // wrong one.
  EXPECT_TRUE(OfKind(TakeAll(), Ui::Ev_WindowDrop).empty()) << "drops are off until enabled";
  Ui::EnableWindowDrop(1, true);
  Ui::SimulateFileDrop(1, {u"/tmp/a.csv", u"/tmp/über b.log"});
  auto drops = OfKind(TakeAll(), Ui::Ev_WindowDrop);
  // One drop gives one event with all its files in order, not one event per file.
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].files, (std::vector<std::u16string>{u"/tmp/a.csv", u"/tmp/über b.log"}));

  // The size callback runs at once, before the (merged) size event is taken.
  int seenW = 0, seenH = 0, calls = 0;
  // The callback writes to this test's locals, so the sizes can be read before any event is taken
  // from the queue.
  Ui::SetWindowSizeCallback(1, [&](int window, int w, int h) {
    EXPECT_EQ(window, 1);
    seenW = w;
    seenH = h;
    ++calls;
  });
  Ui::ResizeWindow(1, -1, -1, 420, 310);
  Ui::ResizeWindow(1, -1, -1, 450, 320);
  // Only a lower bound: the number of calls is left open, while the last size reported must be the
  // final 450 x 320.
  EXPECT_GE(calls, 1);
  EXPECT_EQ(seenW, 450);
  EXPECT_EQ(seenH, 320);
  // Both resizes were made without taking events between them, so they leave one size event.
  EXPECT_EQ(OfKind(TakeAll(), Ui::Ev_SizeWindow).size(), 1u) << "size events in a row are merged";
}

TEST_F(UiTest, ATimerEventArrivesThroughTheToolkitLoop) {
  ASSERT_TRUE(Ui::AddWindowTimer(1, 5, 10));
  int kind = Ui::Ev_None;
  // Other events may come first, so the loop passes over them. It must stop exactly at the timer
  // event, because EventWindow and EventTimer describe the last one taken.
  for (int i = 0; i < 100 && kind != Ui::Ev_Timer; ++i) kind = Ui::WaitWindowEvent(1000);
  EXPECT_EQ(kind, Ui::Ev_Timer);
  EXPECT_EQ(Ui::EventWindow(), 1);
  EXPECT_EQ(Ui::EventTimer(), 5);
  Ui::RemoveWindowTimer(1, 5);
}

// A hurry from another thread wakes the toolkit's wait for a timer that is not due for minutes.
TEST_F(UiTest, AHurriedTimerFiresThroughTheToolkitLoop) {
  // 600000 ms is ten minutes, so an event within the test's run can only come from the hurry.
  ASSERT_TRUE(Ui::AddWindowTimer(1, 6, 600000));
  std::thread worker([] { Ui::HurryWindowTimer(1, 6); });
  int kind = Ui::Ev_None;
  for (int i = 0; i < 100 && kind != Ui::Ev_Timer; ++i) kind = Ui::WaitWindowEvent(-1);
  worker.join();
  EXPECT_EQ(kind, Ui::Ev_Timer);
  EXPECT_EQ(Ui::EventTimer(), 6);
  Ui::RemoveWindowTimer(1, 6);
}

TEST_F(UiTest, AnEventPostedFromAThreadWakesTheWait) {
  int payload = 1234;
  // The address travels as the event's integer data. Payload lives on this stack and outlasts the
  // read at the end of the test.
  std::thread worker([&payload] { Ui::PostEvent(0x10064, 1, 17, reinterpret_cast<intptr_t>(&payload)); });
  int kind = Ui::Ev_None;
  for (int i = 0; i < 100 && kind != 0x10064; ++i) kind = Ui::WaitWindowEvent(-1);
  // Joined before the assertion, since an early return with a thread still joinable would end the
  // whole program.
  worker.join();
  ASSERT_EQ(kind, 0x10064);
  EXPECT_EQ(Ui::EventWindow(), 1);
  EXPECT_EQ(Ui::EventGadget(), 17);
  EXPECT_EQ(*reinterpret_cast<int*>(Ui::EventData()), 1234);
}

// The text field takes the focus first, to show that the window's shortcuts win over a gadget that
// accepts typing.
TEST_F(UiTest, AKeyboardShortcutBecomesAMenuEventWhateverHasTheFocus) {
  ASSERT_EQ(Ui::StringGadget(3, {1, -1, 10, 10, 200, 24}, u""), 3);
  Ui::SetActiveGadget(3);
  Ui::AddKeyboardShortcut(1, Ui::KeyCtrl | 'O', 42);
  Ui::AddKeyboardShortcut(1, Ui::KeyCtrl | Ui::KeyShift | 'P', 30);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, Ui::KeyCtrl | 'O'), 42);
  // Drops the events of making and focusing the field, so that only the keys' results are looked
  // at below.
  TakeAll();
  // The text is the control character that Ctrl makes of the letter: 'O' is 0x4F, and its low five
  // bits give 0x0F. Likewise 'P' gives 0x10 and 'Z' 0x1A.
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'O', u"\x0f");
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyShift | 'P', u"\x10");
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'Z', u"\x1a");   // no shortcut: the field gets it
  const auto menus = OfKind(TakeAll(), Ui::Ev_Menu);
  // Three keys but two events, in the order typed: Ctrl+Z has no shortcut and makes no menu event.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].menu, 42);
  EXPECT_EQ(menus[0].window, 1);
  EXPECT_EQ(menus[1].menu, 30);
  // A disabled window's shortcuts do nothing until it is enabled again.
  Ui::DisableWindow(1, true);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'O', u"\x0f");
  EXPECT_TRUE(OfKind(TakeAll(), Ui::Ev_Menu).empty());
  Ui::DisableWindow(1, false);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'O', u"\x0f");
  // Exactly one: the key pressed while the window was disabled was dropped, not held back until
  // now.
  EXPECT_EQ(OfKind(TakeAll(), Ui::Ev_Menu).size(), 1u);
  Ui::RemoveKeyboardShortcut(1, Ui::KeyCtrl | 'O');
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'O', u"\x0f");
  EXPECT_TRUE(OfKind(TakeAll(), Ui::Ev_Menu).empty());
}

// The flag holds its state until it is cleared, and the fixture does not clear it, so the test
// does so before and after.
TEST_F(UiTest, EscAnywhereSetsTheEscFlag) {
  ASSERT_EQ(Ui::StringGadget(3, {1, -1, 10, 10, 200, 24}, u""), 3);
  Ui::ClearEscapePressed();
  Ui::SimulateKey(1, 3, Ui::VK_A, u"a");
  EXPECT_FALSE(Ui::EscapePressed());
  // Sent to the text field itself, yet the flag is still set.
  Ui::SimulateKey(1, 3, Ui::VK_Escape);
  EXPECT_TRUE(Ui::EscapePressed());
  Ui::ClearEscapePressed();
  EXPECT_FALSE(Ui::EscapePressed());
}

// Items are found by id anywhere below a window's bar, while menus are addressed by the handle
// that AddSubMenu returned.
TEST_F(UiTest, MenuItemsByIdAndTheirState) {
  const int bar = Ui::CreateMenuBar(1);
  const int file = Ui::AddSubMenu(bar, u"File");
  Ui::AddMenuItem(file, 10, u"Open...\tCtrl+O");
  Ui::AddMenuSeparator(file);
  const int recent = Ui::AddSubMenu(file, u"Recent Files");
  Ui::AddMenuItem(recent, 195, u"a.txt");
  Ui::AddMenuItem(file, 22, u"Exit");
  EXPECT_TRUE(Ui::HasMenuItem(1, 195));
  Ui::SetMenuItemChecked(1, 10, true);
  Ui::EnableMenuItem(1, 10, false);
  // Neither 0 nor 1, so a state that was never written would be noticed.
  int enabled = -5, checked = -5;
  // The disabled and checked item answers 9, the enabled and unchecked one below answers 0, and an
  // id that is not there answers -1.
  EXPECT_EQ(Platform_Input::GetMenuItemEnabledChecked(file, 10, &enabled, &checked), 9);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(Platform_Input::GetMenuItemEnabledChecked(file, 999, &enabled, &checked), -1);
  // A missing item resets both outputs; checked was 1 from the call before.
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(Platform_Input::GetMenuItemEnabledChecked(file, 195, &enabled, nullptr), 0) << "found in the submenu";
  EXPECT_EQ(enabled, 1);
  // Clearing and refilling a submenu.
  Ui::ClearMenu(recent);
  EXPECT_FALSE(Ui::HasMenuItem(1, 195));
  // Clearing removes the items but keeps the submenu, whose handle still takes new ones.
  Ui::AddMenuItem(recent, 196, u"b.txt");
  Ui::SetMenuItemText(1, 196, u"c.txt");
  EXPECT_EQ(Ui::GetMenuItemText(1, 196), u"c.txt");
  EXPECT_TRUE(Ui::HasMenuItem(1, 22));
}

// Texts are literal: an "&" shows as itself (the toolkit gets no mnemonic mark, so Alt with the
// next letter does not choose the item) and reads back unchanged.
TEST_F(UiTest, AnAmpersandInAMenuTextShowsAsItself) {
  const int bar = Ui::CreateMenuBar(1);
  const int tools = Ui::AddSubMenu(bar, u"Tools & Macros");
  Ui::AddMenuItem(tools, 562, u"Batch Convert Encoding &EOL...");
  Ui::AddMenuItem(tools, 563, u"R&&D notes");
  EXPECT_EQ(Ui::GetMenuItemText(1, 562), u"Batch Convert Encoding &EOL...");
  const std::vector<Ui::MenuEntry> entries = Ui::MenuEntries(bar);
  // The list is flat: the submenu's title comes first, then its two items, so index 2 is the
  // second item.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, u"Tools & Macros");
  EXPECT_EQ(entries[2].text, u"R&&D notes");
  Ui::SetMenuItemText(1, 563, u"A & B");
  EXPECT_EQ(Ui::GetMenuItemText(1, 563), u"A & B");

  int seen = 0;
  // The Ui calls give back the literal text, so the marks are looked for in the toolkit's own
  // widgets.
  for (QWidget* w : QApplication::allWidgets()) {
    auto* menuBar = qobject_cast<QMenuBar*>(w);
    if (!menuBar || menuBar->actions().isEmpty() || !menuBar->actions().front()->menu()) continue;
    QMenu* menu = menuBar->actions().front()->menu();
    // Picks out this test's bar by its first menu, with two items and 562 in front, since
    // allWidgets also returns every other widget alive.
    if (menu->actions().size() != 2 || menu->actions().front()->data().toInt() != 562) continue;
    for (const QAction* a : {menuBar->actions().front(), menu->actions()[0], menu->actions()[1]}) {
      // Qt reads a single "&" as a mark and "&&" as a plain character, so an empty mnemonic means
      // each one was escaped.
      EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
      ++seen;
    }
  }
  // The bar's title and two items. Without this count, a search that matched no bar would pass
  // unnoticed.
  EXPECT_EQ(seen, 3);
}

TEST_F(UiTest, PopupMenusAnswerThroughTheirHook) {
  const int popup = Ui::CreatePopupMenu();
  ASSERT_GT(popup, 0);
  Ui::AddMenuItem(popup, 3001, u"Hide column \"Name\"");
  Ui::AddMenuSeparator(popup);
  Ui::AddMenuItem(popup, 3002, u"Show all columns");
  // Asked offscreen only, because on a real display the menu could open and wait for a person.
  if (Ui::IsOffscreenContext()) {
    EXPECT_EQ(Ui::DisplayPopupMenu(popup, 1), 0) << "offscreen without a hook nobody chooses";
  }
  std::vector<Ui::MenuEntry> seen;
  // The hook stands in for the user: it sees the entries, separators included, and returns the
  // chosen id, here the last one's 3002. It refers to a local, and TearDown replaces it with an
  // empty hook.
  Ui::SetPopupMenuHook([&seen](const std::vector<Ui::MenuEntry>& entries) {
    seen = entries;
    return entries.back().id;
  });
  EXPECT_EQ(Ui::DisplayPopupMenu(popup, 1, 20, 20), 3002);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, u"Hide column \"Name\"");
  EXPECT_TRUE(seen[1].separator);
  EXPECT_TRUE(OfKind(TakeAll(), Ui::Ev_Menu).empty()) << "a popup's choice is answered, not queued";
  Ui::FreeMenu(popup);
  EXPECT_FALSE(Ui::IsMenu(popup));
}

TEST_F(UiTest, WindowIconsReplaceTheirOwnSlot) {
  const std::u16string path = TestPath(u"icon.png");
  const int img = Ui::CreateImage(Ui::Any, 32, 32, Ui::Rgba(200, 0, 0, 255));
  ASSERT_TRUE(Ui::SaveImagePng(img, path));
  EXPECT_EQ(Platform_Input::SetWindowIconFromFile(1, u"/nonexistent/icon.png", false), 0);
  EXPECT_EQ(Platform_Input::SetWindowIconFromFile(99, path, false), 0) << "no window 99";
  // The last argument picks the slot, false for small and true for large, so the third call
  // replaces the first icon and leaves the second.
  const int64_t small1 = Platform_Input::SetWindowIconFromFile(1, path, false);
  const int64_t large = Platform_Input::SetWindowIconFromFile(1, path, true);
  const int64_t small2 = Platform_Input::SetWindowIconFromFile(1, path, false);
  ASSERT_GT(small1, 0);
  ASSERT_GT(small2, 0);
  EXPECT_FALSE(Platform_Input::IsIconHandle(small1)) << "the replaced icon of the slot is freed";
  EXPECT_TRUE(Platform_Input::IsIconHandle(large)) << "the other slot keeps its icon";
  // Destroying a handle makes it unknown at once, and a 0 handle is accepted too.
  Platform_Input::DestroyIconHandle(small2);
  Platform_Input::DestroyIconHandle(0);
  EXPECT_FALSE(Platform_Input::IsIconHandle(small2));
  Ui::FreeImage(img);
}

// The keyboard shortcuts of a window work in a GUI context that was shut down and made again
// (as a whole editor run in a test program leaves it).
TEST(UiContext, ShortcutsWorkAfterTheContextIsMadeAgain) {
  // This test does without the fixture because it shuts the context down itself; it therefore
  // opens, closes and drains on its own.
  ASSERT_TRUE(Ui::EnsureGuiContext());
  Ui::ShutdownGuiContext();
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 300, 200, u"Again", 0), 1);
  Ui::ActivateWindow(1);
  Ui::AddKeyboardShortcut(1, Ui::KeyCtrl | 'F', 29);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'F');
  // Stays 0 if no menu event comes; other kinds of event are passed over.
  int menu = 0;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None)
    if (Ui::CurrentEvent().kind == Ui::Ev_Menu) menu = Ui::CurrentEvent().menu;
  EXPECT_EQ(menu, 29);
  Ui::RemoveAllKeyboardShortcuts(1);
  Ui::CloseWindow(1);
  // Empties the queue, as the fixture would, so the next test does not find this one's events.
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
}

}  // namespace

TEST_F(UiTest, MenuBarLookupAndSubmenusFollowTheWindowNumber) {
  EXPECT_EQ(Ui::WindowMenuBar(1), 0);  // asking makes none
  const int bar = Ui::CreateMenuBar(1);
  EXPECT_EQ(Ui::WindowMenuBar(1), bar);
  const int file = Ui::AddSubMenu(bar, u"File");
  const int edit = Ui::AddSubMenu(bar, u"Edit");
  const int recent = Ui::AddSubMenu(file, u"Recent");
  Ui::AddMenuItem(file, 1, u"New");
  // Direct submenus only, in the order they were added: "Recent" is missing from the bar's list,
  // and the plain item "New" from the file menu's.
  EXPECT_EQ(Ui::SubMenus(bar), (std::vector<int>{file, edit}));
  EXPECT_EQ(Ui::SubMenus(file), std::vector<int>{recent});
  EXPECT_TRUE(Ui::SubMenus(recent).empty());
  // The same number opened again is a new window with no menu bar yet.
  Ui::CloseWindow(1);
  ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 400, 300, u"Again", 0), 1);
  EXPECT_EQ(Ui::WindowMenuBar(1), 0);
  const int again = Ui::CreateMenuBar(1);
  // The new bar gets a handle of its own, so one remembered from the closed window does not name
  // it by chance.
  EXPECT_NE(again, bar);
  EXPECT_EQ(Ui::WindowMenuBar(1), again);
}

TEST_F(UiTest, EditRequestsOnTextFields) {
  Ui::StringGadget(5, Ui::Place{1, -1, 0, 0, 200, 24}, u"one");
  // Selecting comes first because copy and cut work on the selection; the empty text after the cut
  // depends on it.
  EXPECT_TRUE(Ui::GadgetEditRequest(5, Ui::EditRequest_SelectAll));
  EXPECT_TRUE(Ui::GadgetEditRequest(5, Ui::EditRequest_Copy));
  EXPECT_TRUE(Ui::GadgetEditRequest(5, Ui::EditRequest_Cut));
  EXPECT_EQ(Ui::GetGadgetText(5), u"");
  EXPECT_TRUE(Ui::GadgetEditRequest(5, Ui::EditRequest_Undo));
  EXPECT_EQ(Ui::GetGadgetText(5), u"one");
  Ui::ButtonGadget(6, Ui::Place{1, -1, 0, 30, 80, 24}, u"Go");
  // A button has no text to edit and gadget 99 does not exist; both answer false.
  EXPECT_FALSE(Ui::GadgetEditRequest(6, Ui::EditRequest_Paste));
  EXPECT_FALSE(Ui::GadgetEditRequest(99, Ui::EditRequest_Paste));
  // -1 means the gadget sits directly in its window, as opposed to the container's child below.
  EXPECT_EQ(Ui::GadgetParent(5), -1);
  Ui::ContainerGadget(7, Ui::Place{1, -1, 0, 60, 100, 40});
  Ui::StringGadget(8, Ui::Place{1, 7, 0, 0, 80, 24}, u"");
  EXPECT_EQ(Ui::GadgetParent(8), 7);
}

TEST_F(UiTest, ADisabledWindowTakesNoInputButTheWindowsItOwnsDo) {
  Ui::ButtonGadget(30, Ui::Place{1, -1, 10, 10, 80, 24}, u"Main");
  // Owned by window 1 through the last argument, yet it must go on working while its owner is
  // disabled.
  const int box = Ui::OpenWindow(Ui::Any, 0, 0, 200, 100, u"Box", Ui::Window_Tool, 1);
  ASSERT_GT(box, 0);
  Ui::ButtonGadget(31, Ui::Place{box, -1, 10, 10, 80, 24}, u"Close");
  Ui::ShowWindow(box);
  Ui::FlushToolkit();
  // Clears what opening and showing the box queued, so the list below holds only the two clicks'
  // results.
  TakeAll();
  Ui::DisableWindow(1, true);
  EXPECT_FALSE(Ui::IsWindowEnabled(1));
  // Both buttons get the same click, and only the box's may report it.
  Ui::SimulateMouse(30, Ui::Mouse_Click, 5, 5);
  Ui::SimulateMouse(31, Ui::Mouse_Click, 5, 5);
  Ui::FlushToolkit();
  std::vector<int> clicked;
  for (const Ui::UiEvent& e : OfKind(TakeAll(), Ui::Ev_Gadget))
    if (e.type == Ui::TypeLeftClick) clicked.push_back(e.gadget);
  EXPECT_EQ(clicked, std::vector<int>{31});
  Ui::DisableWindow(1, false);
  EXPECT_TRUE(Ui::IsWindowEnabled(1));
  Ui::CloseWindow(box);
}
