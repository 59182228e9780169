// Keyboard shortcuts and the application-wide key filter.
//
// The filter sees every key press before the focused widget does. When a field has the focus (a
// text field, a text box, a spin, a combo or a list), the field comes first: its gadget's filter
// is asked (an in-place editor's Enter, Tab and Esc, a search field's Enter), then the keys the
// field edits with (typing, Backspace, Delete, caret moves, clipboard and undo keys) go to it.
// Only the keys the field does not take reach the window's shortcuts (Ctrl+S, the F-keys, menu
// accelerators), and Esc that nothing took closes a dialog (Window_Dialog) as its close box does.
// Esc sets the program's Esc flag wherever it is pressed, also inside dialogs, so a running script
// can be interrupted. The filter also notes which keys are held (IsKeyDown): pressed and not yet
// released, forgotten when the program loses the keyboard (a release there never reaches us).
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <map>
#include <set>

#include "platform/ui/ui_desktop.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/windows/ui_windows.h"

namespace Ui {

using namespace Detail;

namespace {

std::map<std::pair<int, int>, int>& Shortcuts() {   // (window, full key code) -> menu id
  static auto* s = new std::map<std::pair<int, int>, int>;
  return *s;
}

std::map<int, KeyboardShortcutGate>& Gates() {   // window -> gate
  static auto* g = new std::map<int, KeyboardShortcutGate>;
  return *g;
}

std::set<int>& HeldKeys() {
  static auto* keys = new std::set<int>;
  return *keys;
}

// Notes presses and releases of the keys held; a key press goes on to the shortcuts.
void NoteHeldKeys(const QEvent* e) {
  if (e->type() == QEvent::ApplicationDeactivate) {
    HeldKeys().clear();
    return;
  }
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
  const auto* k = static_cast<const QKeyEvent*>(e);
  if (k->isAutoRepeat()) return;
  const int code = KeyCodeFromToolkitKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
  if (!code) return;
  if (e->type() == QEvent::KeyPress)
    HeldKeys().insert(code);
  else
    HeldKeys().erase(code);
}

// Esc in a dialog that has no use of its own for it: the close request of its close box.
bool CloseDialogOnEscape(QWidget* target, int fullKeyCode) {
  if (fullKeyCode != VK_Escape) return false;
  const int window = WindowOfWidget(target);
  WindowRec* w = FindFramedWindow(window);
  if (!w || !(w->flags & Window_Dialog)) return false;
  RequestWindowClose(window);
  return true;
}

class KeyFilter : public QObject {
 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    NoteHeldKeys(e);
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    ForgetOfferedKey();
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) SetEscapePressed();
    const int mods = static_cast<int>(k->modifiers());
    const int code = KeyCodeFromToolkitKey(k->key(), (mods & Qt::KeypadModifier) != 0);
    if (!code) return false;
    auto* target = static_cast<QWidget*>(obj);
    const int window = WindowOfWidget(target);
    // A disabled window (under a dialog that disabled it) takes no keys, its fields' included.
    if (window >= 0 && FindFramedWindow(window) && !IsWindowEnabled(window)) return true;
    if (GadgetRec* field = FieldGadgetOf(target)) {
      if (OfferKeyToGadgetFilter(field->number, k)) return true;
      if (FieldTakesKey(field->widget, k)) return false;
    }
    const int full = code | KeyModifiersFromToolkit(mods);
    if (HandleShortcutKey(target, full) || CloseDialogOnEscape(target, full)) {
      ForgetOfferedKey();
      return true;
    }
    return false;
  }
};

}  // namespace

namespace Detail {

void InstallKeyFilter() {
  // Once per application object: a GUI context shut down and made again is a new one.
  static KeyFilter* filter = new KeyFilter;
  static QPointer<QCoreApplication> installedOn;
  if (installedOn == qApp) return;
  installedOn = qApp;
  qApp->installEventFilter(filter);
}

bool HandleShortcutKey(QWidget* target, int fullKeyCode) {
  const int window = WindowOfWidget(target);
  if (window < 0) return false;
  // A disabled window (under a dialog that disabled it) takes no keys, its shortcuts included.
  if (FindFramedWindow(window) && !IsWindowEnabled(window)) return true;
  auto it = Shortcuts().find({window, fullKeyCode});
  if (it == Shortcuts().end()) return false;
  const auto gate = Gates().find(window);
  if (gate != Gates().end() && gate->second && !gate->second(it->second)) return false;
  QueueMenuEvent(window, it->second);
  return true;
}

}  // namespace Detail

bool IsKeyDown(int keyCode) { return HeldKeys().count(keyCode) != 0; }

void ForgetHeldKeysForTests() { HeldKeys().clear(); }

void AddKeyboardShortcut(int window, int fullKeyCode, int menuId) { Shortcuts()[{window, fullKeyCode}] = menuId; }

void RemoveKeyboardShortcut(int window, int fullKeyCode) { Shortcuts().erase({window, fullKeyCode}); }

void SetKeyboardShortcutGate(int window, KeyboardShortcutGate gate) {
  if (gate) Gates()[window] = std::move(gate);
  else Gates().erase(window);
}

void RemoveAllKeyboardShortcuts(int window) {
  Gates().erase(window);
  auto& s = Shortcuts();
  for (auto it = s.begin(); it != s.end();) {
    if (it->first.first == window)
      it = s.erase(it);
    else
      ++it;
  }
}

int KeyboardShortcutMenuId(int window, int fullKeyCode) {
  auto it = Shortcuts().find({window, fullKeyCode});
  return it == Shortcuts().end() ? 0 : it->second;
}

}  // namespace Ui
