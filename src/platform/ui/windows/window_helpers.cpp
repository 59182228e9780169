// Window helpers on the runtime (see window_helpers.h). Icons are kept in a small table of
// handles so that replacing a window's icon in one slot frees exactly the icon it replaces.
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <map>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/windows/window_helpers.h"

namespace Platform_Input {

using namespace Ui::Detail;

namespace {

// Keeps window icons under integer handles and passes cursor, mouse capture, toolbar and menu
// requests on to the Ui functions. Two tables work together: Icons() holds each live pixmap with
// its window and size, and WindowSlots() names the handle now shown in that slot. Setting or
// destroying an icon keeps both in step, then rebuilds the frame's icon from the slots that
// remain. Handles start at 1, which leaves 0 for failure.
struct IconRec {
  QPixmap pixmap;
  int window = -1;
  bool large = false;
};

std::map<int64_t, IconRec>& Icons() {
  static auto* m = new std::map<int64_t, IconRec>;
  return *m;
}
std::map<std::pair<int, bool>, int64_t>& WindowSlots() {   // (window, large) -> handle
  static auto* m = new std::map<std::pair<int, bool>, int64_t>;
  return *m;
}
int64_t g_nextIcon = 1;

void ApplyWindowIcon(int window) {
  QWidget* frame = WindowFrameWidget(window);
  if (!frame) return;
  QIcon icon;
  // Both sizes are put into one new icon, so changing the small one keeps the large one. With
  // neither slot filled the frame gets an empty icon.
  for (bool large : {false, true}) {
    auto it = WindowSlots().find({window, large});
    if (it != WindowSlots().end()) icon.addPixmap(Icons()[it->second].pixmap);
  }
  frame->setWindowIcon(icon);
}

QPixmap LoadIconPixmap(const QString& path, int size) {
  QImageReader reader(path);
  reader.setAllocationLimit(64);
  reader.setScaledSize(QSize(size, size));
  QImage img = reader.read();
  if (img.isNull()) {
    // A new reader, because the first one has already tried the file and carries the scaled size.
    QImageReader again(path);   // at its own size, as the system's default size would give
    again.setAllocationLimit(64);
    img = again.read();
  }
  return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

}  // namespace

void BringGadgetToTop(int gadget) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->raise();
}

void SetGadgetClipSiblings(int) {}

void CaptureGadgetMouse(int gadget) { Ui::CaptureGadgetMouse(gadget); }
void ReleaseMouseCapture() { Ui::ReleaseGadgetMouse(); }
int IsLeftMouseButtonDown() { return Ui::IsLeftButtonDown() ? 1 : 0; }
void SetCursorArrow() { Ui::SetCurrentCursor(Ui::Cursor_Arrow); }
void SetCursorSizeWE() { Ui::SetCurrentCursor(Ui::Cursor_SizeWE); }
void SetCursorSizeNS() { Ui::SetCurrentCursor(Ui::Cursor_SizeNS); }

int IsToolbarButtonEnabled(int window, int buttonId) { return Ui::IsToolbarButtonEnabled(window, buttonId) ? 1 : 0; }
int IsToolbarButtonChecked(int window, int buttonId) { return Ui::IsToolbarButtonChecked(window, buttonId) ? 1 : 0; }

int GetMenuItemEnabledChecked(int menu, int id, int* enabled, int* checked) {
  const int state = Ui::GetMenuItemStateBits(menu, id);
  if (state < 0) {
    if (enabled) *enabled = 0;
    if (checked) *checked = 0;
    return -1;
  }
  // Either of the two lowest bits disables: state 8 gives enabled 1 and checked 1, state 9 gives 0
  // and 1.
  if (enabled) *enabled = (state & 3) ? 0 : 1;
  if (checked) *checked = (state & 8) ? 1 : 0;
  return state;
}

int64_t SetWindowIconFromFile(int window, const std::u16string& path, bool large) {
  if (path.empty() || !WindowFrameWidget(window)) return 0;
  const QPixmap pixmap = LoadIconPixmap(ToQ(path), large ? 32 : 16);
  if (pixmap.isNull()) return 0;
  const int64_t handle = g_nextIcon++;
  Icons()[handle] = IconRec{pixmap, window, large};
  auto slot = WindowSlots().find({window, large});
  if (slot != WindowSlots().end()) {
    // The replaced icon's handle dies here, so IsIconHandle answers false for it afterwards.
    Icons().erase(slot->second);
    slot->second = handle;
  } else {
    WindowSlots()[{window, large}] = handle;
  }
  ApplyWindowIcon(window);
  return handle;
}

void DestroyIconHandle(int64_t icon) {
  auto it = Icons().find(icon);
  if (it == Icons().end()) return;
  // Copied before the erase, which destroys the record that holds these values.
  const std::pair<int, bool> key{it->second.window, it->second.large};
  Icons().erase(it);
  auto slot = WindowSlots().find(key);
  if (slot != WindowSlots().end() && slot->second == icon) {
    WindowSlots().erase(slot);
    ApplyWindowIcon(key.first);
  }
}

bool IsIconHandle(int64_t icon) { return Icons().count(icon) != 0; }

void GetClientSize(int window, int* width, int* height) {
  int w = 1, h = 1;
  // An event window has no client area, so it gets 1 x 1 like a missing one.
  if (Ui::IsWindow(window) && !Ui::IsEventWindow(window)) {
    w = std::max(1, Ui::WindowWidth(window));
    h = std::max(1, Ui::WindowHeight(window));
  }
  if (width) *width = w;
  if (height) *height = h;
}

int IsThumbScrollCode(int code) { return code == 4 || code == 5 ? 1 : 0; }
int IsVScrollMessage(int message) { return message == 277 ? 1 : 0; }
// 0x00050004 gives 5. The mask keeps the result within 0 to 65535 for negative values too: -1
// gives 65535.
int64_t HighWord(int64_t value) { return (value >> 16) & 0xFFFF; }

}  // namespace Platform_Input
