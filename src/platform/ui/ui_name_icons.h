// File types and icons told from a file's name alone, never from its content. Reading a listed
// file to guess its type opens and closes it, and on POSIX closing any descriptor of a file drops
// every fcntl lock this process holds on it: a folder listing beside an open SQLite database
// would silently take that connection's locks away. Runtime-internal (carries toolkit types).
#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QObject>
#include <QString>

namespace Ui::Detail {

// The theme's icon of the MIME type the name's extension gives ("report.pdf", ".pdf"); a null
// icon when the theme has none.
QIcon ThemeIconOfName(const QString& name);

// An icon provider for the toolkit's file views that never touches the files it describes.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// While it lives, every file dialog the toolkit opens by itself (a static one, as the printer
// dialog's browse button does) is the toolkit's own and gets types and icons from the provider.
class NameOnlyFileDialogs : public QObject {
 public:
  explicit NameOnlyFileDialogs(QAbstractFileIconProvider* icons);
  ~NameOnlyFileDialogs() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractFileIconProvider* icons_;
};

}  // namespace Ui::Detail
