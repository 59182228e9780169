// Synthesised input (see ui_simulate.h). Events are sent through the application object, so the
// application-wide key filter and the widgets' own handling see them as they see real input.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QWheelEvent>

#include <utility>

#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/input/ui_simulate.h"

namespace Ui {

using namespace Detail;

namespace {

// Builds Qt input events and sends them straight to a widget, so their handlers have run by the
// time a call returns. Keys go to a gadget, the focused widget or the window frame; mouse and
// wheel input goes to the gadget, or to its viewport when it scrolls. File drops play out as an
// enter followed by a drop, whereas close requests and focus loss bypass these hand-built events.
// Calls that find no target do nothing. Separate press and release calls share the held-button
// state, so a press should be paired with its release.
Qt::KeyboardModifiers Mods(int eventModifierBits) {
  Qt::KeyboardModifiers m;
  if (eventModifierBits & ModShift) m |= Qt::ShiftModifier;
  if (eventModifierBits & ModAlt) m |= Qt::AltModifier;
  if (eventModifierBits & ModCtrl) m |= Qt::ControlModifier;
  return m;
}

// Any button number other than 2 or 4 counts as left, matching the choice of Qt button in
// SimulateMouse.
int ButtonBit(int button) { return button == 2 ? ButtonRight : button == 4 ? ButtonMiddle : ButtonLeft; }

}  // namespace

// Returns a reference to one process-wide mask, so callers can change it in place. Only
// Mouse_Press and Mouse_Release update it here; complete clicks leave it as it was.
int& Detail::SimulatedButtonsHeld() {
  static int held = 0;
  return held;
}

namespace {

// An existing gadget with a widget wins without a check that it belongs to the window. The focused
// widget counts only if it lies in that window, so a key never strays into another one. The result
// can be null.
QWidget* KeyTarget(int window, int gadget) {
  if (GadgetRec* g = FindGadget(gadget))
    if (g->widget) return g->widget;
  QWidget* focus = QApplication::focusWidget();
  if (focus && WindowOfWidget(focus) == window) return focus;
  return WindowFrameWidget(window);
}

void SendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
  // The event can live on the stack because sendEvent is synchronous and does not take ownership,
  // unlike postEvent.
  QKeyEvent e(type, key, mods, text);
  QApplication::sendEvent(target, &e);
}

}  // namespace

void SimulateKey(int window, int gadget, int fullKeyCode, const std::u16string& text) {
  if (!EnsureGuiContext()) return;
  QWidget* target = KeyTarget(window, gadget);
  if (!target) return;
  // A code without a toolkit key gives 0 here, and the events are still sent, carrying the text.
  int key = ToolkitKeyFromKeyCode(fullKeyCode);
  Qt::KeyboardModifiers mods = static_cast<Qt::KeyboardModifiers>(ToolkitModifiersFromKeyCode(fullKeyCode));
  // Qt reports Shift+Tab as Key_Backtab, but the reverse lookup gives Key_Tab, so it is replaced
  // to match real input.
  if ((fullKeyCode & KeyCodeMask) == VK_Tab && (mods & Qt::ShiftModifier)) key = Qt::Key_Backtab;
  const QString t = ToQ(text);
  SendKey(target, QEvent::KeyPress, key, mods, t);
  SendKey(target, QEvent::KeyRelease, key, mods, t);
}

void SimulateKeyChord(int window, int gadget, int fullKeyCode, const std::u16string& text) {
  if (!EnsureGuiContext()) return;
  QWidget* target = KeyTarget(window, gadget);
  if (!target) return;
  static constexpr std::pair<int, Qt::KeyboardModifier> kHeld[] = {
      {KeyCtrl, Qt::ControlModifier}, {KeyShift, Qt::ShiftModifier}, {KeyAlt, Qt::AltModifier}};
  static constexpr int kKeys[] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt};
  Qt::KeyboardModifiers down;
  // Ctrl+Shift+S sends Ctrl with {Ctrl}, then Shift with {Ctrl, Shift}; the flag is added before
  // sending, so each press includes its own modifier.
  for (size_t i = 0; i < 3; ++i) {
    if (!(fullKeyCode & kHeld[i].first)) continue;
    down |= kHeld[i].second;
    SendKey(target, QEvent::KeyPress, kKeys[i], down, QString());
  }
  SimulateKey(window, gadget, fullKeyCode, text);
  // Releases run in reverse order. The test precedes the decrement, so the unsigned index visits
  // 2, 1, 0 and stops without wrapping into the body.
  for (size_t i = 3; i-- > 0;) {
    if (!(fullKeyCode & kHeld[i].first)) continue;
    // Cleared before sending: for Ctrl+Shift+S the Shift release carries {Ctrl} and the Ctrl
    // release carries none.
    down.setFlag(kHeld[i].second, false);
    SendKey(target, QEvent::KeyRelease, kKeys[i], down, QString());
  }
}

void SimulateMouse(int gadget, int action, int x, int y, int button, int modifiers) {
  if (!EnsureGuiContext()) return;
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* target = g->widget;
  // A scroll area receives its mouse input on the viewport, so x and y are relative to that, not
  // to the outer frame.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  const Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 4 ? Qt::MiddleButton : Qt::LeftButton;
  const QPointF local(x, y);
  const QPointF global = target->mapToGlobal(local);
  // `which` is the button that caused the event and `held` the buttons down after it, hence a
  // press passes b twice and a release passes NoButton.
  auto send = [&](QEvent::Type type, Qt::MouseButton which, Qt::MouseButtons held) {
    QMouseEvent e(type, local, global, which, held, Mods(modifiers));
    QApplication::sendEvent(target, &e);
  };
  int& held = SimulatedButtonsHeld();
  switch (action) {
    case Mouse_Press:
      held |= ButtonBit(button);
      send(QEvent::MouseButtonPress, b, b);
      break;
    case Mouse_Release:
      held &= ~ButtonBit(button);
      send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      break;
    case Mouse_Click:
      send(QEvent::MouseButtonPress, b, b);
      send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      break;
    case Mouse_DoubleClick:
      // Follows Qt's own sequence, in which the second press arrives as a double-click event
      // rather than another press.
      send(QEvent::MouseButtonPress, b, b);
      send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      send(QEvent::MouseButtonDblClick, b, b);
      send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      break;
    case Mouse_Move:
      send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
      break;
    case Mouse_Drag:
      // A move has no causing button, so the dragged one appears only in the held set.
      send(QEvent::MouseMove, Qt::NoButton, b);
      break;
    default:
      break;
  }
}

void SimulateWheel(int gadget, int x, int y, int rawDelta, int modifiers) {
  if (!EnsureGuiContext()) return;
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* target = g->widget;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  const QPointF local(x, y);
  // The pixel delta stays empty and the movement goes into the vertical angle delta; -120 is one
  // notch down.
  QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, rawDelta), Qt::NoButton, Mods(modifiers),
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

void SimulateWindowClick(int window, int x, int y) {
  WindowRec* w = FindFramedWindow(window);
  if (!w) return;
  const QPointF local(x, y);
  QMouseEvent press(QEvent::MouseButtonPress, local, w->client->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w->client, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, w->client->mapToGlobal(local), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w->client, &release);
}

namespace {

// The target must accept drops and then accept the enter event, or no drop is sent. The MIME data
// is a local that both events point to, which works because both are delivered before it is
// destroyed.
void DropOn(QWidget* target, const std::vector<std::u16string>& paths, int x, int y) {
  if (!target || !target->acceptDrops()) return;
  QMimeData mime;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(ToQ(p));
  mime.setUrls(urls);
  const QPointF at(x, y);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

}  // namespace

void SimulateFileDrop(int window, const std::vector<std::u16string>& paths, int x, int y) {
  WindowRec* w = FindFramedWindow(window);
  if (w) DropOn(w->client, paths, x, y);
}

void SimulateGadgetFileDrop(int gadget, const std::vector<std::u16string>& paths, int x, int y) {
  GadgetRec* g = FindGadget(gadget);
  // The widget pointer may be null here; DropOn checks for that.
  if (g) DropOn(g->widget.data(), paths, x, y);
}

void SimulateCloseRequest(int window) {
  // close() sends a close event, so the window's own handling can still refuse it.
  if (QWidget* f = WindowFrameWidget(window)) f->close();
}

// Queues nothing in Qt and builds no QFocusEvent: the lost-focus event goes directly to
// EmitGadgetEvent.
void SimulateFocusLoss(int gadget, int focusTo) {
  UiEvent ev;
  ev.type = TypeLostFocus;
  ev.focusTo = focusTo;
  Detail::EmitGadgetEvent(gadget, std::move(ev));
}

void FlushToolkit() { ProcessPendingEvents(); }

}  // namespace Ui
