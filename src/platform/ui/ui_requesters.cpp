// Requesters (see ui_requesters.h). Every one first asks the hook, then, on a real display, the
// toolkit's dialog; offscreen without a hook they answer as cancelled, so a headless run can
// never hang on a dialog nobody sees.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_name_icons.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/ui_requesters.h"

namespace Ui {

using namespace Detail;

namespace {

RequesterHook g_hook;
int g_selectedPattern = 0;
bool g_runUnseenFileDialogs = false;

QWidget* Parent(int window) {
  QWidget* w = window >= 0 ? WindowFrameWidget(window) : nullptr;
  return w ? w : QApplication::activeWindow();
}

// The cancel-like answer of a message box nobody can see.
int UnseenAnswer(int flags) {
  switch (flags & 0x0F) {
    case Msg_YesNo: return Answer_No;
    case Msg_OkCancel:
    case Msg_YesNoCancel: return Answer_Cancel;
    default: return Answer_Ok;
  }
}

bool Ready() { return EnsureGuiContext(); }
// Nobody sees a dialog offscreen, nor once the program is ending (ui_modal.h).
bool Unseen() { return IsOffscreenContext() || ProgramEndRequested(); }

QString FilterString(const std::u16string& patterns) {
  QStringList list;
  for (const std::u16string& f : PatternFilters(patterns)) list << ToQ(f);
  return list.join(QStringLiteral(";;"));
}

// Offscreen, under RunUnseenFileDialogs: the dialog is drawn once its folder is listed, then
// cancelled; a folder that never finishes loading cancels it after a few seconds.
void CancelOnceListed(QFileDialog& dialog) {
  auto cancel = [&dialog] {
    dialog.grab();
    dialog.reject();
  };
  QTimer::singleShot(10000, &dialog, cancel);
  QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return;
  const QString folder = dialog.directory().absolutePath();
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, folder, cancel](const QString& path) {
    if (path == folder) QTimer::singleShot(50, &dialog, cancel);
  });
}

std::vector<std::u16string> RunFileDialog(int kind, const std::u16string& title, const std::u16string& initial,
                                          const std::u16string& patterns, int patternIndex) {
  g_selectedPattern = patternIndex;
  if (!Ready()) return {};
  if (g_hook) {
    RequesterCall call;
    call.kind = kind;
    call.title = title;
    call.initial = initial;
    call.patterns = patterns;
    call.flags = patternIndex;
    RequesterAnswer a = g_hook(call);
    g_selectedPattern = a.index;
    return a.texts;
  }
  if (Unseen() && !g_runUnseenFileDialogs) return {};
  // The toolkit's own dialog with types and icons from names: the platform's native dialog and
  // the toolkit's default icon provider both read every file they list, and each close of such
  // a descriptor drops the SQLite locks this process holds on a database in that folder.
  NameOnlyIconProvider icons;
  QFileDialog dialog(Parent(-1), ToQ(title), ToQ(initial), FilterString(patterns));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons);
  dialog.setIconProvider(&icons);
  const QStringList filters = dialog.nameFilters();
  if (patternIndex >= 0 && patternIndex < filters.size()) dialog.selectNameFilter(filters[patternIndex]);
  if (kind == Request_SaveFile) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (kind == Request_Path) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setFileMode(kind == Request_OpenFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (Unseen()) CancelOnceListed(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  g_selectedPattern = std::max<int>(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
  std::vector<std::u16string> out;
  for (const QString& f : dialog.selectedFiles()) out.push_back(FromQ(f));
  return out;
}

std::vector<int>& Customs() {
  static std::vector<int> c(16, 0xFFFFFF);
  return c;
}

}  // namespace

std::vector<std::u16string> PatternFilters(const std::u16string& patterns) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t bar = patterns.find(u'|', start);
    parts.push_back(patterns.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  std::vector<std::u16string> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::u16string globs = parts[i + 1];
    for (char16_t& c : globs)
      if (c == u';') c = u' ';
    const std::u16string shown = u" (" + globs + u")";
    // A name that already ends with its patterns ("All files (*.*)", "Logs (*.log;*.txt)") gets
    // them once, in the toolkit's blank-separated form.
    std::u16string name = parts[i];
    const size_t open = name.rfind(u" (");
    if (open != std::u16string::npos && name.back() == u')') {
      std::u16string own = name.substr(open);
      for (char16_t& c : own)
        if (c == u';') c = u' ';
      if (own == shown) name.resize(open);
    }
    out.push_back(name + shown);
  }
  if (out.empty() && !patterns.empty()) out.push_back(u"Files (" + patterns + u")");
  return out;
}

int MessageRequester(const std::u16string& title, const std::u16string& text, int flags, int parentWindow) {
  if (!Ready()) return UnseenAnswer(flags);
  if (g_hook) {
    RequesterCall call;
    call.kind = Request_Message;
    call.title = title;
    call.text = text;
    call.flags = flags;
    return g_hook(call).answer;
  }
  if (Unseen()) return UnseenAnswer(flags);
  QMessageBox box(Parent(parentWindow));
  box.setWindowTitle(ToQ(title));
  box.setText(ToQ(text));
  box.setIcon((flags & Msg_IconError)     ? QMessageBox::Critical
              : (flags & Msg_IconWarning) ? QMessageBox::Warning
              : (flags & Msg_IconQuestion) ? QMessageBox::Question
              : (flags & Msg_IconInfo)     ? QMessageBox::Information
                                           : QMessageBox::NoIcon);
  switch (flags & 0x0F) {
    case Msg_OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Msg_YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Msg_YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return Answer_Ok;
    case QMessageBox::Yes: return Answer_Yes;
    case QMessageBox::No: return Answer_No;
    case QMessageBox::Cancel: return Answer_Cancel;
    default: return UnseenAnswer(flags);   // closed with the window's close button
  }
}

std::u16string OpenFileRequester(const std::u16string& title, const std::u16string& initialPath,
                                 const std::u16string& patterns, int patternIndex) {
  auto files = RunFileDialog(Request_OpenFile, title, initialPath, patterns, patternIndex);
  return files.empty() ? std::u16string() : files.front();
}

std::vector<std::u16string> OpenFilesRequester(const std::u16string& title, const std::u16string& initialPath,
                                               const std::u16string& patterns, int patternIndex) {
  return RunFileDialog(Request_OpenFiles, title, initialPath, patterns, patternIndex);
}

std::u16string SaveFileRequester(const std::u16string& title, const std::u16string& initialPath,
                                 const std::u16string& patterns, int patternIndex) {
  auto files = RunFileDialog(Request_SaveFile, title, initialPath, patterns, patternIndex);
  return files.empty() ? std::u16string() : files.front();
}

int SelectedFilePattern() { return g_selectedPattern; }

std::u16string AppendSelectedFilterExtension(const std::u16string& path, const std::u16string& extensionList, int index) {
  if (path.empty()) return path;
  const size_t slash = path.find_last_of(u'/');
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (name.find(u'.') != std::u16string::npos) return path;
  size_t start = 0;
  for (int i = 0; i < index && start != std::u16string::npos; ++i) {
    start = extensionList.find(u'|', start);
    if (start != std::u16string::npos) ++start;
  }
  if (start == std::u16string::npos || index < 0) return path;
  const size_t end = extensionList.find(u'|', start);
  std::u16string field = extensionList.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  if (field.empty() || field == u"*") return path;
  if (field[0] == u'.') field.erase(0, 1);
  return field.empty() ? path : path + u"." + field;
}

std::u16string ApplySaveRequesterExtension(const std::u16string& path, const std::u16string& extensionList) {
  return AppendSelectedFilterExtension(path, extensionList, SelectedFilePattern());
}

std::u16string PathRequester(const std::u16string& title, const std::u16string& initialPath) {
  auto files = RunFileDialog(Request_Path, title, initialPath, u"", 0);
  return files.empty() ? std::u16string() : files.front();
}

void SetCustomColors(const std::vector<int>& colors) {
  for (size_t i = 0; i < 16; ++i) Customs()[i] = i < colors.size() ? colors[i] : 0xFFFFFF;
}

std::vector<int> CustomColors() { return Customs(); }

int ColorRequester(int initialColor, int parentWindow) {
  if (!Ready()) return -1;
  if (g_hook) {
    RequesterCall call;
    call.kind = Request_Color;
    call.color = initialColor;
    return g_hook(call).color;
  }
  if (Unseen()) return -1;
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ColorFromInt(Customs()[i]));
  const QColor c = QColorDialog::getColor(ColorFromInt(initialColor), Parent(parentWindow));
  for (int i = 0; i < 16; ++i) Customs()[i] = IntFromColor(QColorDialog::customColor(i));
  return c.isValid() ? IntFromColor(c) : -1;
}

FontChoice FontRequester(const std::u16string& face, double points, int parentWindow) {
  FontChoice out;
  if (!Ready()) return out;
  if (g_hook) {
    RequesterCall call;
    call.kind = Request_Font;
    call.initial = face;
    call.points = points;
    RequesterAnswer a = g_hook(call);
    if (a.texts.empty()) return out;
    out.chosen = true;
    out.face = a.texts.front();
    out.points = a.points;
    out.bold = a.bold;
    out.italic = a.italic;
    return out;
  }
  if (Unseen()) return out;
  QFont initial(ToQ(face));
  if (points > 0) initial.setPointSizeF(points);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, Parent(parentWindow));
  if (!ok) return out;
  out.chosen = true;
  out.face = FromQ(f.family());
  out.points = f.pointSizeF();
  out.bold = f.bold();
  out.italic = f.italic();
  return out;
}

TextChoice InputRequester(const std::u16string& title, const std::u16string& prompt, const std::u16string& initialText,
                          bool password, int parentWindow) {
  TextChoice out;
  if (!Ready()) return out;
  if (g_hook) {
    RequesterCall call;
    call.kind = Request_Input;
    call.title = title;
    call.text = prompt;
    call.initial = initialText;
    call.flags = password ? 1 : 0;
    RequesterAnswer a = g_hook(call);
    if (a.answer == 0 || a.texts.empty()) return out;
    out.cancelled = false;
    out.text = a.texts.front();
    return out;
  }
  if (Unseen()) return out;
  bool ok = false;
  const QString t = QInputDialog::getText(Parent(parentWindow), ToQ(title), ToQ(prompt),
                                          password ? QLineEdit::Password : QLineEdit::Normal, ToQ(initialText), &ok);
  if (!ok) return out;
  out.cancelled = false;
  out.text = FromQ(t);
  return out;
}

void SetRequesterHook(RequesterHook hook) { g_hook = std::move(hook); }

void RunUnseenFileDialogs(bool on) { g_runUnseenFileDialogs = on; }

namespace Detail {
bool UnseenFileDialogsRun() { return g_runUnseenFileDialogs; }

void CancelWhenShown(QDialog& dialog) {
  QTimer::singleShot(1000, &dialog, [&dialog] {
    dialog.grab();
    dialog.reject();
  });
}

RequesterAnswer CallRequesterHook(const RequesterCall& call, bool& hooked) {
  hooked = static_cast<bool>(g_hook);
  return hooked ? g_hook(call) : RequesterAnswer{};
}
}  // namespace Detail

}  // namespace Ui
