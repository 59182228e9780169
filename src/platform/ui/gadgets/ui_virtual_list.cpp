// The virtual multi-column list: a scroll area that paints only the rows in view and asks the
// provider for exactly those cells on each paint. It stores no row data, so its memory does not
// grow with the row count (the toolkit's item views keep per-row records; this one does not).
// Rows are addressed with 64-bit numbers; the scroll bar works in rows (up to 2^31 - 1 of them).
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

// Shows a header and a scrolled window of rows whose state is a row count, a selected row and a
// provider. The vertical scroll bar's value is the top row, and painting, hit testing and
// EnsureVisible all start from it. Whatever changes sizes or the row count must end in Relayout,
// which recomputes the scroll ranges. Mouse and keys go through Select, which reports the change,
// while the functions after the class find the list by gadget number and set state without an
// event.
class VirtualList : public QAbstractScrollArea {
 public:
  VirtualList(int number, const std::vector<std::u16string>& titles, const std::vector<int>& widths)
      : number_(number) {
    // One column at least, so a list without titles still paints a cell per row. The model holds
    // titles only, never rows.
    model_.setColumnCount(static_cast<int>(std::max<size_t>(1, titles.size())));
    for (size_t i = 0; i < titles.size(); ++i) model_.setHeaderData(static_cast<int>(i), Qt::Horizontal, ToQ(titles[i]));
    header_ = new QHeaderView(Qt::Horizontal, this);
    // The sections come from the model, so it must be set before they are resized.
    header_->setModel(&model_);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(false);
    // Surplus widths are ignored, and columns without one keep the header's default. The resizing
    // comes before the connection below, so it does not trigger a Relayout per column.
    for (size_t i = 0; i < widths.size() && i < titles.size(); ++i)
      header_->resizeSection(static_cast<int>(i), std::max(8, widths[i]));
    connect(header_, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    // The header lies outside the viewport and does not scroll with it, so its offset is moved by
    // hand to stay above the cells.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      header_->setOffset(v);
      viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    Relayout();
  }

  int number_;
  QStandardItemModel model_;
  QHeaderView* header_;
  VirtualListProvider provider_;
  // Kept within 0 to INT32_MAX by SetVirtualListRowCount, so that a row number fits the scroll
  // bar's int.
  int64_t rows_ = 0;
  // Either -1 or a row below rows_.
  int64_t selected_ = -1;

  // Painting, hit testing and the visible row count share this height; they must agree or clicks
  // would pick the wrong row.
  int RowHeight() const { return fontMetrics().height() + 4; }
  // Whole rows only: 205 pixels at 20 a row give 10. Never below 1, even when the viewport is
  // lower than a row.
  int VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }
  int64_t TopRow() const { return verticalScrollBar()->value(); }

  void Relayout() {
    const int h = header_->sizeHint().height();
    // The margin reserves the header's strip and changes the viewport's height, so it is set
    // before VisibleRows is read below.
    setViewportMargins(0, h, 0, 0);
    header_->setGeometry(frameWidth(), frameWidth(), viewport()->width(), h);
    // The last top row that still fills the view: 1000 rows with 10 visible give 990, and a list
    // that fits gives 0.
    const int64_t maxTop = std::max<int64_t>(0, rows_ - VisibleRows());
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<int64_t>(maxTop, INT32_MAX)));
    verticalScrollBar()->setPageStep(VisibleRows());
    const int total = header_->length();
    horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
  }

  // Scrolls as little as possible. With top row 100 and 10 visible, row 105 moves nothing, row 95
  // becomes the top, and row 112 sets the top to 103 so that it shows last.
  void EnsureVisible(int64_t row) {
    if (row < 0 || row >= rows_) return;
    const int64_t top = TopRow();
    const int visible = VisibleRows();
    if (row < top)
      verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= top + visible)
      verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
  }

  void Select(int64_t row, bool notify) {
    // Rows past the end become the last one, and anything below 0 becomes -1, no selection.
    row = rows_ <= 0 ? -1 : std::clamp<int64_t>(row, -1, rows_ - 1);
    // Selecting the same row again sends no event and does not scroll back to it.
    if (row == selected_) return;
    selected_ = row;
    EnsureVisible(row);
    viewport()->update();
    if (notify) EmitGadgetEvent(number_, TypeChange);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    Relayout();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int rh = RowHeight();
    const int64_t top = TopRow();
    // The extra row covers one cut off at the bottom: 205 pixels at 20 a row hold 10 whole rows
    // and 5 pixels of the eleventh.
    const int64_t end = std::min<int64_t>(rows_, top + viewport()->height() / rh + 1);
    const int columns = model_.columnCount();
    const int xOff = horizontalScrollBar()->value();
    for (int64_t row = top; row < end; ++row) {
      // The top row is subtracted in 64 bits first, so only a small on-screen distance is narrowed
      // to int.
      const int y = static_cast<int>(row - top) * rh;
      const bool sel = row == selected_;
      if (sel) p.fillRect(0, y, viewport()->width(), rh, pal.color(QPalette::Highlight));
      p.setPen(pal.color(sel ? QPalette::HighlightedText : QPalette::Text));
      for (int c = 0; c < columns; ++c) {
        // sectionPosition counts from the start of the first column and ignores scrolling, hence
        // the subtraction.
        const int x = header_->sectionPosition(c) - xOff;
        const int w = header_->sectionSize(c);
        // Columns scrolled out of view are skipped before the provider is asked for their text.
        if (x + w < 0 || x > viewport()->width()) continue;
        const QString text = provider_ ? ToQ(provider_(row, c)) : QString();
        const QRect cell(x + 4, y, std::max(0, w - 8), rh);
        p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
      }
    }
  }

  int64_t RowAt(int y) const {
    // With top row 100 and 20 pixel rows, y 45 gives row 102; the space below the last row gives
    // -1.
    const int64_t row = TopRow() + y / RowHeight();
    return row < rows_ ? row : -1;
  }

  void mousePressEvent(QMouseEvent* m) override {
    setFocus(Qt::MouseFocusReason);
    const int64_t row = RowAt(static_cast<int>(m->position().y()));
    // A click below the rows keeps the selection, as Select(-1) would clear it; the click event
    // still goes out, with -1 as data. On a row, TypeChange is emitted before the click.
    if (row >= 0) Select(row, true);
    UiEvent ev;
    ev.type = m->button() == Qt::RightButton ? TypeRightClick : TypeLeftClick;
    ev.mouseX = static_cast<int>(m->position().x());
    ev.mouseY = static_cast<int>(m->position().y());
    ev.data = static_cast<intptr_t>(row);
    EmitGadgetEvent(number_, std::move(ev));
  }

  void mouseDoubleClickEvent(QMouseEvent* m) override {
    if (m->button() != Qt::LeftButton) return;
    UiEvent ev;
    ev.type = TypeLeftDoubleClick;
    ev.mouseX = static_cast<int>(m->position().x());
    ev.mouseY = static_cast<int>(m->position().y());
    ev.data = static_cast<intptr_t>(RowAt(ev.mouseY));
    EmitGadgetEvent(number_, std::move(ev));
  }

  void wheelEvent(QWheelEvent* w) override {
    // Qt reports 120 per wheel notch, positive away from the user: 240 makes 2 notches and moves
    // the top row up by 6.
    const int notches = w->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * 3);
  }

  void keyPressEvent(QKeyEvent* k) override {
    const int page = VisibleRows();
    switch (k->key()) {
      // The floor of 0 keeps Up on the first row from reaching -1 and clearing the selection. With
      // nothing selected, Up and Down both pick row 0. Select clamps the far end and turns every
      // move in an empty list into -1.
      case Qt::Key_Up: Select(std::max<int64_t>(0, selected_ - 1), true); break;
      case Qt::Key_Down: Select(selected_ + 1, true); break;
      case Qt::Key_PageUp: Select(std::max<int64_t>(0, selected_ - page), true); break;
      case Qt::Key_PageDown: Select(std::min(rows_ - 1, selected_ + page), true); break;
      case Qt::Key_Home: Select(0, true); break;
      case Qt::Key_End: Select(rows_ - 1, true); break;
      default: QAbstractScrollArea::keyPressEvent(k); return;
    }
  }
};

VirtualList* ListOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g && g->kind == Gadget_VirtualList ? static_cast<VirtualList*>(g->widget.data()) : nullptr;
}

int64_t VirtualListState(int gadget) {
  VirtualList* l = ListOf(gadget);
  return l ? l->selected_ : -1;
}

void SetVirtualListState(int gadget, int64_t row) {
  // No event is sent, so a handler of TypeChange can set the state without calling itself.
  if (VirtualList* l = ListOf(gadget)) l->Select(row, false);
}

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

int VirtualListGadget(int gadget, const Place& at, const std::vector<std::u16string>& columnTitles,
                      const std::vector<int>& columnWidths) {
  if (!EnsureGuiContext()) return -1;
  const int n = ClaimGadgetNumber(gadget);
  if (n < 0 || !ParentWidget(at)) return -1;
  // The list gets its number at construction because it labels its own events with it.
  return RegisterGadget(n, at, Gadget_VirtualList, new VirtualList(n, columnTitles, columnWidths));
}

void SetVirtualListProvider(int gadget, VirtualListProvider provider) {
  if (VirtualList* l = ListOf(gadget)) {
    l->provider_ = std::move(provider);
    // The cells on screen came from the previous provider, so they must be asked for again.
    l->viewport()->update();
  }
}

void SetVirtualListRowCount(int gadget, int64_t rows) {
  VirtualList* l = ListOf(gadget);
  if (!l) return;
  l->rows_ = std::clamp<int64_t>(rows, 0, INT32_MAX);
  // A selection cut off by the new count is dropped, not moved, and without an event: going from
  // 100 rows to 50 clears row 70 but keeps row 20.
  if (l->selected_ >= l->rows_) l->selected_ = -1;
  l->Relayout();
}

int64_t VirtualListRowCount(int gadget) {
  VirtualList* l = ListOf(gadget);
  return l ? l->rows_ : 0;
}

std::u16string VirtualListCellText(int gadget, int64_t row, int column) {
  VirtualList* l = ListOf(gadget);
  // Only the row is checked here; the provider receives the column as given.
  if (!l || !l->provider_ || row < 0 || row >= l->rows_) return {};
  return l->provider_(row, column);
}

int64_t VirtualListTopRow(int gadget) {
  VirtualList* l = ListOf(gadget);
  return l ? l->TopRow() : 0;
}

int VirtualListVisibleRows(int gadget) {
  VirtualList* l = ListOf(gadget);
  return l ? l->VisibleRows() : 0;
}

void EnsureVirtualListRowVisible(int gadget, int64_t row) {
  if (VirtualList* l = ListOf(gadget)) l->EnsureVisible(row);
}

}  // namespace Ui
