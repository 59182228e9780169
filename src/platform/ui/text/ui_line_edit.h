// The widget of a one-line text gadget. Qt lays a line edit's text out (shapes it) on every
// setText, which is most of what loading a record into a form of many fields costs; a field out
// of view, on another tab or behind a Hide-When does not need that yet. SetTextLater keeps the
// text beside the widget instead: the runtime reads it from there at once, every change
// notification goes out at once as setText would send it, and the widget itself takes the text
// when anything needs it there (it paints it itself, gets the focus, a key, the mouse, a drag or
// an input-method query, or the runtime works on its text). Texts set several times
// before that are laid out once. A read-only field shows a text too long for it from its start
// (Qt leaves the caret, and so the view, at the end: a long path showed only its last folders).
// A field without the focus, whose text fits it, is painted from the drawing layer's prepared
// texts (the same panel, layout and pixels as the widget's own paint, which shapes the text on
// every paint and needs it taken first); the widget takes and paints the text itself once it is
// focused, edited, scrolled or pointed at, and Qt's own paint runs then before the event, so its
// scroll state is the one the pixels show.
// GUI thread only.
#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>
#include <vector>

namespace Ui::Detail {

class LineEdit : public QLineEdit {
 public:
  explicit LineEdit(const QString& text);

  // The field's text: the one waiting to be taken, else the widget's.
  QString Text() const;
  // The text setText would leave (cut to the maximum length). A focused field, or one read by
  // an accessibility client, takes it at once.
  void SetTextLater(const QString& text);
  // The widget takes the waiting text now. Its change was announced when it was set.
  void Flush();
  bool HasWaitingText() const { return waiting_.has_value(); }
  // Runs for each change of the text: typed, set, or set later (once, when it was set).
  void OnTextChange(std::function<void()> callback);
  // A read-only field scrolled back to its text's start (after each text it is given).
  void ShowStartIfReadOnly();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void TextChanged();
  // Paints the field as QLineEdit::paintEvent would, the text drawn from the prepared texts;
  // false (nothing drawn) where that paint would differ: the focus, a selection, a mask, another
  // echo mode, a placeholder, side widgets, a style sheet, or a text that does not fit.
  bool PaintFromPreparedText();
  // Qt's own paint, into a scratch image: the widget's scroll state, which a mouse press or an
  // input method reads, is then its own again after frames it did not paint itself.
  void CatchUpOwnPaint();

  bool paintedFromPrepared_ = false;
  bool ownPaint_ = false;

  std::optional<QString> waiting_;
  bool flushing_ = false;
  std::vector<std::function<void()>> onChange_;
};

// The gadget widget as a LineEdit with its waiting text taken (what a call working on the
// widget's own text, selection or undo needs first); null for any other widget.
LineEdit* FlushedLineEdit(QWidget* widget);

}  // namespace Ui::Detail
