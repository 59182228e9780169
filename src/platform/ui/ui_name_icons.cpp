// File types and icons from names; see ui_name_icons.h.
#include "platform/ui/ui_name_icons.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace Ui::Detail {

namespace {

// File types come from the name's extension alone, so no file content is read to find one. The
// icon provider turns such a type into a theme icon or a description, and asks the file system
// only whether an entry is a folder. The event filter, installed on the application object, gives
// that provider to each file dialog as it is polished.
QMimeType TypeOfName(const QString& name) {
  static const QMimeDatabase database;
  return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

QIcon StyleIcon(QStyle::StandardPixmap which) {
  QStyle* style = QApplication::style();
  return style ? style->standardIcon(which) : QIcon();
}

}  // namespace

QIcon ThemeIconOfName(const QString& name) {
  // A name starting with a dot gets a stem before the lookup, so ".txt" is looked up as
  // "dummy.txt".
  const QMimeType type = TypeOfName(name.startsWith(u'.') ? QStringLiteral("dummy") + name : name);
  QIcon icon = QIcon::fromTheme(type.iconName());
  // The generic icon covers a whole family of types; the result is still null when the theme has
  // neither.
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

QIcon NameOnlyIconProvider::icon(IconType type) const { return QFileIconProvider().icon(type); }

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isDir()) return icon(Folder);
  const QIcon themed = ThemeIconOfName(info.fileName());
  return themed.isNull() ? StyleIcon(QStyle::SP_FileIcon) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  // Borrows the toolkit's translation context, so the word follows its installed translations.
  if (info.isDir()) return QApplication::translate("QAbstractFileIconProvider", "Folder");
  const QMimeType type = TypeOfName(info.fileName());
  return type.comment().isEmpty() ? type.name() : type.comment();
}

NameOnlyFileDialogs::NameOnlyFileDialogs(QAbstractFileIconProvider* icons) : icons_(icons) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

NameOnlyFileDialogs::~NameOnlyFileDialogs() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// Polish arrives before a dialog is first shown. Native dialogs ignore the icon provider, hence
// the option; the comparison skips dialogs already set up. Returning false lets the event continue
// to its target. The dialog does not take ownership of the provider, which must outlive it.
bool NameOnlyFileDialogs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish)
    if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && dialog->iconProvider() != icons_) {
      dialog->setOption(QFileDialog::DontUseNativeDialog);
      dialog->setIconProvider(icons_);
    }
  return false;
}

}  // namespace Ui::Detail
