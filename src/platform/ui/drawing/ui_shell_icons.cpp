// The desktop's file-type icons as images; see ShellIconImage in ui_drawing.h.
#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QStyle>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/ui_name_icons.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/drawing/ui_vector.h"

namespace Ui {

// Renders the icon for a folder or a file type and stores it as an image of exactly size by size
// pixels. The icon comes from the file icon provider or the theme, with the application style as
// fallback. The finished pixels go to ImageFromRgba, whose result is returned; a failure before
// that gives -1.
int ShellIconImage(int image, const std::u16string& extensionKey, bool folder, int size) {
  if (!EnsureGuiContext() || size < 1 || size > 256) return -1;
  QIcon icon = folder ? QFileIconProvider().icon(QAbstractFileIconProvider::Folder) : Detail::ThemeIconOfName(Detail::ToQ(extensionKey));
  if (icon.isNull() && QApplication::style())
    icon = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  if (icon.isNull()) return -1;
  const QImage rendered = icon.pixmap(size, size).toImage();
  if (rendered.isNull()) return -1;
  // Centred on a transparent square: a theme may hand back a smaller or non-square pixmap.
  QImage square(size, size, QImage::Format_RGBA8888);
  // A new QImage holds undefined pixels until it is filled.
  square.fill(Qt::transparent);
  const QImage scaled = rendered.width() > size || rendered.height() > size
                            ? rendered.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : rendered;
  {
    QPainter painter(&square);
    // With size 48, a 32 x 20 pixmap is not enlarged and lands at (8, 14).
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  }
  return ImageFromRgba(image, size, size,
                       std::string_view(reinterpret_cast<const char*>(square.constBits()), size_t(square.sizeInBytes())));
}

}  // namespace Ui
