// The editor gadget (see ui_editor.h) on a plain-text edit. Colour spans are applied by a
// syntax highlighter that reads the span list, so colouring never touches the undo history.
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

#include <map>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_editor.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

// Each editor gadget is a plain-text edit whose document has a highlighter holding a list of
// colour spans. The functions taking a gadget number look the widget up again on every call and do
// nothing, or return a neutral value, when the number is not an editor. SetEditorColorSpans
// replaces the list and then repaints the formats, while later edits make the highlighter recolour
// the changed blocks from the same list. Spans are absolute document positions that typing does
// not shift, so the caller has to supply them again once the text moves. Edits and right clicks
// leave as gadget events.
class SpanHighlighter : public QSyntaxHighlighter {
 public:
  explicit SpanHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {}
  std::vector<ColorSpan> spans_;   // sorted by start
  int default_ = -1;

  int ColorAt(int64_t pos) const {
    for (const ColorSpan& s : spans_)
      if (pos >= s.start && pos < s.start + s.length) return s.color;
    return default_;
  }

 protected:
  // Cuts each span to this block and converts it to block-relative offsets. For a block at 10 with
  // 5 characters, a span at 8 of length 4 gives a = 10 and b = 12, so setFormat(0, 2). A span
  // outside the block gives a >= b and is skipped. The default colour goes on first because
  // setFormat overwrites what is already there.
  void highlightBlock(const QString& text) override {
    const int64_t blockStart = currentBlock().position();
    const int64_t blockEnd = blockStart + text.size();
    if (default_ >= 0) setFormat(0, static_cast<int>(text.size()), ColorFromInt(default_));
    for (const ColorSpan& s : spans_) {
      const int64_t a = std::max(s.start, blockStart), b = std::min(s.start + s.length, blockEnd);
      if (a < b) setFormat(static_cast<int>(a - blockStart), static_cast<int>(b - a), ColorFromInt(s.color));
    }
  }
};

class Editor : public QPlainTextEdit {
 public:
  explicit Editor(int number) : number_(number), highlighter_(new SpanHighlighter(document())) {
    setContextMenuPolicy(Qt::NoContextMenu);
    // Real edits only: colouring changes formats, which the document also reports.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
      if (removed || added) EmitGadgetEvent(number_, TypeChange);
    });
  }
  int number_;
  SpanHighlighter* highlighter_;

 protected:
  void mouseReleaseEvent(QMouseEvent* m) override {
    // The base class finishes its own release handling before the event is emitted. The
    // coordinates are relative to the viewport, not the gadget's outer frame.
    QPlainTextEdit::mouseReleaseEvent(m);
    if (m->button() != Qt::RightButton) return;
    UiEvent ev;
    ev.type = TypeRightClick;
    ev.mouseX = static_cast<int>(m->position().x());
    ev.mouseY = static_cast<int>(m->position().y());
    EmitGadgetEvent(number_, std::move(ev));
  }
};

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

namespace {

Editor* EditorOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g ? dynamic_cast<Editor*>(g->widget.data()) : nullptr;
}

// Brings a position into the text; a negative one means the end. For "abc" characterCount() is 4,
// so len is 3: -1 and 99 both give 3.
int Clamp(const Editor* e, int64_t pos) {
  const int64_t len = e->document()->characterCount() - 1;   // without the final paragraph mark
  return static_cast<int>(pos < 0 ? len : std::min(pos, len));
}

}  // namespace

int EditorGadget(int gadget, const Place& at, int flags) {
  if (!EnsureGuiContext()) return -1;
  const int n = ClaimGadgetNumber(gadget);
  if (n < 0 || !ParentWidget(at)) return -1;
  auto* e = new Editor(n);
  e->setLineWrapMode((flags & Editor_NoWrap) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  e->setReadOnly((flags & Editor_ReadOnly) != 0);
  return RegisterGadget(n, at, Gadget_Editor, e);
}

// A negative start means the beginning, a negative end the end of the text, so (-1, -1) selects
// everything. The first setPosition drops the anchor and the second extends from it, leaving the
// caret at `end`.
void SetEditorSelection(int gadget, int64_t start, int64_t end) {
  Editor* e = EditorOf(gadget);
  if (!e) return;
  QTextCursor c = e->textCursor();
  c.setPosition(Clamp(e, start < 0 ? 0 : start));
  c.setPosition(Clamp(e, end), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

// The start is never greater than the end, even for a selection made backwards; without a
// selection both are the caret position.
void GetEditorSelection(int gadget, int64_t* start, int64_t* end) {
  Editor* e = EditorOf(gadget);
  const QTextCursor c = e ? e->textCursor() : QTextCursor();
  if (start) *start = e ? c.selectionStart() : 0;
  if (end) *end = e ? c.selectionEnd() : 0;
}

// With nothing selected, the text is inserted at the caret.
void ReplaceEditorSelection(int gadget, const std::u16string& text) {
  if (Editor* e = EditorOf(gadget)) e->insertPlainText(ToQ(text));
}

bool EditorCanUndo(int gadget) {
  Editor* e = EditorOf(gadget);
  return e && e->document()->isUndoAvailable();
}

void EditorUndo(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->undo();
}
void EditorRedo(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->redo();
}
void EditorCut(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->cut();
}
void EditorCopy(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->copy();
}
void EditorPaste(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->paste();
}
void EditorDeleteSelection(int gadget) {
  if (Editor* e = EditorOf(gadget)) e->textCursor().removeSelectedText();
}

void SetEditorColorSpans(int gadget, const std::vector<ColorSpan>& spans, int defaultColor) {
  Editor* e = EditorOf(gadget);
  if (!e) return;
  std::vector<ColorSpan> sorted;
  // Empty spans and negative starts are dropped: (5,3), (-1,4), (2,0), (1,2) as start and length
  // become (1,2), (5,3).
  for (const ColorSpan& s : spans)
    if (s.length > 0 && s.start >= 0) sorted.push_back(s);
  std::sort(sorted.begin(), sorted.end(), [](const ColorSpan& a, const ColorSpan& b) { return a.start < b.start; });
  // List and default must be in place first, since rehighlight() calls highlightBlock for the
  // blocks before it returns.
  e->highlighter_->spans_ = std::move(sorted);
  e->highlighter_->default_ = defaultColor;
  const QSignalBlocker block(e->document());   // recolouring is not an edit
  e->highlighter_->rehighlight();
}

int EditorColorAt(int gadget, int64_t position) {
  Editor* e = EditorOf(gadget);
  if (!e) return -1;
  const int span = e->highlighter_->ColorAt(position);
  if (span >= 0) return span;
  return IntFromColor(e->palette().color(QPalette::Text));
}

// Uses a cursor of its own, so the user's caret and selection stay put. cursorRect answers in
// viewport coordinates; mapTo converts them to the gadget's, and the point is the bottom left of
// the caret.
bool EditorPositionPoint(int gadget, int64_t position, int* x, int* y) {
  Editor* e = EditorOf(gadget);
  if (!e) return false;
  QTextCursor c(e->document());
  c.setPosition(Clamp(e, position));
  const QRect r = e->cursorRect(c);
  const QPoint p = e->viewport()->mapTo(e, r.bottomLeft());
  if (x) *x = p.x();
  if (y) *y = p.y();
  return true;
}

void SetGadgetRedraw(int gadget, bool on) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return;
  g->widget->setUpdatesEnabled(on);
  if (on) g->widget->update();
}

}  // namespace Ui
