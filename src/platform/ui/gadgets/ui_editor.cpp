// The editor gadget (see ui_editor.h) on a plain-text edit. Colour spans become the block
// layouts' format ranges, so colouring never touches the text or the undo history.
#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPaintEvent>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

// A word character: typed at the end of a span, it continues the span (a name or keyword being
// typed keeps its colour until the caller recolours).
bool IsWordUnit(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The colour spans and their use: each block's layout gets its stretch of them as format ranges
// (one per span and per gap in the default colour), never as document formats, so colouring
// touches neither the text nor the undo history.
class SpanColors {
 public:
  explicit SpanColors(QTextDocument* doc) : doc_(doc) {}
  std::vector<ColorSpan> spans_;   // sorted by start
  int default_ = -1;
  // Only the spans in this stretch go into the layout (the rest shows in the default colour):
  // each coloured stretch is a run of its own for the text shaper, and a long query has far
  // more of them than the field shows. The editor keeps the stretch around what is in view.
  int64_t windowStart_ = 0, windowEnd_ = INT64_MAX;

  int ColorAt(int64_t pos) const {
    for (const ColorSpan& s : spans_)
      if (pos >= s.start && pos < s.start + s.length) return s.color;
    return default_;
  }

  // Moves the spans with an edit, before the edited block is laid out again: spans after the
  // edit shift, the span the edit falls in grows or shrinks. The caller's recolouring then mostly
  // finds the spans it would set already in place.
  void FollowEdit(int position, int removed, int added) {
    const QTextDocument* doc = doc_;
    const auto wordAt = [doc](int at) { return at >= 0 && IsWordUnit(doc->characterAt(at)); };
    bool addedWord = added > 0;
    for (int i = 0; i < added && addedWord; ++i) addedWord = wordAt(position + i);
    // Word units typed just before a span that starts with one join it.
    const bool joinsNext = addedWord && removed == 0 && wordAt(position + added);
    const int64_t delta = int64_t(added) - removed, editEnd = int64_t(position) + removed;
    std::vector<ColorSpan> kept;
    kept.reserve(spans_.size());
    for (ColorSpan sp : spans_) {
      const int64_t end = sp.start + sp.length;
      if (end < position || (end == position && !(addedWord && wordAt(position - 1)))) {
        kept.push_back(sp);  // before the edit
        continue;
      }
      if (removed > 0 && sp.start >= position && end <= editEnd) continue;  // removed with the edit
      if (sp.start >= editEnd && !(sp.start == position && joinsNext)) {
        sp.start += delta;  // after it
        kept.push_back(sp);
        continue;
      }
      // The edit touches the span: what it removed of the span goes, what it added is inside.
      const int64_t overlap = std::min(end, editEnd) - std::max(sp.start, int64_t(position));
      sp.length += added - std::max<int64_t>(overlap, 0);
      if (sp.start > position) sp.start = position;
      if (sp.length > 0) kept.push_back(sp);
    }
    spans_ = std::move(kept);
  }

  // Gives the blocks holding [from, to] their colours and marks them for a new layout (inside an
  // edit's change signal the document lays them out once, with the edit).
  void ApplyTo(int from, int to) {
    for (QTextBlock b = doc_->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) Apply(b);
  }
  void ApplyToAll() { ApplyTo(0, INT_MAX); }

 private:
  void Apply(const QTextBlock& block) {
    QTextLayout* layout = block.layout();
    if (!layout) return;
    const int64_t blockStart = block.position();
    const int64_t blockEnd = blockStart + block.length() - 1;  // without the paragraph mark
    QList<QTextLayout::FormatRange> ranges;
    // Each unit is set once: the gaps in the default colour, the spans in theirs.
    int64_t at = blockStart;
    const int64_t from = std::max(blockStart, windowStart_), to = std::min(blockEnd, windowEnd_);
    auto first = std::lower_bound(spans_.begin(), spans_.end(), from,
                                  [](const ColorSpan& s, int64_t pos) { return s.start + s.length <= pos; });
    for (auto it = first; it != spans_.end() && it->start < to; ++it) {
      const int64_t a = std::max({it->start, at, from}), b = std::min(it->start + it->length, to);
      if (a >= b) continue;
      if (a > at) Add(ranges, at - blockStart, a - at, default_);
      Add(ranges, a - blockStart, b - a, it->color);
      at = b;
    }
    if (at < blockEnd) Add(ranges, at - blockStart, blockEnd - at, default_);
    if (ranges.isEmpty() && layout->formats().isEmpty()) return;  // nothing shown, nothing to show
    layout->setFormats(ranges);
    doc_->markContentsDirty(block.position(), block.length());
  }
  void Add(QList<QTextLayout::FormatRange>& ranges, int64_t start, int64_t count, int color) {
    if (color < 0) return;
    // Neighbours of one colour make one range: each range is a run of its own for the layout.
    if (!ranges.isEmpty() && ranges.back().start + ranges.back().length == start && lastColor_ == color) {
      ranges.back().length += static_cast<int>(count);
      return;
    }
    lastColor_ = color;
    auto found = formats_.find(color);
    if (found == formats_.end()) {
      QTextCharFormat format;
      format.setForeground(ColorFromInt(color));
      found = formats_.emplace(color, format).first;
    }
    ranges.append(QTextLayout::FormatRange{static_cast<int>(start), static_cast<int>(count), found->second});
  }
  QTextDocument* doc_;
  std::map<int, QTextCharFormat> formats_;   // one format per colour, made once
  int lastColor_ = -1;                       // the colour of the last range added
};

// Latin, Cyrillic and the like are laid out without the text shaper (ligatures and contextual
// forms only; kerning stays): a keystroke re-lays out the whole paragraph, and shaping was most of
// it. Scripts that need shaping still get it.
void PreferNoShaping(QWidget* w) {
  if (w->font().styleStrategy() & QFont::PreferNoShaping) return;
  QFont f = w->font();
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
  w->setFont(f);
}

class Editor : public QPlainTextEdit {
 public:
  explicit Editor(int number) : number_(number) {
    setContextMenuPolicy(Qt::NoContextMenu);
    PreferNoShaping(this);
    highlighter_ = std::make_unique<SpanColors>(document());
    // The spans follow an edit and the edited blocks get them, before the document lays the
    // edit out (it does once this signal returns).
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
      if (!removed && !added) return;  // a format change, not an edit
      highlighter_->FollowEdit(position, removed, added);
      if (!highlighter_->spans_.empty() || highlighter_->default_ >= 0) highlighter_->ApplyTo(position, position + added);
      EmitGadgetEvent(number_, TypeChange);
    });
  }
  int number_;
  std::unique_ptr<SpanColors> highlighter_;

  // Puts the coloured stretch around the text in view (an eighth of a view's worth and a few
  // characters more on each side: each coloured range in it costs the layout on every keystroke),
  // when asked to or when the view has left it. True when it moved.
  bool PlaceColorWindow(bool always) {
    const QRect view = viewport()->rect();
    const int64_t first = ShownPositionAt(view.topLeft());
    const int64_t last = ShownPositionAt(view.bottomRight());
    SpanColors* h = highlighter_.get();
    if (!always && first >= h->windowStart_ && last <= h->windowEnd_) return false;
    const int64_t margin = (last - first) / 8 + 16;
    h->windowStart_ = std::max<int64_t>(0, first - margin);
    h->windowEnd_ = last + margin;
    return true;
  }
  void Rehighlight() { highlighter_->ApplyToAll(); }

  // The position shown at a point of the view, the point held inside the line at its height: past
  // the last line a hit test answers the end of the text whatever the x (a one-line field's line
  // is lower than its view).
  int64_t ShownPositionAt(QPoint p) const {
    const QRect line = cursorRect(cursorForPosition(QPoint(0, p.y())));
    p.setY(std::clamp(p.y(), line.top(), line.bottom()));
    return cursorForPosition(p).position();
  }

 protected:
  // Scrolled, resized or edited out of the coloured stretch: the new view is coloured before it
  // is painted.
  void paintEvent(QPaintEvent* p) override {
    if (!highlighter_->spans_.empty() && PlaceColorWindow(false)) Rehighlight();
    QPlainTextEdit::paintEvent(p);
  }
  // A font set later (a gadget font) keeps the shaping preference.
  void changeEvent(QEvent* event) override {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) PreferNoShaping(this);
  }
  void mouseReleaseEvent(QMouseEvent* m) override {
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

void MakeSingleLine(Editor* e, bool single) {
  e->setLineWrapMode(single ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  const Qt::ScrollBarPolicy bars = single ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  e->setHorizontalScrollBarPolicy(bars);
  e->setVerticalScrollBarPolicy(bars);
  e->ensureCursorVisible();
}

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
  if (flags & Editor_SingleLine) MakeSingleLine(e, true);
  return RegisterGadget(n, at, Gadget_Editor, e);
}

void SetEditorSingleLine(int gadget, bool single) {
  if (Editor* e = EditorOf(gadget)) MakeSingleLine(e, single);
}

void SetEditorSelection(int gadget, int64_t start, int64_t end) {
  Editor* e = EditorOf(gadget);
  if (!e) return;
  QTextCursor c = e->textCursor();
  c.setPosition(Clamp(e, start < 0 ? 0 : start));
  c.setPosition(Clamp(e, end), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

void GetEditorSelection(int gadget, int64_t* start, int64_t* end) {
  Editor* e = EditorOf(gadget);
  const QTextCursor c = e ? e->textCursor() : QTextCursor();
  if (start) *start = e ? c.selectionStart() : 0;
  if (end) *end = e ? c.selectionEnd() : 0;
}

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
  sorted.reserve(spans.size());
  for (const ColorSpan& s : spans)
    if (s.length > 0 && s.start >= 0) sorted.push_back(s);
  const auto earlier = [](const ColorSpan& a, const ColorSpan& b) { return a.start < b.start; };
  if (!std::is_sorted(sorted.begin(), sorted.end(), earlier)) std::sort(sorted.begin(), sorted.end(), earlier);  // a tokenizer's are
  SpanColors* h = e->highlighter_.get();
  const auto same = [](const ColorSpan& a, const ColorSpan& b) {
    return a.start == b.start && a.length == b.length && a.color == b.color;
  };
  // The colours shown already (the spans followed the edit that asked for this): no new layout.
  if (h->default_ == defaultColor && std::equal(sorted.begin(), sorted.end(), h->spans_.begin(), h->spans_.end(), same)) {
    return;  // a view moved off the coloured stretch is coloured before it is painted
  }
  h->spans_ = std::move(sorted);
  h->default_ = defaultColor;
  e->PlaceColorWindow(true);
  e->Rehighlight();
}

int EditorColorAt(int gadget, int64_t position) {
  Editor* e = EditorOf(gadget);
  if (!e) return -1;
  const int span = e->highlighter_->ColorAt(position);
  if (span >= 0) return span;
  return IntFromColor(e->palette().color(QPalette::Text));
}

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
