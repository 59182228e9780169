// Menu bars, submenus and popup menus (see ui_menus.h). Items are actions whose data is the menu
// id; a window's items are found by walking its menu bar.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

namespace {

// Maps integer handles to toolkit menu bars and menus, and finds single items by walking the
// actions below them. The widgets belong to the toolkit and can vanish with their window, so a
// record holds guarded pointers and FindMenu, which the handle calls go through, drops a record
// whose widget is gone. Items of a window's menus queue an event when triggered; items of a popup
// do not, and DisplayPopupMenu answers the chosen id instead. The action helpers at the end accept
// null, which lets callers pass on a failed lookup unchecked, and they serve the toolbar's buttons
// too.
struct MenuRec {
  int window = -1;          // the window of a menu bar and its submenus; -1 for popups
  QPointer<QMenuBar> bar;   // set for a menu bar
  QPointer<QMenu> menu;     // set for a submenu or popup
};

std::unordered_map<int, MenuRec>& Menus() {
  static auto* m = new std::unordered_map<int, MenuRec>;
  return *m;
}
// Handles start at 1 and are not reused, so 0 is free to mean failure and a stale handle cannot
// come to name a newer menu.
int g_nextMenu = 1;
PopupMenuHook g_popupHook;

MenuRec* FindMenu(int menu) {
  auto it = Menus().find(menu);
  if (it == Menus().end()) return nullptr;
  // Both guarded pointers turn null once the toolkit has deleted the widget, so dead records are
  // swept out here, on lookup, and no window needs to announce its closing.
  if (!it->second.bar && !it->second.menu) {
    Menus().erase(it);
    return nullptr;
  }
  return &it->second;
}

// Needs a record fresh from FindMenu, which guarantees that one of the two pointers is alive.
QWidget* MenuWidget(MenuRec& m) {
  return m.bar ? static_cast<QWidget*>(m.bar.data()) : static_cast<QWidget*>(m.menu.data());
}

// The action of an id inside a widget's actions and their submenus.
QAction* FindAction(QWidget* w, int id) {
  if (!w) return nullptr;
  for (QAction* a : w->actions()) {
    // An action that opens a submenu is searched, not matched, so a submenu title can't be found
    // by id. The walk is depth first in menu order, and the first match wins when an id occurs
    // twice.
    if (a->menu()) {
      if (QAction* found = FindAction(a->menu(), id)) return found;
    } else if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id) {
      return a;
    }
  }
  return nullptr;
}

QAction* WindowAction(int window, int id) {
  QMainWindow* f = WindowMainFrame(window);
  // The menuWidget() test must come before menuBar(), because menuBar() creates an empty bar on a
  // frame that has none, and a mere lookup would then change the window.
  if (!f || !f->menuWidget()) return nullptr;
  return FindAction(f->menuBar(), id);
}

// Item texts are literal: the toolkit would take a lone "&" as the mark of a mnemonic letter
// (shown underlined, the "&" itself hidden), so every "&" goes to it doubled and comes back
// single.
QString MenuText(const std::u16string& text) {
  QString q = ToQ(text);
  q.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return q;
}

std::u16string MenuTextOf(const QAction* a) {
  QString q = a->text();
  q.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return FromQ(q);
}

int RegisterMenu(MenuRec rec) {
  const int handle = g_nextMenu++;
  Menus()[handle] = std::move(rec);
  return handle;
}

// Lists a submenu's title first and its contents right after it, one level deeper, so the flat
// list still shows the nesting: File (0), Open (1), Recent (1), a.txt (2), Edit (0).
void CollectEntries(QWidget* w, int depth, std::vector<MenuEntry>& out) {
  for (QAction* a : w->actions()) {
    MenuEntry e;
    e.depth = depth;
    e.separator = a->isSeparator();
    e.text = MenuTextOf(a);
    e.enabled = a->isEnabled();
    e.checked = a->isChecked();
    if (!a->menu() && !e.separator && a->data().isValid()) e.id = a->data().toInt();
    out.push_back(std::move(e));
    if (a->menu()) CollectEntries(a->menu(), depth + 1, out);
  }
}

}  // namespace

int CreateMenuBar(int window) {
  if (!EnsureGuiContext()) return 0;
  QMainWindow* f = WindowMainFrame(window);
  if (!f) return 0;
  if (const int existing = WindowMenuBar(window)) return existing;
  // The client size has to be read before the bar exists; afterwards the bar may already have
  // taken its height from it.
  const int clientW = WindowWidth(window), clientH = WindowHeight(window);
  QMenuBar* bar = f->menuBar();
  // Keeps the bar inside the window on desktops that would otherwise move it to a global menu bar.
  bar->setNativeMenuBar(false);
  // Made after its frame was shown, the bar would stay hidden, outside the layout's count, until
  // the frame shows it later and takes its height from the client.
  bar->show();
  KeepClientSize(window, clientW, clientH);
  MenuRec rec;
  rec.window = window;
  rec.bar = bar;
  return RegisterMenu(std::move(rec));
}

int AddSubMenu(int menu, const std::u16string& title) {
  MenuRec* m = FindMenu(menu);
  if (!m) return 0;
  QMenu* sub = nullptr;
  if (m->bar) {
    // An empty bar has no height yet: its first title gives it one, which the client must not lose.
    const int clientW = WindowWidth(m->window), clientH = WindowHeight(m->window);
    sub = m->bar->addMenu(MenuText(title));
    KeepClientSize(m->window, clientW, clientH);
  } else {
    sub = m->menu->addMenu(MenuText(title));
  }
  MenuRec rec;
  // The window number is inherited: below a menu bar items go on sending events to that window,
  // and below a popup the -1 keeps them silent.
  rec.window = m->window;
  rec.menu = sub;
  return RegisterMenu(std::move(rec));
}

void AddMenuItem(int menu, int id, const std::u16string& text, int flags) {
  MenuRec* m = FindMenu(menu);
  if (!m) return;
  auto* a = new QAction(MenuText(text), MenuWidget(*m));
  a->setData(id);
  a->setCheckable((flags & MenuItem_Checkable) != 0);
  a->setEnabled((flags & MenuItem_Disabled) == 0);
  const int window = m->window;
  // Popup items get no connection, since their choice is the return value of DisplayPopupMenu and
  // an event as well would report it twice. The action is its own context object, so the
  // connection ends with it.
  if (window >= 0) {
    QObject::connect(a, &QAction::triggered, a, [window, id] { QueueMenuEvent(window, id); });
  }
  MenuWidget(*m)->addAction(a);
}

void AddMenuSeparator(int menu) {
  MenuRec* m = FindMenu(menu);
  if (!m) return;
  if (m->bar)
    m->bar->addSeparator();
  else
    m->menu->addSeparator();
}

void ClearMenu(int menu) {
  MenuRec* m = FindMenu(menu);
  if (!m) return;
  if (m->bar)
    m->bar->clear();
  else
    m->menu->clear();
}

int WindowMenuBar(int window) {
  if (!HasGuiContext()) return 0;
  QMainWindow* f = WindowMainFrame(window);
  // A window closed and opened again under its number has a new frame: only its own bar counts.
  QWidget* own = f ? f->menuWidget() : nullptr;
  if (!own) return 0;
  // The search goes by widget as well as by number, because a record of an earlier frame can still
  // carry the same window number.
  for (const auto& [h, m] : Menus())
    if (m.bar && m.window == window && m.bar.data() == own) return h;
  return 0;
}

std::vector<int> SubMenus(int menu) {
  std::vector<int> out;
  MenuRec* m = FindMenu(menu);
  if (!m) return out;
  const int window = m->window;
  for (QAction* a : MenuWidget(*m)->actions()) {
    QMenu* sub = a->menu();
    if (!sub) continue;
    int handle = 0;
    for (const auto& [h, r] : Menus())
      if (r.menu == sub) handle = h;
    // A submenu has no handle when its own was freed while the widget stayed in the menu; it is
    // registered afresh, with the window of the menu that holds it.
    if (!handle) {
      MenuRec rec;
      rec.window = window;
      rec.menu = sub;
      handle = RegisterMenu(std::move(rec));
    }
    out.push_back(handle);
  }
  return out;
}

void FreeMenu(int menu) {
  MenuRec* m = FindMenu(menu);
  if (!m) return;
  // Only popups and their submenus, which carry window -1, are deleted. For a menu bar or a
  // submenu of one just the handle goes, and the menu stays on screen. The deletion waits for the
  // event loop.
  if (m->menu && m->window < 0) m->menu->deleteLater();
  Menus().erase(menu);
}

bool IsMenu(int menu) { return FindMenu(menu) != nullptr; }

bool HasMenuItem(int window, int id) { return WindowAction(window, id) != nullptr; }

void SetMenuItemChecked(int window, int id, bool checked) { Detail::SetActionChecked(WindowAction(window, id), checked); }

bool IsMenuItemChecked(int window, int id) { return Detail::IsActionChecked(WindowAction(window, id)); }

void EnableMenuItem(int window, int id, bool enabled) { Detail::SetActionEnabled(WindowAction(window, id), enabled); }

bool IsMenuItemEnabled(int window, int id) { return Detail::IsActionEnabled(WindowAction(window, id)); }

bool ChooseMenuItem(int window, int id) {
  QAction* a = WindowAction(window, id);
  // trigger() on a disabled action does nothing and reports nothing, so the state is tested first
  // to give a truthful answer.
  if (!a || !Detail::IsActionEnabled(a)) return false;
  a->trigger();
  return true;
}

namespace {
// Uses the same order and the same tests as FindAction, so the first action gathered under an id
// is the one FindAction would return.
void CollectActions(QWidget* w, std::unordered_map<int, std::vector<QAction*>>& out) {
  for (QAction* a : w->actions()) {
    if (a->menu())
      CollectActions(a->menu(), out);
    else if (!a->isSeparator() && a->data().isValid())
      out[a->data().toInt()].push_back(a);
  }
}
}  // namespace

void EnableItemOfMenu(int menu, int id, bool enabled) {
  if (MenuRec* m = FindMenu(menu)) Detail::SetActionEnabled(FindAction(MenuWidget(*m), id), enabled);
}

void EnableMenuItems(int window, const std::vector<std::pair<int, bool>>& states) {
  QMainWindow* f = WindowMainFrame(window);
  if (!f || !f->menuWidget() || states.empty()) return;
  std::unordered_map<int, std::vector<QAction*>> byId;
  CollectActions(f->menuBar(), byId);
  // Pairs are applied in the order given: with (5, true) and later (5, false), item 5 ends up
  // disabled.
  for (const auto& [id, enabled] : states) {
    const auto it = byId.find(id);
    if (it == byId.end()) continue;
    // The first item of an id is the one the single-item calls act on.
    Detail::SetActionEnabled(it->second.front(), enabled);
  }
}

void SetMenuItemText(int window, int id, const std::u16string& text) {
  if (QAction* a = WindowAction(window, id)) a->setText(MenuText(text));
}

std::u16string GetMenuItemText(int window, int id) {
  QAction* a = WindowAction(window, id);
  return a ? MenuTextOf(a) : std::u16string();
}

int GetMenuItemStateBits(int menu, int id) {
  MenuRec* m = FindMenu(menu);
  QAction* a = m ? FindAction(MenuWidget(*m), id) : nullptr;
  if (!a) return -1;
  // A disabled item that is checked gives 1 | 8 = 9, and an enabled, unchecked one gives 0, which
  // is why a missing item needs -1.
  return (a->isEnabled() ? 0 : 1) | (a->isChecked() ? 8 : 0);
}

void SetMenuItemStateBits(int menu, int id, bool enabled, bool checked) {
  MenuRec* m = FindMenu(menu);
  if (!m) return;
  std::unordered_map<int, std::vector<QAction*>> byId;
  CollectActions(MenuWidget(*m), byId);
  const auto it = byId.find(id);
  if (it == byId.end()) return;
  for (QAction* a : it->second) {
    Detail::SetActionEnabled(a, enabled);
    Detail::SetActionChecked(a, checked);
  }
}

int CreatePopupMenu() {
  if (!EnsureGuiContext()) return 0;
  MenuRec rec;
  // The menu has no parent widget, so nothing deletes it until FreeMenu does.
  rec.menu = new QMenu;
  return RegisterMenu(std::move(rec));
}

std::vector<MenuEntry> MenuEntries(int menu) {
  std::vector<MenuEntry> out;
  if (MenuRec* m = FindMenu(menu)) CollectEntries(MenuWidget(*m), 0, out);
  return out;
}

void SetPopupMenuHook(PopupMenuHook hook) { g_popupHook = std::move(hook); }

int DisplayPopupMenu(int menu, int window, int x, int y) {
  MenuRec* m = FindMenu(menu);
  if (!m || !m->menu) return 0;
  // The hook is asked before the offscreen test, so it answers on every platform, and it sees
  // submenu contents too.
  if (g_popupHook) return g_popupHook(MenuEntries(menu));
  if (IsOffscreenContext()) return 0;
  QPoint at = QCursor::pos();
  // Both coordinates must differ from -1: (-1, 40) still opens at the mouse, as does any position
  // in a window that is not found.
  if (x != -1 && y != -1) {
    if (WindowRec* w = FindFramedWindow(window)) at = w->client->mapToGlobal(QPoint(x, y));
  }
  QAction* chosen = m->menu->exec(at);
  // exec() blocks in its own event loop and returns null when the menu is dismissed, which becomes
  // 0. An item whose id is 0 can't be told from that.
  return chosen && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

}  // namespace Ui

namespace Ui::Detail {

void SetActionChecked(QAction* action, bool checked) {
  if (!action) return;
  // An action that is not checkable reports itself unchecked whatever was set, so it is made
  // checkable first, even when the call clears the mark. setChecked() does not emit triggered, so
  // no menu event follows, unlike ChooseMenuItem.
  if (!action->isCheckable()) action->setCheckable(true);
  action->setChecked(checked);
}

bool IsActionChecked(const QAction* action) { return action && action->isChecked(); }

void SetActionEnabled(QAction* action, bool enabled) {
  if (action) action->setEnabled(enabled);
}

bool IsActionEnabled(const QAction* action) { return action && action->isEnabled(); }

// Menu items and toolbar buttons both report through here, so a program handles one kind of event
// for a command whichever way it was chosen.
void QueueMenuEvent(int window, int id) {
  UiEvent ev;
  ev.kind = Ev_Menu;
  ev.window = window;
  ev.menu = id;
  QueueEvent(std::move(ev));
}

}  // namespace Ui::Detail
