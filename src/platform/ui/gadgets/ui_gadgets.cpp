// The standard gadgets and the operations every gadget shares (see ui_gadgets.h). The canvas
// lives in ui_canvas.cpp, the virtual list in ui_virtual_list.cpp.
//
// Each toolkit widget is tagged with its gadget number ("quorvexGadget"), so focus and input can
// be traced back to a gadget. A watcher object turns focus, enter/leave, key presses and right
// clicks of the standard widgets into gadget events; their own signals give clicks and changes.
#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimeZone>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/ui/text/ui_line_edit.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

// Wraps toolkit widgets behind plain gadget numbers. The creators call Begin, build a widget and
// hand it to RegisterGadget, which places it, stores its record in the shared Gadgets() map and
// attaches a Watcher. Signals and watched input then run through EmitGadgetEvent, where the
// gadget's filter may swallow an event before it is queued. The getters and setters look the
// record up again on each call and pick their action by the widget's class or the record's kind;
// for a number without a live gadget they do nothing or return a neutral value. Signal handlers
// capture the number, not the record, so an event that comes after FreeGadget finds no record and
// is dropped.
int64_t VirtualListState(int gadget);
void SetVirtualListState(int gadget, int64_t row);

namespace {

// Where the focus went when a gadget lost it (UiEvent::focusTo). The toolkit has already moved
// its focus widget and active window when the focus-out arrives.
int FocusDestination() {
  // The focus often sits in an inner widget without a tag, such as the line edit inside a spin
  // box, so the walk goes up to the nearest tagged ancestor.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    const QVariant number = w->property("quorvexGadget");
    if (number.isValid()) return number.toInt();
  }
  // No tagged widget has the focus: 0 means one of this application's windows is still active, -1
  // that none is.
  return QApplication::activeWindow() ? 0 : -1;
}

// Focus, hover, keys and right clicks of a standard gadget's widgets.
class Watcher : public QObject {
 public:
  explicit Watcher(int number) : number_(number) {}
  int number_;

 protected:
  // Returns true only for a key that the gadget's filter took. In every other case the widget
  // still gets the event and acts on it as usual.
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn:
        EmitGadgetEvent(number_, TypeFocus);
        break;
      case QEvent::FocusOut: {
        UiEvent ev;
        ev.type = TypeLostFocus;
        ev.focusTo = FocusDestination();
        EmitGadgetEvent(number_, std::move(ev));
        break;
      }
      case QEvent::Enter:
        // The same watcher also sits on viewports and inner line edits, which carry no tag.
        // Testing obj reports the pointer once, for the gadget itself, and not again as it crosses
        // those inner parts.
        if (obj->property("quorvexGadget").isValid()) EmitGadgetEvent(number_, TypeMouseEnter);
        break;
      case QEvent::Leave:
        if (obj->property("quorvexGadget").isValid()) EmitGadgetEvent(number_, TypeMouseLeave);
        break;
      case QEvent::KeyPress: {
        // A filter that handled the key keeps it from the widget (Enter in a query field).
        if (EmitGadgetKeyDown(number_, static_cast<QKeyEvent*>(e))) return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
          UiEvent ev;
          ev.kind = Ev_Gadget;
          ev.type = TypeRightClick;
          ev.mouseX = static_cast<int>(m->position().x());
          ev.mouseY = static_cast<int>(m->position().y());
          EmitGadgetEvent(number_, std::move(ev));
        }
        break;
      }
      default:
        break;
    }
    return false;
  }
};

// Installs one watcher on the widget and on the inner parts that receive input in its place. The
// watcher is a child of w, so both are destroyed together. Inner parts are looked up once, here: a
// combo box must already be editable at this point, or its line edit is not watched.
void Watch(int number, QWidget* w) {
  auto* watcher = new Watcher(number);
  watcher->setParent(w);
  w->installEventFilter(watcher);
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->viewport()->installEventFilter(watcher);
  if (auto* edit = qobject_cast<QTextEdit*>(w)) edit->viewport()->installEventFilter(watcher);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(watcher);
  }
  if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    // QSpinBox keeps its line edit behind a protected accessor, so the edit is found among the
    // children instead.
    for (QObject* child : spin->children())
      if (auto* edit = qobject_cast<QLineEdit*>(child)) edit->installEventFilter(watcher);
  }
}

// A one-line field into which pasted line breaks do not go: the clipboard text (or the X11
// selection for the middle button) is inserted with its CR and LF characters removed, in place
// of the selection and as one undoable edit. Every paste road of the widget ends in Paste.
class JoinedPasteLineEdit : public LineEdit {
 public:
  using LineEdit::LineEdit;

 protected:
  // The paste shortcut is caught before the base class sees it; otherwise the base would insert
  // the clipboard text by its own rules, bypassing the removal of line breaks.
  void keyPressEvent(QKeyEvent* e) override {
    if (e == QKeySequence::Paste) {
      Paste(QClipboard::Clipboard);
      e->accept();
      return;
    }
    LineEdit::keyPressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only platforms with a separate mouse selection (X11) take this road; elsewhere the middle
    // button goes to the base class.
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
      Paste(QClipboard::Selection);
      e->accept();
      return;
    }
    LineEdit::mouseReleaseEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = createStandardContextMenu();
    // The standard menu is kept, and only its paste action is rewired. The action is found by its
    // object name; its own connection is cut first, since otherwise one click would paste twice.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
      QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
      QObject::connect(paste, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
    }
    // popup returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }

 public:
  void Paste(QClipboard::Mode mode) {
    // insert is a programmatic edit that ignores the read-only state, so the test has to be made
    // here.
    if (isReadOnly()) return;
    Flush();
    QString text = QGuiApplication::clipboard()->text(mode);
    // Nothing is put in place of a removed break: "ab\r\ncd" goes in as "abcd".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // Inserting an empty string would still delete the selected text, so a clipboard with nothing
    // but line breaks leaves the field as it was.
    if (!text.isEmpty()) insert(text);
  }
};

// Finds a live gadget only if it is of the given kind, which makes a static_cast of its widget to
// that kind's class valid.
GadgetRec* Find(int gadget, int kind) {
  GadgetRec* g = FindGadget(gadget);
  return g && g->kind == kind ? g : nullptr;
}

// Null for a dead gadget and for a widget of another class. dynamic_cast works for classes without
// Q_OBJECT and accepts subclasses, so a JoinedPasteLineEdit is found as a LineEdit.
template <class W>
W* WidgetAs(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? dynamic_cast<W*>(g->widget.data()) : nullptr;
}

// Creator boilerplate: context, number, parent.
int Begin(int gadget, const Place& at) {
  // The context comes first because no widget can be built without it. Creators call Begin before
  // they construct anything, so a -1 from here leaves no widget behind to clean up.
  if (!EnsureGuiContext()) return -1;
  const int number = ClaimGadgetNumber(gadget);
  if (number < 0 || !ParentWidget(at)) return -1;
  return number;
}

}  // namespace

// Resolves a Place to the widget that will hold the new gadget: the window's client area when no
// parent is named, else the parent's child area. Null refuses the place when the window is
// unknown, when the parent lies in another window, or when the parent cannot hold gadgets. Of the
// creators here, ContainerGadget and AddPanelTab provide a child area.
QWidget* ParentWidget(const Place& at) {
  WindowRec* w = FindFramedWindow(at.window);
  if (!w) return nullptr;
  if (at.parent < 0) return w->client;
  GadgetRec* p = FindGadget(at.parent);
  if (!p || p->window != at.window || !p->childArea) return nullptr;
  return p->childArea;
}

// Any draws a fresh number. A requested number that a live gadget holds is refused with -1; the
// existing gadget is not replaced.
int ClaimGadgetNumber(int requested) {
  if (requested == Any) return NewGadgetNumber();
  if (requested < 0 || FindGadget(requested)) return -1;
  Gadgets().erase(requested);   // a record whose widget is gone
  return requested;
}

// The order counts: setParent moves a widget to (0, 0) and hides it, so the geometry is set after
// it and show comes last. Requires a place that Begin has already accepted, since the parent is
// looked up again without a check.
int RegisterGadget(int number, const Place& at, int kind, QWidget* widget, QWidget* childArea) {
  QWidget* parent = ParentWidget(at);
  widget->setParent(parent);
  widget->setProperty("quorvexGadget", number);
  widget->setGeometry(at.x, at.y, std::max(0, at.width), std::max(0, at.height));
  GadgetRec rec;
  rec.number = number;
  rec.window = at.window;
  rec.parent = at.parent;
  rec.kind = kind;
  rec.widget = widget;
  rec.childArea = childArea;
  // Until this line runs, EmitGadgetEvent finds no record for the number, so signals that a
  // creator's own setup calls raise are dropped.
  Gadgets()[number] = std::move(rec);
  // A canvas gets no Watcher, so none of the events made there come to it by this road.
  if (kind != Gadget_Canvas) Watch(number, widget);
  widget->show();
  return number;
}

// Fills in the sender fields, asks the filter, then queues. True means the filter took the event
// and nothing was queued; false means it was queued or the gadget is dead. The record is not
// touched after the filter has run, because the filter may have freed it.
bool EmitGadgetEvent(int gadget, UiEvent&& event) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return false;
  event.kind = Ev_Gadget;
  event.gadget = gadget;
  event.window = g->window;
  if (g->filter) {
    // The filter may replace itself or free the gadget; call a copy.
    GadgetEventFilter filter = g->filter;
    if (filter(event)) return true;
  }
  QueueEvent(std::move(event));
  return false;
}

bool EmitGadgetEvent(int gadget, int type) {
  UiEvent ev;
  ev.type = type;
  return EmitGadgetEvent(gadget, std::move(ev));
}

namespace {

const QKeyEvent* g_offeredKey = nullptr;  // the press whose filter has been asked already

// Builds the TypeKeyDown event without sending it. False, with ev left untouched, for a key that
// has no code in this layer or for a dead gadget.
bool KeyDownEvent(int gadget, const QKeyEvent* key, UiEvent& ev) {
  const int mods = static_cast<int>(key->modifiers());
  // The keypad flag goes into the lookup so that a key of the numeric pad can get a code other
  // than its twin on the main block.
  const int code = KeyCodeFromToolkitKey(key->key(), (mods & Qt::KeypadModifier) != 0);
  if (!code || !FindGadget(gadget)) return false;
  ev.kind = Ev_Gadget;
  ev.gadget = gadget;
  ev.window = FindGadget(gadget)->window;
  ev.type = TypeKeyDown;
  ev.keyCode = code;
  ev.data = code;
  ev.modifiers = EventModifiersFromToolkit(mods);
  return true;
}

}  // namespace

// The mark is compared by address only. A later key event may be created at the same address, so a
// mark left behind could make that press skip its filter.
void ForgetOfferedKey() { g_offeredKey = nullptr; }

// Asks the filter about a press before the widget's own event arrives, so that it is asked once
// per press. If the filter declines, the mark stays set: when the Watcher then sees the same
// QKeyEvent, EmitGadgetKeyDown only queues it. If the filter takes the key, the mark is cleared
// and true is returned. Without a filter no mark is set, and the press later goes the ordinary
// way.
bool OfferKeyToGadgetFilter(int gadget, const QKeyEvent* key) {
  g_offeredKey = nullptr;
  UiEvent ev;
  if (!KeyDownEvent(gadget, key, ev)) return false;
  GadgetRec* g = FindGadget(gadget);
  if (!g->filter) return false;
  // Set before the filter runs, while the event's address is at hand; the lines after the call
  // remove it again only if the key was taken.
  g_offeredKey = key;
  GadgetEventFilter filter = g->filter;  // it may replace itself or free the gadget
  if (!filter(ev)) return false;
  g_offeredKey = nullptr;
  return true;
}

bool EmitGadgetKeyDown(int gadget, const QKeyEvent* key) {
  UiEvent ev;
  if (!KeyDownEvent(gadget, key, ev)) return false;
  // The filter has already declined this very press, so it is queued directly. Going through
  // EmitGadgetEvent would ask the filter a second time.
  if (key == g_offeredKey) {
    g_offeredKey = nullptr;
    QueueEvent(std::move(ev));
    return false;
  }
  return EmitGadgetEvent(gadget, std::move(ev));
}

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

// The frame serves as both the widget and the child area, so gadgets placed in it use coordinates
// from its top-left corner. Any nonzero flag draws the border.
int ContainerGadget(int gadget, const Place& at, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* f = new QFrame;
  if (flags) f->setFrameShape(QFrame::StyledPanel);
  return RegisterGadget(n, at, Gadget_Container, f, f);
}

int StringGadget(int gadget, const Place& at, const std::u16string& text, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  // Whether pasted lines are joined is settled by the class chosen here, so it cannot be switched
  // on later for an existing field.
  auto* e = (flags & String_JoinPastedLines) ? new JoinedPasteLineEdit(ToQ(text)) : new LineEdit(ToQ(text));
  if (flags & String_Password) e->setEchoMode(QLineEdit::Password);
  if (flags & String_ReadOnly) {
    e->setReadOnly(true);
    e->ShowStartIfReadOnly();
  }
  if (flags & String_NoFrame) e->setFrame(false);
  // The pattern admits digits and the empty text only: "042" can be typed, "-1" and "1.5" cannot.
  if (flags & String_Numeric)
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  // Hooked after the constructor has set the initial text, so creating the field sends no
  // TypeChange.
  e->OnTextChange([n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_String, e);
}

int ButtonGadget(int gadget, const Place& at, const std::u16string& text, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* b = new QPushButton(ToQ(text));
  b->setCheckable((flags & Button_Toggle) != 0);
  b->setDefault((flags & Button_Default) != 0);
  b->setAutoDefault(false);
  // clicked reports the user's click and not a setChecked, so SetGadgetState on a toggle button
  // sends no event. Check boxes and options use the same signal for the same effect.
  QObject::connect(b, &QPushButton::clicked, b, [n] { EmitGadgetEvent(n, TypeLeftClick); });
  return RegisterGadget(n, at, Gadget_Button, b);
}

int CheckBoxGadget(int gadget, const Place& at, const std::u16string& text) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* c = new QCheckBox(ToQ(text));
  QObject::connect(c, &QCheckBox::clicked, c, [n] { EmitGadgetEvent(n, TypeLeftClick); });
  return RegisterGadget(n, at, Gadget_CheckBox, c);
}

int ComboBoxGadget(int gadget, const Place& at, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* c = new QComboBox;
  c->setEditable((flags & Combo_Editable) != 0);
  // Pressing Enter in an editable combo box must not add the typed text to its list.
  c->setInsertPolicy(QComboBox::NoInsert);
  // Fires for a new index set by code too. In an editable box a pick from the list can also change
  // the text, so one pick may send two TypeChange events.
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [n] { EmitGadgetEvent(n, TypeChange); });
  if (c->isEditable())
    QObject::connect(c, &QComboBox::editTextChanged, c, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_ComboBox, c);
}

int SpinGadget(int gadget, const Place& at, int minimum, int maximum) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* s = new QSpinBox;
  // Reversed bounds are accepted: minimum 10 and maximum 1 give the range 1 to 10. The progress
  // bar and the track bar do the same.
  s->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
  QObject::connect(s, &QSpinBox::valueChanged, s, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_Spin, s);
}

int ListViewGadget(int gadget, const Place& at) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* l = new QListWidget;
  l->setUniformItemSizes(true);
  QObject::connect(l, &QListWidget::currentRowChanged, l, [n] { EmitGadgetEvent(n, TypeChange); });
  // A double click sends TypeLeftClick for its first click before TypeLeftDoubleClick arrives, so
  // a click handler must tolerate being run first.
  QObject::connect(l, &QListWidget::itemClicked, l, [n] { EmitGadgetEvent(n, TypeLeftClick); });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [n] { EmitGadgetEvent(n, TypeLeftDoubleClick); });
  return RegisterGadget(n, at, Gadget_ListView, l);
}

int TextGadget(int gadget, const Place& at, const std::u16string& text, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* l = new QLabel(ToQ(text));
  // Without this the label guesses the format, and text that looks like markup would be rendered
  // instead of shown as written.
  l->setTextFormat(Qt::PlainText);
  Qt::Alignment a = (flags & Text_Wrap) ? Qt::AlignTop : Qt::AlignVCenter;
  if (flags & Text_Wrap) l->setWordWrap(true);
  // Right wins if both Text_Right and Text_Center are set; with neither, the text is left-aligned,
  // which GadgetTextIndexAt depends on.
  a |= (flags & Text_Right) ? Qt::AlignRight : (flags & Text_Center) ? Qt::AlignHCenter : Qt::AlignLeft;
  l->setAlignment(a);
  if (flags & Text_Border) l->setFrameShape(QFrame::StyledPanel);
  return RegisterGadget(n, at, Gadget_Text, l);
}

// Tells whether a text gadget shows its whole text at its present size and font, measured inside
// the frame. False also for a dead gadget or one of another kind.
bool GadgetTextFits(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  auto* l = g && g->kind == Gadget_Text ? qobject_cast<QLabel*>(g->widget.data()) : nullptr;
  if (!l) return false;
  const QRect box = l->contentsRect();
  const QFontMetrics metrics(l->font());
  if (!l->wordWrap()) return metrics.horizontalAdvance(l->text()) <= box.width() && metrics.height() <= box.height();
  // The box is 1048576 pixels high, so only the width forces wrapping and the height comes out as
  // needed. The width is still compared afterwards, because a single word longer than the line is
  // not broken and sticks out.
  const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, l->text());
  return needed.width() <= box.width() && needed.height() <= box.height();
}

int RichTextGadget(int gadget, const Place& at) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* t = new QTextBrowser;
  t->setReadOnly(true);
  // A click on a link neither replaces the shown text nor starts an external program.
  t->setOpenLinks(false);
  t->setOpenExternalLinks(false);
  t->setLineWrapMode(QTextEdit::WidgetWidth);
  return RegisterGadget(n, at, Gadget_RichText, t);
}

// Takes two live, different gadgets and moves their widgets into a new splitter; otherwise it
// returns -1 before anything is built. a and b are held across RegisterGadget, so the Gadgets()
// map must not move its records when one is added.
int SplitterGadget(int gadget, const Place& at, int first, int second, int flags) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  GadgetRec* a = FindGadget(first);
  GadgetRec* b = FindGadget(second);
  if (!a || !b || first == second) return -1;
  // The flag describes the dividing bar, the toolkit's orientation the row of children: a vertical
  // bar means children side by side, which is Qt::Horizontal.
  auto* s = new QSplitter((flags & Splitter_Vertical) ? Qt::Horizontal : Qt::Vertical);
  s->setChildrenCollapsible(false);
  const int r = RegisterGadget(n, at, Gadget_Splitter, s);
  s->addWidget(a->widget);
  s->addWidget(b->widget);
  // The records must follow the widgets to their new parent; FreeGadget finds children by this
  // field, so freeing the splitter frees both gadgets.
  a->parent = b->parent = n;
  // Sent when the bar is dragged, not when SetGadgetState sets the sizes.
  QObject::connect(s, &QSplitter::splitterMoved, s, [n] { EmitGadgetEvent(n, TypeChange); });
  return r;
}

int PanelGadget(int gadget, const Place& at) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* t = new QTabWidget;
  QObject::connect(t, &QTabWidget::currentChanged, t, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_Panel, t);
}

// Adds a page as a container gadget of its own. It does not go through RegisterGadget: the tab
// widget sets the page's geometry and visibility, and the page gets no Watcher, hence no focus or
// mouse events of its own.
int AddPanelTab(int panel, int containerGadget, const std::u16string& title) {
  GadgetRec* p = Find(panel, Gadget_Panel);
  if (!p) return -1;
  auto* tabs = static_cast<QTabWidget*>(p->widget.data());
  const int n = ClaimGadgetNumber(containerGadget);
  if (n < 0) return -1;
  auto* page = new QWidget;
  // Copied before addTab. The first tab added becomes the current one, which raises the panel's
  // TypeChange inside that call, and a filter run there may change the records p points into.
  const int window = p->window;
  tabs->addTab(page, ToQ(title));
  page->setProperty("quorvexGadget", n);
  GadgetRec rec;
  rec.number = n;
  rec.window = window;
  rec.parent = panel;
  rec.kind = Gadget_Container;
  rec.widget = page;
  rec.childArea = page;
  Gadgets()[n] = std::move(rec);
  return n;
}

int ProgressBarGadget(int gadget, const Place& at, int minimum, int maximum) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* p = new QProgressBar;
  // With both bounds 0 the toolkit shows a busy indicator instead of a share done.
  p->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
  p->setTextVisible(false);
  return RegisterGadget(n, at, Gadget_ProgressBar, p);
}

int TrackBarGadget(int gadget, const Place& at, int minimum, int maximum) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* t = new QSlider(Qt::Horizontal);
  t->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
  QObject::connect(t, &QSlider::valueChanged, t, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_TrackBar, t);
}

// Radio buttons that share a parent widget exclude each other, so each independent group needs its
// own container.
int OptionGadget(int gadget, const Place& at, const std::u16string& text) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* r = new QRadioButton(ToQ(text));
  QObject::connect(r, &QRadioButton::clicked, r, [n] { EmitGadgetEvent(n, TypeLeftClick); });
  return RegisterGadget(n, at, Gadget_Option, r);
}

// The box is only drawn around other gadgets. It has no child area, so ParentWidget refuses it as
// a parent and the controls inside are its siblings.
int FrameGadget(int gadget, const Place& at, const std::u16string& caption) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* f = new QGroupBox(ToQ(caption));
  f->setAttribute(Qt::WA_TransparentForMouseEvents);  // the controls drawn over it take the input
  return RegisterGadget(n, at, Gadget_Frame, f);
}

namespace {

// "%yyyy-%mm-%dd %hh:%ii:%ss" to the toolkit's display format.
QString DateFormat(const std::u16string& mask) {
  // An empty mask gives date only. In masks %mm is the month and %ii the minute, while the toolkit
  // uses MM and mm: "%dd.%mm.%yyyy %hh:%ii" becomes "dd.MM.yyyy HH:mm", with hours from 00 to 23.
  QString f = ToQ(mask.empty() ? std::u16string(u"%yyyy-%mm-%dd") : mask);
  f.replace(QStringLiteral("%yyyy"), QStringLiteral("yyyy"));
  f.replace(QStringLiteral("%yy"), QStringLiteral("yy"));
  f.replace(QStringLiteral("%mm"), QStringLiteral("MM"));
  f.replace(QStringLiteral("%dd"), QStringLiteral("dd"));
  f.replace(QStringLiteral("%hh"), QStringLiteral("HH"));
  f.replace(QStringLiteral("%ii"), QStringLiteral("mm"));
  f.replace(QStringLiteral("%ss"), QStringLiteral("ss"));
  return f;
}

// A date field that can be empty: its lowest date stands for "no date" and shows as a blank;
// Delete empties it.
class EmptiableDateEdit : public QDateTimeEdit {
 public:
  EmptiableDateEdit() {
    setMinimumDateTime(EmptyDateTime());
    // The special text replaces the display whenever the value equals the minimum. It has to be a
    // space, since an empty string switches this feature off and 1600 would be shown.
    setSpecialValueText(QStringLiteral(" "));
  }
  static QDateTime EmptyDateTime() { return QDateTime(QDate(1600, 1, 1), QTime(0, 0), QTimeZone::utc()); }
  // Emptiness is no separate flag but the minimum value itself, so 1 January 1600 at midnight
  // cannot be held as a real date.
  bool IsEmpty() const { return dateTime() == minimumDateTime(); }
  void SetEmpty() { setDateTime(minimumDateTime()); }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Only the bare Delete key clears the field; with a modifier held, the key goes to the base
    // class.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
      SetEmpty();
      e->accept();
      return;
    }
    QDateTimeEdit::keyPressEvent(e);
  }
};

}  // namespace

int DateGadget(int gadget, const Place& at, const std::u16string& mask) {
  const int n = Begin(gadget, at);
  if (n < 0) return -1;
  auto* d = new EmptiableDateEdit;
  d->setTimeSpec(Qt::UTC);   // dates are taken as written, without a zone
  d->setDisplayFormat(DateFormat(mask));
  d->setCalendarPopup(true);
  // A new field starts at the current moment in UTC, not empty. It is set before the signal is
  // connected, so no TypeChange is sent for it.
  d->setDateTime(QDateTime::currentDateTime().toUTC());
  QObject::connect(d, &QDateTimeEdit::dateTimeChanged, d, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_Date, d);
}

// Leaves out records whose widget is gone, and sorts so that the result does not depend on the
// map's own order.
std::vector<int> WindowGadgets(int window) {
  std::vector<int> out;
  for (const auto& [n, g] : Gadgets())
    if (g.window == window && g.widget) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Frees a gadget with everything below it, children first. A dead number is ignored, which also
// covers a child that was freed along the way.
void FreeGadget(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  std::vector<int> children;
  // The numbers are collected before any are freed: the recursive calls erase from this map and
  // would invalidate the loop's iterator.
  for (const auto& [n, c] : Gadgets())
    if (c.parent == gadget) children.push_back(n);
  for (int c : children) FreeGadget(c);
  QPointer<QWidget> w = g->widget;
  // The record goes before the widget is hidden, so the focus and leave events that hiding may
  // cause find no gadget and are dropped. w is a copy because g dangles from here on.
  Gadgets().erase(gadget);
  if (w) {
    w->hide();
    // The call may come from a filter running inside this widget's own event handler, so deletion
    // waits for the event loop. Hiding makes the gadget disappear at once.
    w->deleteLater();
  }
}

bool IsGadget(int gadget) { return FindGadget(gadget) != nullptr; }

int GadgetKindOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->kind : Gadget_None;
}

int GadgetWindow(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->window : -1;
}

int GadgetParent(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->parent : -1;
}

namespace {
// A template because the line, plain and rich text widgets have equally named methods but no
// common base that declares them.
template <class Edit>
bool RunEditRequest(Edit* e, int request) {
  switch (request) {
    case EditRequest_Undo: e->undo(); return true;
    case EditRequest_Redo: e->redo(); return true;
    case EditRequest_Cut: e->cut(); return true;
    case EditRequest_Copy: e->copy(); return true;
    case EditRequest_Paste: e->paste(); return true;
    case EditRequest_SelectAll: e->selectAll(); return true;
    default: return false;
  }
}
}  // namespace

// True means the gadget is an edit field and the request is known, not that anything changed: an
// undo with nothing to undo also gives true.
bool GadgetEditRequest(int gadget, int request) {
  GadgetRec* g = FindGadget(gadget);
  if (!g || !g->widget) return false;
  // Must come before the general line-edit branch: paste is not virtual, so a call through the
  // base class would bypass the removal of line breaks.
  if (auto* joined = dynamic_cast<JoinedPasteLineEdit*>(g->widget.data()); joined && request == EditRequest_Paste) {
    joined->Paste(QClipboard::Clipboard);
    return true;
  }
  if (auto* line = FlushedLineEdit(g->widget.data())) return RunEditRequest(line, request);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(g->widget.data())) return RunEditRequest(plain, request);
  if (auto* rich = qobject_cast<QTextEdit*>(g->widget.data())) return RunEditRequest(rich, request);
  return false;
}

// -1 keeps the present value, so (gadget, -1, -1, 200, -1) changes only the width to 200. Other
// negative sizes become 0, while other negative positions are used as given.
void ResizeGadget(int gadget, int x, int y, int width, int height) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* w = g->widget;
  const QRect r = w->geometry();
  w->setGeometry(x == -1 ? r.x() : x, y == -1 ? r.y() : y, width == -1 ? r.width() : std::max(0, width),
                 height == -1 ? r.height() : std::max(0, height));
}

int GadgetX(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget->x() : 0;
}
int GadgetY(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget->y() : 0;
}
int GadgetWidth(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget->width() : 0;
}
int GadgetHeight(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget->height() : 0;
}

void HideGadget(int gadget, bool hide) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->setVisible(!hide);
}

// Paints before it returns instead of waiting for the event loop, so progress can be shown during
// long work.
void RepaintGadgetNow(int gadget) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->repaint();
}

bool IsGadgetVisible(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  // Asks whether the gadget itself was hidden, not whether it is on screen: one on an unselected
  // tab page still counts as visible.
  return g && !g->widget->isHidden();
}

void DisableGadget(int gadget, bool disable) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->setEnabled(!disable);
}

bool IsGadgetEnabled(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  // Unlike visibility, this takes the parents into account: a gadget inside a disabled container
  // reports false.
  return g && g->widget->isEnabled();
}

void SetGadgetToolTip(int gadget, const std::u16string& text) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->setToolTip(ToQ(text));
}

std::u16string GetGadgetToolTip(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? g->widget->toolTip().toStdU16String() : std::u16string();
}

void SetActiveGadget(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* w = g->widget;
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
  w->setFocus(Qt::OtherFocusReason);
}

int GetActiveGadget() {
  // Without a GUI context there is no application object to ask for the focus widget.
  if (!HasGuiContext()) return -1;
  GadgetRec* g = GadgetOfWidget(QApplication::focusWidget());
  return g ? g->number : -1;
}

// The text goes where the widget shows it. Date fields have no branch here and are set through
// SetGadgetState, though GetGadgetText can read them.
void SetGadgetText(int gadget, const std::u16string& text) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  const QString t = ToQ(text);
  QWidget* w = g->widget;
  if (auto* e = dynamic_cast<LineEdit*>(w)) {
    e->SetTextLater(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // An editable box takes any text. A fixed list selects the entry with that text, and since
    // findText gives -1 when there is none, an unknown text clears the selection.
    if (c->isEditable())
      c->setEditText(t);
    else
      c->setCurrentIndex(c->findText(t));
  } else if (auto* r = qobject_cast<QTextBrowser*>(w)) {
    // Tags in the text appear literally; SetRichText is the call that interprets them.
    r->setPlainText(t);
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    // Text that is no number converts to 0, and the spin box then limits the value to its range:
    // "abc" in a field from 5 to 10 gives 5.
    s->setValue(t.toInt());
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    // Replaces the whole document and resets its undo history, unlike an edit made through the
    // selection.
    p->setPlainText(t);
  } else if (auto* f = qobject_cast<QGroupBox*>(w)) {
    f->setTitle(t);
  }
}

// Finds the character under a horizontal position in gadget coordinates. -1 for anything but a
// left-aligned label and for points before or after the text. The text is measured as one line.
int GadgetTextIndexAt(int gadget, int x) {
  GadgetRec* g = FindGadget(gadget);
  auto* l = g ? qobject_cast<QLabel*>(g->widget.data()) : nullptr;
  if (!l || (l->alignment() & Qt::AlignLeft) == 0) return -1;
  const QString text = l->text();
  const QFontMetrics metrics(l->font());
  // A left-aligned label starts its text at the contents' left edge plus its indent.
  const int indent = l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? metrics.horizontalAdvance(u'x') / 2 : 0);
  const int at = x - l->contentsRect().left() - indent;
  if (at < 0) return -1;
  // The first character whose right edge lies beyond the point (advances only grow).
  int lo = 0, hi = int(text.size());
  // Binary search with the answer kept between lo and hi. If "abc" has right edges at 10, 20 and
  // 30, a point at 15 first tests 20 and sets hi to 1, then tests 10 and sets lo to 1: the result
  // is 1, the "b". A point at 30 drives lo to 3, past the end, and gives -1.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (metrics.horizontalAdvance(text.left(mid + 1)) > at) hi = mid;
    else lo = mid + 1;
  }
  return lo < text.size() ? lo : -1;
}

std::u16string GetGadgetText(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return {};
  QWidget* w = g->widget;
  if (auto* e = dynamic_cast<LineEdit*>(w)) return FromQ(e->Text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQ(b->text());
  if (auto* l = qobject_cast<QLabel*>(w)) return FromQ(l->text());
  if (auto* c = qobject_cast<QComboBox*>(w)) return FromQ(c->currentText());
  if (auto* r = qobject_cast<QTextBrowser*>(w)) return FromQ(r->toPlainText());
  if (auto* s = qobject_cast<QSpinBox*>(w)) return FromQ(QString::number(s->value()));
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentItem() ? FromQ(l->currentItem()->text()) : u"";
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return FromQ(p->toPlainText());
  // An empty date gives an empty string; the widget's own text would be the blank that stands for
  // it.
  if (auto* d = dynamic_cast<EmptiableDateEdit*>(w)) return d->IsEmpty() ? std::u16string() : FromQ(d->text());
  if (auto* f = qobject_cast<QGroupBox*>(w)) return FromQ(f->title());
  return {};
}

namespace {

// Italic while the placeholder shows: the field is empty and has one.
void FollowPlaceholder(LineEdit* e) {
  QFont f = e->font();
  const bool italic = e->Text().isEmpty() && !e->placeholderText().isEmpty();
  // Runs after each text change, so the font is set only when the style really flips, which spares
  // a needless update per keystroke.
  if (f.italic() != italic) {
    f.setItalic(italic);
    e->setFont(f);
  }
}

}  // namespace

void SetGadgetPlaceholder(int gadget, const std::u16string& text) {
  auto* e = WidgetAs<LineEdit>(gadget);
  if (!e) return;
  // The property marks the field as prepared, so later calls do not hook FollowPlaceholder again.
  // SetGadgetColor reads it too, to keep the placeholder grey.
  if (!e->property("quorvexPlaceholder").isValid()) {
    e->setProperty("quorvexPlaceholder", true);
    QPalette p = e->palette();
    p.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    e->setPalette(p);
    e->OnTextChange([e] { FollowPlaceholder(e); });
  }
  e->setPlaceholderText(ToQ(text));
  // Needed after the new placeholder is in place: changing it is no text change, so the hook above
  // does not run.
  FollowPlaceholder(e);
}

std::u16string GetGadgetPlaceholder(int gadget) {
  auto* e = WidgetAs<LineEdit>(gadget);
  return e ? FromQ(e->placeholderText()) : std::u16string();
}

void SetRichText(int gadget, const std::u16string& html) {
  if (auto* r = WidgetAs<QTextBrowser>(gadget)) r->setHtml(ToQ(html));
}

void SetGadgetState(int gadget, int64_t state) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* w = g->widget;
  // Most widgets take an int, so larger values are limited rather than cut off: 5000000000 becomes
  // 2147483647. Dates and virtual lists use the full 64-bit state below.
  const int s = static_cast<int>(std::clamp<int64_t>(state, INT32_MIN, INT32_MAX));
  // The static_casts rest on the kind stored at registration, so a new kind must always be paired
  // with one widget class.
  switch (g->kind) {
    case Gadget_CheckBox:
    case Gadget_Button:
    case Gadget_Option:
      static_cast<QAbstractButton*>(w)->setChecked(s != 0);
      break;
    case Gadget_Date:
      // State 0 stands for no date, matching what GetGadgetState returns for an empty field. Other
      // values are seconds since 1970 in UTC.
      if (state == 0)
        static_cast<EmptiableDateEdit*>(w)->SetEmpty();
      else
        static_cast<QDateTimeEdit*>(w)->setDateTime(QDateTime::fromSecsSinceEpoch(state, QTimeZone::utc()));
      break;
    case Gadget_ComboBox:
      // -1 leaves nothing selected, and GetGadgetState reports the same value for that case.
      static_cast<QComboBox*>(w)->setCurrentIndex(s);
      break;
    case Gadget_Spin:
      static_cast<QSpinBox*>(w)->setValue(s);
      break;
    case Gadget_ListView:
      static_cast<QListWidget*>(w)->setCurrentRow(s);
      break;
    case Gadget_VirtualList:
      SetVirtualListState(gadget, state);
      break;
    case Gadget_Panel:
      static_cast<QTabWidget*>(w)->setCurrentIndex(s);
      break;
    case Gadget_ProgressBar:
      static_cast<QProgressBar*>(w)->setValue(s);
      break;
    case Gadget_TrackBar:
      static_cast<QSlider*>(w)->setValue(s);
      break;
    case Gadget_Splitter: {
      auto* sp = static_cast<QSplitter*>(w);
      const int total = sp->orientation() == Qt::Horizontal ? sp->width() : sp->height();
      // The state is the size of the first part in pixels, and the bar's own width is taken off
      // the total. In a splitter 405 wide with a bar of 5, state 150 asks for 150 and 250, and
      // state 900 for 400 and 0; the toolkit then respects the children's minimum sizes.
      const int first = std::clamp(s, 0, std::max(0, total - sp->handleWidth()));
      sp->setSizes({first, std::max(0, total - sp->handleWidth() - first)});
      break;
    }
    default:
      break;
  }
}

int64_t GetGadgetState(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return 0;
  QWidget* w = g->widget;
  switch (g->kind) {
    case Gadget_CheckBox:
    case Gadget_Button:
    case Gadget_Option:
      return static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
    case Gadget_Date: {
      auto* d = static_cast<EmptiableDateEdit*>(w);
      return d->IsEmpty() ? 0 : d->dateTime().toSecsSinceEpoch();
    }
    case Gadget_ComboBox:
      return static_cast<QComboBox*>(w)->currentIndex();
    case Gadget_Spin:
      return static_cast<QSpinBox*>(w)->value();
    case Gadget_ListView:
      return static_cast<QListWidget*>(w)->currentRow();
    case Gadget_VirtualList:
      return VirtualListState(gadget);
    case Gadget_Panel:
      return static_cast<QTabWidget*>(w)->currentIndex();
    case Gadget_ProgressBar:
      return static_cast<QProgressBar*>(w)->value();
    case Gadget_TrackBar:
      return static_cast<QSlider*>(w)->value();
    case Gadget_Splitter: {
      auto* sp = static_cast<QSplitter*>(w);
      const QList<int> sizes = sp->sizes();
      // The first part's size, the same measure that SetGadgetState takes.
      return sizes.isEmpty() ? 0 : sizes.front();
    }
    default:
      return 0;
  }
}

// A negative position appends. In a panel a new page is added at the end, with a number of its own
// choosing.
void AddGadgetItem(int gadget, int position, const std::u16string& text) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  const QString t = ToQ(text);
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) {
    // The first item put into an empty box becomes the current one, which would otherwise send
    // TypeChange.
    const QSignalBlocker block(c);   // filling a list is not a user's change
    c->insertItem(position < 0 ? c->count() : position, t);
  } else if (auto* l = qobject_cast<QListWidget*>(g->widget.data())) {
    l->insertItem(position < 0 ? l->count() : position, t);
  } else if (g->kind == Gadget_Panel) {
    AddPanelTab(gadget, Any, text);
  }
}

void RemoveGadgetItem(int gadget, int position) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) {
    c->removeItem(position);
  } else if (auto* l = qobject_cast<QListWidget*>(g->widget.data())) {
    // takeItem hands the item over to the caller, so it must be deleted here. For a position out
    // of range it gives null, and deleting that does nothing.
    delete l->takeItem(position);
  }
}

void ClearGadgetItems(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) {
    // Clearing resets the current index to -1; the blocker keeps that from being reported as a
    // change by the user.
    const QSignalBlocker block(c);
    c->clear();
  } else if (auto* l = qobject_cast<QListWidget*>(g->widget.data())) {
    l->clear();
  }
}

int CountGadgetItems(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return 0;
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) return c->count();
  if (auto* l = qobject_cast<QListWidget*>(g->widget.data())) return l->count();
  if (auto* t = qobject_cast<QTabWidget*>(g->widget.data())) return t->count();
  return 0;
}

std::u16string GetGadgetItemText(int gadget, int position) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return {};
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) return FromQ(c->itemText(position));
  if (auto* l = qobject_cast<QListWidget*>(g->widget.data()))
    return l->item(position) ? FromQ(l->item(position)->text()) : u"";
  if (auto* t = qobject_cast<QTabWidget*>(g->widget.data())) return FromQ(t->tabText(position));
  return {};
}

void SetGadgetItemText(int gadget, int position, const std::u16string& text) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  if (auto* c = qobject_cast<QComboBox*>(g->widget.data())) {
    c->setItemText(position, ToQ(text));
  } else if (auto* l = qobject_cast<QListWidget*>(g->widget.data())) {
    if (l->item(position)) l->item(position)->setText(ToQ(text));
  } else if (auto* t = qobject_cast<QTabWidget*>(g->widget.data())) {
    t->setTabText(position, ToQ(text));
  }
}

// Records the one colour and rebuilds the whole palette from both, so front and back can be set in
// any order. A colour of -1 returns that part to the theme.
void SetGadgetColor(int gadget, int kind, int color) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  QWidget* w = g->widget;
  if (kind == Color_Front) g->front = color;
  if (kind == Color_Back) g->back = color;
  // Starts from the theme's palette, not the widget's present one; otherwise a colour reset to -1
  // would linger.
  QPalette p = QApplication::palette(w);
  if (g->front >= 0) {
    // A disabled gadget keeps a dimmed text: halfway to its background (the theme's, when the
    // gadget has none of its own), so it reads as disabled on any theme.
    const QColor front = ColorFromInt(g->front);
    const QColor back = g->back >= 0 ? ColorFromInt(g->back) : p.color(QPalette::Active, QPalette::Window);
    // The plain average per channel: black text on a white field dims to 127, 127, 127.
    const QColor dimmed((front.red() + back.red()) / 2, (front.green() + back.green()) / 2,
                        (front.blue() + back.blue()) / 2);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      p.setColor(QPalette::Active, role, front);
      p.setColor(QPalette::Inactive, role, front);
      p.setColor(QPalette::Disabled, role, dimmed);
    }
  }
  if (g->back >= 0) {
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, ColorFromInt(g->back));
  }
  // The fresh palette has lost the grey that SetGadgetPlaceholder set, so it is put back.
  if (w->property("quorvexPlaceholder").isValid()) p.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
  w->setAutoFillBackground(g->back >= 0);
  w->setPalette(p);
}

int GetGadgetColor(int gadget, int kind) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return -1;
  return kind == Color_Front ? g->front : kind == Color_Back ? g->back : -1;
}

void SetGadgetFont(int gadget, int font) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  const QFont* f = FontOf(font);
  // An unknown font number returns the gadget to the application's font.
  g->widget->setFont(f ? *f : QApplication::font());
}

// Values live in the gadget's record and disappear with it; a pointer stored here stays the
// caller's to free.
void SetGadgetProperty(int gadget, const std::string& name, intptr_t value) {
  if (GadgetRec* g = FindGadget(gadget)) g->properties[name] = value;
}

intptr_t GetGadgetProperty(int gadget, const std::string& name) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return 0;
  auto it = g->properties.find(name);
  // A missing property reads as 0, the same as a stored 0; HasGadgetProperty tells the two apart.
  return it == g->properties.end() ? 0 : it->second;
}

bool HasGadgetProperty(int gadget, const std::string& name) {
  GadgetRec* g = FindGadget(gadget);
  return g && g->properties.count(name);
}

void RemoveGadgetProperty(int gadget, const std::string& name) {
  if (GadgetRec* g = FindGadget(gadget)) g->properties.erase(name);
}

// Returns the previous filter so the caller can chain or restore it; an empty filter removes
// filtering. A filter may call this for its own gadget, because the senders run a copy.
GadgetEventFilter SetGadgetEventFilter(int gadget, GadgetEventFilter filter) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return {};
  GadgetEventFilter previous = std::move(g->filter);
  g->filter = std::move(filter);
  return previous;
}

// All mouse input goes to this gadget, even outside its area, until ReleaseGadgetMouse is called.
void CaptureGadgetMouse(int gadget) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->grabMouse();
}

void ReleaseGadgetMouse() {
  if (!HasGuiContext()) return;
  // Releases whichever widget of the application holds the mouse, so no gadget number is needed,
  // and does nothing if none does.
  if (QWidget* w = QWidget::mouseGrabber()) w->releaseMouse();
}

}  // namespace Ui
