// Icon size, state colours, the command table and the normal-state image table.
#include "icons/toolbar_icons.h"

#include <algorithm>
#include <cmath>

#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"
#include "icons/icon_painter.h"
#include "icons/icon_shapes.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// The command id of each icon index.
constexpr int kIconCommands[kToolbarIconCount] = {1,  2,  3,  29, 30, 77, 86,  87, 88, 23,  24,  43,
                                                  122, 57, 44, 50, 52, 53, 101, 63, 91, 94,  95,  97,
                                                  78, 123, 45, 135, 58, 70, 139, 76, 136, 33, 51};

// Every slot is written out as -1 because a zero-filled table would look full: the code takes any
// number from 0 up as an image. The table owns its images; BuildToolbarIconImage and
// FreeToolbarIcons free them.
int g_normalImages[kToolbarIconCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Red sits in the lowest byte, so shifts 0, 8 and 16 read red, green and blue, matching Rgb.
int Channel(int64_t color, int shift) { return static_cast<int>((color >> shift) & 255); }
int64_t Rgb(int r, int g, int b) { return int64_t(r) | (int64_t(g) << 8) | (int64_t(b) << 16); }

// The upper bits are masked off before the test, so any colour with zero red, green and blue
// counts as unset, pure black included.
int64_t BaseColor() {
  const int64_t bg = AppConfig.Theme.BgColor & 0xFFFFFF;
  return bg == 0 ? Rgb(43, 43, 43) : bg;
}

}  // namespace

int ToolbarIconSizeForScale(double scale) {
  const float s = static_cast<float>(scale);
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends
  // here.
  if (!(s > 1.0f)) return 16;
  const double px = std::floor(static_cast<double>(s) * 16 + 0.5);
  // The cap is applied before the cast, so an infinite scale gives 1024. Ordinary scales pass
  // through: 1.25 gives 20 and 1.5 gives 24.
  return px < 16 ? 16 : (px > 1024 ? 1024 : static_cast<int>(px));
}

int ToolbarIconSize() {
  static const double scale = Ui::ScreenPixelScale();
  return ToolbarIconSizeForScale(scale);
}

int64_t ToolbarIconStateColor(int state) {
  const int64_t base = BaseColor();
  if (state != 1 && state != 2) return base;
  const bool dark = ColorLuminance(base) < 128;
  const int step = dark ? (state == 1 ? 40 : 68) : (state == 1 ? -16 : -28);
  // Clamping keeps a channel from spilling into its neighbour: 230 + 40 would be 270 and becomes
  // 255. The default base of 43 gives 83 for hot and 111 for pressed.
  auto lift = [&](int shift) { return std::clamp(Channel(base, shift) + step, 0, 255); };
  return Rgb(lift(0), lift(8), lift(16));
}

int64_t ToolbarIconStateForeground(int state) {
  const int64_t face = ToolbarIconStateColor(state);
  const int64_t contrast = TextColorForBackground(face);
  if (state != 3) return contrast;
  // A face channel of 43 with a contrast channel of 255 gives 149.
  auto mean = [&](int shift) { return (Channel(face, shift) + Channel(contrast, shift)) / 2; };
  return Rgb(mean(0), mean(8), mean(16));
}

int ToolbarIconForCommand(int command) {
  for (int i = 0; i < kToolbarIconCount; ++i)
    if (kIconCommands[i] == command) return i;
  return -1;
}

int ToolbarIconCommand(int index) { return index >= 0 && index < kToolbarIconCount ? kIconCommands[index] : 0; }

// The caller owns the returned image and must free it, unless it goes into the table as in
// BuildToolbarIconImage.
int PaintToolbarIconImage(int index, int state, int64_t foreground) {
  if (index < 0 || index >= kToolbarIconCount) return -1;
  const int size = ToolbarIconSize();
  const int64_t fg = foreground == -1 ? ToolbarIconStateForeground(state) : foreground;
  const int64_t background = ToolbarIconStateColor(state);
  const int face = static_cast<int>(background & 0xFFFFFF);
  // Opaque, so that a compositing toolbar shows the square as the button face.
  const int image = Ui::CreateImage(Ui::Any, size, size, face | int(0xFF000000u));
  if (image < 0) return -1;
  if (!Ui::StartDrawingImage(image)) return image;  // an unpainted face is still a usable image
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::Box(0, 0, size, size, face);
  // The painter inside this call puts pen width and drawing mode back when it is destroyed, which
  // happens before StopDrawing.
  PaintToolbarIcon(index, (fg & 0xFFFFFF) | (int64_t(255) << 24), background, size, true);
  Ui::StopDrawing();
  return image;
}

int ToolbarIconImage(int index) { return index >= 0 && index < kToolbarIconCount ? g_normalImages[index] : -1; }

int BuildToolbarIconImage(int index, int64_t foreground) {
  // The new image is made before the old one goes, so a failure keeps the button's picture.
  const int image = PaintToolbarIconImage(index, 0, foreground);
  // This also catches an index outside the table, so the accesses below need no check of their
  // own.
  if (image < 0) return 0;
  // The old image number is dead from here on; whoever shows it must fetch the new one with
  // ToolbarIconImage.
  if (g_normalImages[index] >= 0) Ui::FreeImage(g_normalImages[index]);
  g_normalImages[index] = image;
  return 1;
}

void RebuildToolbarIcons() {
  const int64_t foreground = ToolbarIconStateForeground(0);
  for (int i = 0; i < kToolbarIconCount; ++i) BuildToolbarIconImage(i, foreground);
}

void FreeToolbarIcons() {
  for (int& image : g_normalImages) {
    if (image >= 0) Ui::FreeImage(image);
    // Resetting the slot makes a second call harmless and lets a later rebuild start from an empty
    // table.
    image = -1;
  }
}
