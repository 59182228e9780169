// The runtime's own bookkeeping behind the public headers: the window and gadget registries,
// the event-queue entry points the widgets call, and text/colour conversions. Included only by
// the runtime's .cpp files (it carries toolkit types).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QDialog;
class QDropEvent;
class QKeyEvent;
class QPainter;
class QPrinter;

#include <string>
#include <unordered_map>

#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

class QMenuBar;
class QToolBar;

namespace Ui::Detail {

class WindowFrame;

struct WindowRec {
  int number = -1;
  bool eventOnly = false;            // an event window: no frame at all
  QPointer<WindowFrame> frame;
  QWidget* client = nullptr;         // gadgets of the window live here
  int flags = 0;
  int background = -1;
  WindowSizeCallback sizeCallback;
};

struct GadgetRec {
  int number = -1;
  int window = -1;
  int parent = -1;                   // container gadget, -1 = client area
  int kind = Gadget_None;
  QPointer<QWidget> widget;          // the gadget itself (the outer widget)
  QWidget* childArea = nullptr;      // containers and panel tabs: where children go
  int front = -1, back = -1;
  std::unordered_map<std::string, intptr_t> properties;
  GadgetEventFilter filter;
};

std::unordered_map<int, WindowRec>& Windows();
std::unordered_map<int, GadgetRec>& Gadgets();
WindowRec* FindWindow(int window);
WindowRec* FindFramedWindow(int window);   // a window with a frame (not an event window)
GadgetRec* FindGadget(int gadget);
GadgetRec* GadgetOfWidget(const QWidget* widget);   // the gadget whose widget this is, or null
int NewWindowNumber();
int NewGadgetNumber();

// Queue an event made on the GUI thread (mouse moves and size events are merged with a waiting
// event of the same gadget or window).
void QueueEvent(UiEvent&& event);
// Queues Ev_WindowDrop for the local files of a drop (gadget -1: the window's client area) and
// accepts it; a drop without local files is left alone.
void QueueFileDrop(QDropEvent* drop, int window, int gadget);
// The menu event of command `id` in the window: what a menu item, a toolbar button and a
// shortcut all send.
void QueueMenuEvent(int window, int id);
// A gadget event: the gadget's filter first, then the queue. True when the filter handled it
// (the toolkit event that caused it is then swallowed where that is possible).
bool EmitGadgetEvent(int gadget, UiEvent&& event);
bool EmitGadgetEvent(int gadget, int type);
// The key-down event of a toolkit key press (none for a key without a code of ours), emitted as
// above: true when the filter handled it.
bool EmitGadgetKeyDown(int gadget, const QKeyEvent* key);
// The focused field's first look at a key press, before the window's shortcuts: its gadget's
// filter is asked (true: the filter handled it and the key goes no further). The key-down event
// the widget's own watcher emits afterwards for the same press is then queued without asking the
// filter a second time.
bool OfferKeyToGadgetFilter(int gadget, const QKeyEvent* key);
// Each press the key filter sees starts with no filter asked (the shortcuts took the last one).
void ForgetOfferedKey();
// The field gadget (text field, text box, spin, combo or list) a widget belongs to, else null.
GadgetRec* FieldGadgetOf(const QWidget* widget);
// True when the field (a field gadget's own widget) edits with this key (typing, Backspace, Delete, caret moves,
// clipboard and undo keys, Enter in a text box): it then reaches the field, not the window's
// shortcut for the same key.
bool FieldTakesKey(const QWidget* widget, const QKeyEvent* key);
// Called by CloseWindow: the window's timers go, and its waiting timer events.
void ForgetWindowTimers(int window);
// Set by the key filter.
void SetEscapePressed();
// The mouse buttons (ButtonBits) a simulated press holds until its release (ui_simulate.h): the
// toolkit's own button state knows only the real mouse.
int& SimulatedButtonsHeld();
// Installs the application-wide key filter (shortcuts and the Esc flag); done once by the context.
void InstallKeyFilter();
bool HandleShortcutKey(QWidget* target, int fullKeyCode);

inline QString ToQ(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
// red + 256 * green + 65536 * blue, alpha in bits 24..31 when withAlpha.
inline QColor ColorFromInt(int c, bool withAlpha = false) {
  const unsigned u = static_cast<unsigned>(c);
  return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF, withAlpha ? (u >> 24) & 0xFF : 255);
}
inline int IntFromColor(const QColor& q, bool withAlpha = false) {
  unsigned v = static_cast<unsigned>(q.red()) | (static_cast<unsigned>(q.green()) << 8) |
               (static_cast<unsigned>(q.blue()) << 16);
  if (withAlpha) v |= static_cast<unsigned>(q.alpha()) << 24;
  return static_cast<int>(v);
}

// The parent widget for a Place (client area or container), null when it does not exist.
QWidget* ParentWidget(const Place& at);
// Registers a created widget as a gadget (number already checked free) and places it.
int RegisterGadget(int number, const Place& at, int kind, QWidget* widget, QWidget* childArea = nullptr);
// The number to use for a creator's argument: a free fixed number, a new one for Any, -1 when
// the fixed number is taken.
int ClaimGadgetNumber(int requested);

// Window frames.
QWidget* WindowFrameWidget(int window);
QMainWindow* WindowMainFrame(int window);
int WindowOfWidget(const QWidget* widget);     // the number of the window holding it, -1
void SetClientSize(WindowRec& w, int width, int height);
void KeepClientSize(int window, int width, int height);   // after the menu bar or toolbar changed
void CloseAllWindows();

// Fonts loaded with LoadFont (ui_fonts.cpp); null for an unknown number.
const QFont* FontOf(int font);

// Images (ui_drawing.cpp); null for an unknown number.
QImage* ImageOf(int image);
// Opens a drawing on any paint device (the printer).
bool StartDrawingDevice(QPaintDevice* device);
// The painter of the open drawing, null while none is open (ui_vector.cpp draws with it).
QPainter* CurrentPainter();
// The printer the print dialog chose or a job opened, null before the first (ui_printer.cpp).
QPrinter* CurrentPrinter();

// Asks the requester hook; hooked is false (and the answer empty) when none is set.
RequesterAnswer CallRequesterHook(const RequesterCall& call, bool& hooked);
// RunUnseenFileDialogs is on: offscreen dialogs run for real and cancel themselves.
bool UnseenFileDialogsRun();
// Offscreen: the dialog draws once shown and lets its folder models list, then is cancelled.
void CancelWhenShown(QDialog& dialog);

// Canvas access for drawing (ui_drawing.cpp).
// The canvas's image in its size; blank: a new image is left unfilled (the caller covers it).
QImage* CanvasImage(int gadget, bool blank = false);
void CanvasImageChanged(int gadget);
// A drawing on the canvas's image starts (CanvasDrawCount counts it).
void NoteCanvasDrawing(int gadget);

// Check and enable states of a menu item or toolbar button; a null action answers false.
void SetActionChecked(QAction* action, bool checked);
bool IsActionChecked(const QAction* action);
void SetActionEnabled(QAction* action, bool enabled);
bool IsActionEnabled(const QAction* action);

}  // namespace Ui::Detail
