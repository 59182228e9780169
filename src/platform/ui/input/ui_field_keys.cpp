// Which keys a focused field edits with (see FieldTakesKey in ui_private.h). The table follows
// what the toolkit's own widgets do with a key: a key listed here is one the widget acts on, so
// the window's shortcut for the same key would take it away from the user's typing.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/ui/ui_private.h"

namespace Ui::Detail {

namespace {

enum FieldClass { Field_None, Field_Line, Field_Lines, Field_List };

struct FieldOf {
  FieldClass kind = Field_None;
  bool readOnly = false;
};

FieldOf Classify(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return {Field_Line, e->isReadOnly()};
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return {Field_Lines, e->isReadOnly()};
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return {Field_Lines, e->isReadOnly()};
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return {Field_Line, s->isReadOnly()};
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    if (c->lineEdit()) return {Field_Line, c->lineEdit()->isReadOnly()};
    return {Field_List, true};
  }
  if (qobject_cast<const QAbstractItemView*>(w)) return {Field_List, true};
  return {};
}

bool Printable(const QKeyEvent* k) {
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString t = k->text();
  return !t.isEmpty() && t.at(0).isPrint();
}

// Caret and selection moves along the line: the arrows (by words with Ctrl), Home and End, with
// Shift held too. Ctrl+Home and Ctrl+End go to the start and end of a text box; a one-line field
// has no use for them.
bool MovesAlongLine(int key, Qt::KeyboardModifiers mods, bool lines) {
  if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
  return (key == Qt::Key_Home || key == Qt::Key_End) && (lines || !(mods & Qt::ControlModifier));
}
bool MovesAcrossLines(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

bool FieldTakesKey(const QWidget* w, const QKeyEvent* k) {
  const FieldOf f = Classify(w);
  if (f.kind == Field_None) return false;
  if (k->modifiers() & Qt::AltModifier) return false;  // menu accelerators
  const int key = k->key();
  if (f.kind == Field_List) return Printable(k) || MovesAlongLine(key, k->modifiers(), true) || MovesAcrossLines(key);
  if (MovesAlongLine(key, k->modifiers(), f.kind == Field_Lines)) return true;
  if (f.kind == Field_Lines && MovesAcrossLines(key)) return true;
  // A spin box or a combo box steps its value with Up and Down.
  if (MovesAcrossLines(key) && (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)))
    return true;
  if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)) return true;
  if (f.readOnly) return false;
  if (Printable(k)) return true;
  // With Ctrl they delete a word, but Ctrl+Del is also a window's command (Delete Record): the
  // window's shortcut, where it has one, keeps it.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !(k->modifiers() & Qt::ControlModifier)) return true;
  if (k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Undo) ||
      k->matches(QKeySequence::Redo))
    return true;
  // A text box of several lines breaks the line at Enter.
  return f.kind == Field_Lines && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

GadgetRec* FieldGadgetOf(const QWidget* w) {
  GadgetRec* g = GadgetOfWidget(w);
  if (!g) return nullptr;
  switch (g->kind) {
    case Gadget_String:
    case Gadget_Editor:
    case Gadget_ComboBox:
    case Gadget_Spin:
    case Gadget_Date:
    case Gadget_ListView:
    case Gadget_VirtualList:
    case Gadget_Tree:
      return g;
    default:
      return nullptr;
  }
}

}  // namespace Ui::Detail
