// The clipboard through the toolkit (the X selection CLIPBOARD, or the offscreen platform's
// in-process clipboard).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

bool SetClipboardText(const std::u16string& text) {
  if (!EnsureGuiContext()) return false;
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return false;
  c->setText(ToQ(text));
  return true;
}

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

void ClearClipboard() {
  if (!EnsureGuiContext()) return;
  if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

}  // namespace Ui
