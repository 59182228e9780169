// The clipboard through the toolkit (the X selection CLIPBOARD, or the offscreen platform's
// in-process clipboard).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <new>

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

namespace {

// The data this program gave the clipboard last; the clipboard deletes it when it lets it go
// (another program took the clipboard, or we gave it new data).
QPointer<QMimeData>& OwnData() {
  static QPointer<QMimeData> data;
  return data;
}

bool PutText(QString text) {
  if (!EnsureGuiContext()) return false;
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return false;
  auto* data = new QMimeData;
  data->setText(std::move(text));
  c->setMimeData(data);
  OwnData() = data;
  return true;
}

}  // namespace

bool SetClipboardText(const std::u16string& text) { return PutText(ToQ(text)); }

std::u16string GetClipboardText() {
  if (!EnsureGuiContext()) return {};
  QClipboard* c = QGuiApplication::clipboard();
  return c ? FromQ(c->text()) : std::u16string();
}

std::shared_ptr<const char16_t> GetClipboardTextShared(size_t* size) {
  *size = 0;
  if (!EnsureGuiContext()) return nullptr;
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return nullptr;
  // A copy of the string shares its data; the aliasing pointer keeps that copy alive.
  auto text = std::make_shared<const QString>(c->text());
  if (text->isEmpty()) return nullptr;
  *size = size_t(text->size());
  return std::shared_ptr<const char16_t>(text, reinterpret_cast<const char16_t*>(text->utf16()));
}

bool ClipboardHasText() {
  if (!EnsureGuiContext()) return false;
  QClipboard* c = QGuiApplication::clipboard();
  const QMimeData* m = c ? c->mimeData() : nullptr;
  return m && m->hasText();
}

bool ClipboardHeldByThisProgram() {
  if (!EnsureGuiContext()) return false;
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return false;
  // A display's clipboard knows its owner; the in-process one of the offscreen platform has no
  // owner to tell, but still holds the very data we gave it.
  return c->ownsClipboard() || (OwnData() && c->mimeData() == OwnData().data());
}

void ClearClipboard() {
  if (!EnsureGuiContext()) return;
  if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

struct ClipboardTextBuffer::Text {
  QString units;
};

ClipboardTextBuffer::ClipboardTextBuffer(std::unique_ptr<Text> text) : text_(std::move(text)) {}
ClipboardTextBuffer::~ClipboardTextBuffer() = default;

std::unique_ptr<ClipboardTextBuffer> ClipboardTextBuffer::Make(size_t units) {
  if (units > size_t(INT64_MAX / 4)) return nullptr;
  try {
    auto text = std::make_unique<Text>();
    text->units = QString(qsizetype(units), Qt::Uninitialized);
    if (size_t(text->units.size()) != units) return nullptr;
    return std::unique_ptr<ClipboardTextBuffer>(new ClipboardTextBuffer(std::move(text)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

char16_t* ClipboardTextBuffer::Units() { return reinterpret_cast<char16_t*>(text_->units.data()); }
size_t ClipboardTextBuffer::Size() const { return size_t(text_->units.size()); }

bool SetClipboardText(std::unique_ptr<ClipboardTextBuffer> text) {
  return text && PutText(std::move(text->text_->units));
}

}  // namespace Ui
