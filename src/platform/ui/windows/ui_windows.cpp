// Windows by number and the window/gadget registries (see ui_windows.h).
//
// A window is a main-window frame whose central widget is the client area; gadgets are placed on
// the client area by pixel position. The frame turns the toolkit's close, activation, resize,
// click and drop notifications into queue events; it never closes itself (a close request is an
// event, CloseWindow closes).
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QUrl>

#include "platform/os/process/thread_priority.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

// Maps window and gadget numbers to toolkit widgets and turns what happens to those widgets into
// events on one queue. OpenWindow builds a WindowFrame around a ClientArea and records both in
// Windows(); later calls find that record by number and fall back to a neutral answer when there
// is none. The two widget classes keep just the number, not a pointer to the record, so a late
// notification cannot reach an erased record. The user's close button only queues a request, while
// CloseWindow drops the records first and the widgets afterwards. Event windows have a record but
// no frame.
void QueueFileDrop(QDropEvent* e, int window, int gadget) {
  UiEvent ev;
  ev.kind = Ev_WindowDrop;
  ev.window = window;
  ev.gadget = gadget;
  ev.mouseX = static_cast<int>(e->position().x());
  ev.mouseY = static_cast<int>(e->position().y());
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) ev.files.push_back(FromQ(url.toLocalFile()));
  // A drop with nothing but web links leaves the list empty: it is not accepted and no event is
  // queued.
  if (ev.files.empty()) return;
  e->acceptProposedAction();
  QueueEvent(std::move(ev));
}

class ClientArea : public QWidget {
 public:
  explicit ClientArea(int window) : number_(window) {}
  int number_;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    // Looked up on each resize because the widget can outlive its record: CloseWindow erases the
    // record first and deletes the frame later. The callback runs before the event is queued, so
    // the layout has already followed when the event is read.
    if (WindowRec* w = FindWindow(number_)) {
      if (w->sizeCallback) w->sizeCallback(number_, width(), height());
    }
    UiEvent ev;
    ev.kind = Ev_SizeWindow;
    ev.window = number_;
    QueueEvent(std::move(ev));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    UiEvent ev;
    ev.kind = Ev_LeftClick;
    ev.window = number_;
    ev.mouseX = static_cast<int>(e->position().x());
    ev.mouseY = static_cast<int>(e->position().y());
    ev.modifiers = EventModifiersFromToolkit(static_cast<int>(e->modifiers()));
    QueueEvent(std::move(ev));
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    // A coarse filter that lets in any URL; QueueFileDrop picks out the local files once the drop
    // happens.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override { QueueFileDrop(e, number_, -1); }
};

class WindowFrame : public QMainWindow {
 public:
  WindowFrame(int window, QWidget* parent) : QMainWindow(parent), number_(window) {}
  int number_;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Without this the toolkit would accept the close and hide the frame before the program has
    // decided anything.
    e->ignore();
    UiEvent ev;
    ev.kind = Ev_CloseWindow;
    ev.window = number_;
    QueueEvent(std::move(ev));
  }
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    // The toolkit sends this change on losing activation too; only gaining it queues an event.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      UiEvent ev;
      ev.kind = Ev_ActivateWindow;
      ev.window = number_;
      QueueEvent(std::move(ev));
    }
  }
};

// Created on first use and never destroyed, so no static destructor runs over it at exit. Adding
// windows does not move existing entries, so a WindowRec pointer holds until that window's own
// entry is erased.
std::unordered_map<int, WindowRec>& Windows() {
  static auto* w = new std::unordered_map<int, WindowRec>;
  return *w;
}
std::unordered_map<int, GadgetRec>& Gadgets() {
  static auto* g = new std::unordered_map<int, GadgetRec>;
  return *g;
}

WindowRec* FindWindow(int window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : &it->second;
}

// The gate for calls that touch the screen. It answers null for event windows and also when the
// frame is gone, as happens to an owned frame that the toolkit deletes along with its owner.
WindowRec* FindFramedWindow(int window) {
  WindowRec* w = FindWindow(window);
  return w && !w->eventOnly && w->frame ? w : nullptr;
}

GadgetRec* FindGadget(int gadget) {
  auto it = Gadgets().find(gadget);
  return it == Gadgets().end() || !it->second.widget ? nullptr : &it->second;
}

// Climbs from the widget to its parents until one carries a gadget number, so an inner part of a
// composite gadget resolves to the gadget itself. The climb ends at the first top-level widget,
// which keeps a popup from being taken for a gadget of the window that owns it.
GadgetRec* GadgetOfWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property("quorvexGadget");
    if (v.isValid()) return FindGadget(v.toInt());
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Runtime-chosen numbers start far above the fixed ones the program uses.
int NewWindowNumber() {
  // The counter only moves forward and skips numbers that callers have taken, so a closed window's
  // number is not given straight to the next one while events for it may still be queued.
  static int next = 1 << 20;
  while (Windows().count(next)) ++next;
  return next++;
}
int NewGadgetNumber() {
  static int next = 1 << 20;
  while (Gadgets().count(next)) ++next;
  return next++;
}

// Frame size for a client size: the client plus whatever the menu bar and toolbars take.
void SetClientSize(WindowRec& w, int width, int height) {
  WindowFrame* f = w.frame;
  if (!f) return;
  // Lets pending layout work finish first, since the bars' share is measured from the current
  // sizes below.
  if (QLayout* l = f->layout()) l->activate();
  // With a frame of 800 x 640 around a client of 800 x 600 the extras are 0 and 40, so asking for
  // 1024 x 768 makes the frame 1024 x 808.
  const int extraW = std::max(0, f->width() - w.client->width());
  const int extraH = std::max(0, f->height() - w.client->height());
  const QSize size(std::max(1, width) + extraW, std::max(1, height) + extraH);
  if (w.flags & Window_SizeGadget) {
    f->resize(size);
  } else {
    // A fixed size sets minimum and maximum together, which is what stops the user from resizing a
    // window without Window_SizeGadget.
    f->setFixedSize(size);
  }
  // Set directly as well, so WindowWidth and WindowHeight answer the new size without waiting for
  // the frame's layout.
  w.client->resize(std::max(1, width), std::max(1, height));
}

void KeepClientSize(int window, int width, int height) {
  if (WindowRec* w = FindFramedWindow(window)) SetClientSize(*w, width, height);
}

void CloseAllWindows() {
  // The numbers are copied out because CloseWindow erases from the table, which would invalidate a
  // running iteration.
  std::vector<int> numbers;
  for (const auto& [n, w] : Windows()) numbers.push_back(n);
  for (int n : numbers) CloseWindow(n);
}

QWidget* WindowFrameWidget(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? static_cast<QWidget*>(w->frame.data()) : nullptr;
}

QMainWindow* WindowMainFrame(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? w->frame.data() : nullptr;
}

// Top-level widgets that are not a WindowFrame, such as toolkit dialogs and popups, answer -1.
int WindowOfWidget(const QWidget* widget) {
  if (!widget) return -1;
  const QWidget* top = widget->window();
  if (auto* f = dynamic_cast<const WindowFrame*>(top)) return f->number_;
  return -1;
}

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

int OpenWindow(int window, int x, int y, int width, int height, const std::u16string& title, int flags,
               int parent) {
  if (window == Any) window = NewWindowNumber();
  // The number is tested before the GUI context, so a negative or already open number fails
  // without creating one.
  if (window < 0 || FindWindow(window) || !EnsureGuiContext()) return -1;
  QWidget* owner = parent >= 0 ? WindowFrameWidget(parent) : nullptr;
  auto* frame = new WindowFrame(window, owner);
  // Order matters: Window_Tool and then Window_Borderless replace the whole set, while
  // Window_StayOnTop is added last and survives both. Flags 292 (256 + 32 + 4) give a tool window
  // on top without a maximize button.
  Qt::WindowFlags wf = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (flags & Window_MaximizeGadget) wf |= Qt::WindowMaximizeButtonHint;
  if (flags & Window_MinimizeGadget) wf |= Qt::WindowMinimizeButtonHint;
  if (flags & Window_Tool) wf = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (flags & Window_Borderless) wf = Qt::Window | Qt::FramelessWindowHint;
  if (flags & Window_StayOnTop) wf |= Qt::WindowStaysOnTopHint;
  frame->setWindowFlags(wf);
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* client = new ClientArea(window);
  // A click on the empty client area leaves the keyboard focus with the gadget that has it.
  client->setFocusPolicy(Qt::NoFocus);
  frame->setCentralWidget(client);
  frame->setWindowTitle(ToQ(title));

  WindowRec rec;
  rec.number = window;
  rec.frame = frame;
  rec.client = client;
  rec.flags = flags;
  // Stored before the sizing below so that a resize can find the record; from here on use w, as
  // rec has been moved from.
  WindowRec& w = Windows()[window] = std::move(rec);
  Platform_Threads::CountWindowOpened();
  frame->resize(std::max(1, width), std::max(1, height));
  SetClientSize(w, width, height);
  if (flags & Window_ScreenCentered) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect r = s->availableGeometry();
      // On an available area of 1920 x 1040 at 0, 0 a frame of 800 x 600 lands at 560, 220.
      frame->move(r.x() + (r.width() - frame->width()) / 2, r.y() + (r.height() - frame->height()) / 2);
    }
  } else {
    frame->move(x, y);
  }
  // Set before showing, so the window appears maximized at once.
  if (flags & Window_Maximized) frame->setWindowState(Qt::WindowMaximized);
  if (!(flags & Window_Invisible)) frame->show();
  return window;
}

// Neither asks for a GUI context nor counts as an opened window; CloseWindow skips its count for
// the same eventOnly flag, which keeps the two counts matched.
int OpenEventWindow(int window) {
  if (window == Any) window = NewWindowNumber();
  if (window < 0 || FindWindow(window)) return -1;
  WindowRec rec;
  rec.number = window;
  rec.eventOnly = true;
  Windows()[window] = std::move(rec);
  return window;
}

void RequestWindowClose(int window) {
  if (!FindWindow(window)) return;
  UiEvent ev;
  ev.kind = Ev_CloseWindow;
  ev.window = window;
  QueueEvent(std::move(ev));
}

void CloseWindow(int window) {
  WindowRec* w = FindWindow(window);
  if (!w) return;
  // Collected first, then erased, because erasing inside the loop would invalidate its iterator.
  std::vector<int> owned;
  for (const auto& [n, g] : Gadgets())
    if (g.window == window) owned.push_back(n);
  for (int n : owned) Gadgets().erase(n);
  ForgetWindowTimers(window);
  RemoveAllKeyboardShortcuts(window);
  // Copied out because w dangles once the record is erased.
  QPointer<WindowFrame> frame = w->frame;
  if (!w->eventOnly) Platform_Threads::CountWindowClosed();
  Windows().erase(window);
  if (frame) {
    frame->hide();
    // The call may come from inside a handler of this frame, so deletion is left to the event
    // loop.
    frame->deleteLater();
  }
}

bool IsWindow(int window) { return FindWindow(window) != nullptr; }
bool IsEventWindow(int window) {
  WindowRec* w = FindWindow(window);
  return w && w->eventOnly;
}

void ShowWindow(int window, bool activate) {
  if (WindowRec* w = FindFramedWindow(window)) {
    if (activate) {
      w->frame->show();
      if (!IsOffscreenContext()) w->frame->raise();
      w->frame->activateWindow();
    } else {
      // Set just around this one show; left on, it would keep later shows from activating the
      // window.
      w->frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
      w->frame->show();
      w->frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
  }
}

void HideWindow(int window) {
  if (WindowRec* w = FindFramedWindow(window)) w->frame->hide();
}

bool IsWindowVisible(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w && w->frame->isVisible();
}

void MaximizeWindow(int window) {
  if (WindowRec* w = FindFramedWindow(window)) {
    // showMaximized would reveal a hidden window, so there only the state is changed and takes
    // effect when it is shown.
    if (w->frame->isVisible())
      w->frame->showMaximized();
    else
      w->frame->setWindowState(w->frame->windowState() | Qt::WindowMaximized);
  }
}

void MinimizeWindow(int window) {
  if (WindowRec* w = FindFramedWindow(window)) w->frame->showMinimized();
}

void RestoreWindow(int window) {
  if (WindowRec* w = FindFramedWindow(window)) w->frame->showNormal();
}

bool IsWindowMaximized(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w && (w->frame->windowState() & Qt::WindowMaximized);
}

void ActivateWindow(int window) {
  if (WindowRec* w = FindFramedWindow(window)) {
    if (!IsOffscreenContext()) w->frame->raise();
    w->frame->activateWindow();
  }
}

int ActiveWindow() {
  // Asks for an existing context instead of creating one: without it no window can be active.
  if (!HasGuiContext()) return -1;
  return WindowOfWidget(QApplication::activeWindow());
}

// Only the window's own parts (client area, menu bar, toolbar) are disabled: disabling the frame
// itself would disable the windows it owns too, the modal box among them.
void DisableWindow(int window, bool disable) {
  WindowRec* w = FindFramedWindow(window);
  if (!w) return;
  for (QObject* child : w->frame->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widget->setEnabled(!disable);
  // The frame itself stays enabled, so its own enabled state could not answer IsWindowEnabled;
  // this property does.
  w->frame->setProperty("quorvexDisabled", disable);
}

bool IsWindowEnabled(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w && !w->frame->property("quorvexDisabled").toBool();
}

void SetWindowTitle(int window, const std::u16string& title) {
  if (WindowRec* w = FindFramedWindow(window)) w->frame->setWindowTitle(ToQ(title));
}

std::u16string GetWindowTitle(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? FromQ(w->frame->windowTitle()) : std::u16string();
}

void SetWindowColor(int window, int color) {
  WindowRec* w = FindFramedWindow(window);
  if (!w) return;
  w->background = color;
  QPalette p = w->client->palette();
  if (color < 0) {
    p = QApplication::palette(w->client);
    w->client->setAutoFillBackground(false);
  } else {
    p.setColor(QPalette::Window, ColorFromInt(color));
    // A child widget does not paint its palette's window colour by itself, so the new colour needs
    // this to show.
    w->client->setAutoFillBackground(true);
  }
  w->client->setPalette(p);
}

int SetWindowIconFile(int window, const std::u16string& path) {
  WindowRec* w = FindFramedWindow(window);
  if (!w || path.empty()) return 0;
  QIcon icon(ToQ(path));
  // An icon made from a path can be non-null although the file gave no image; the empty size list
  // reveals that.
  if (icon.isNull() || icon.availableSizes().isEmpty()) return 0;
  w->frame->setWindowIcon(icon);
  return 1;
}

int WindowWidth(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? std::max(1, w->client->width()) : 1;
}

int WindowHeight(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? std::max(1, w->client->height()) : 1;
}

int WindowX(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? w->frame->x() : 0;
}

int WindowY(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? w->frame->y() : 0;
}

void ResizeWindow(int window, int x, int y, int width, int height) {
  WindowRec* w = FindFramedWindow(window);
  if (!w) return;
  // With -1, 40, 800, -1 the frame keeps its x, moves to y 40, and the client becomes 800 wide at
  // its present height.
  if (x != -1 || y != -1) w->frame->move(x == -1 ? w->frame->x() : x, y == -1 ? w->frame->y() : y);
  if (width != -1 || height != -1)
    SetClientSize(*w, width == -1 ? w->client->width() : width, height == -1 ? w->client->height() : height);
}

void SetWindowMinimumSize(int window, int width, int height) {
  if (WindowRec* w = FindFramedWindow(window)) w->client->setMinimumSize(std::max(0, width), std::max(0, height));
}

int WindowMouseX(int window) {
  WindowRec* w = FindFramedWindow(window);
  // A pointer one pixel left of the client area also gives -1, so the value alone does not prove
  // that the window is missing.
  return w ? w->client->mapFromGlobal(QCursor::pos()).x() : -1;
}

int WindowMouseY(int window) {
  WindowRec* w = FindFramedWindow(window);
  return w ? w->client->mapFromGlobal(QCursor::pos()).y() : -1;
}

void EnableWindowDrop(int window, bool enable) {
  if (WindowRec* w = FindFramedWindow(window)) w->client->setAcceptDrops(enable);
}

void SetWindowSizeCallback(int window, WindowSizeCallback callback) {
  // An empty callback switches the notification off, as resizeEvent tests it before calling.
  if (WindowRec* w = FindWindow(window)) w->sizeCallback = std::move(callback);
}

}  // namespace Ui
