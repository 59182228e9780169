// Painting an attachment field; see attachment_draw.h.
#include "dbbuilder/ui/form/attach/attachment_draw.h"

#include <algorithm>
#include <cmath>

#include "dbbuilder/forms/attach/attachment_texts.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

using Step = DbbAttachmentPaintStep;
using Ui::Rgb;

// Painting happens in two stages: DbbAttachmentPaintSteps turns the field's state into a list of
// steps, and DBB_Form_DrawAttachment replays them on the canvas. Order matters, because a later
// step covers an earlier one. Plan collects the list while helpers lay out one card each, so a
// layout can be worked out without a canvas open for drawing. Preview and Badge read the
// attachment record without a test, so their caller must have ruled out a null one.
class Plan {
 public:
  void Box(int x, int y, int w, int h, int color, Step::Kind kind = Step::Fill) {
    Step s;
    s.kind = kind;
    s.x = x, s.y = y, s.width = w, s.height = h, s.color = color;
    steps_.push_back(std::move(s));
  }
  // Two steps over the same rectangle, the fill first, since it would cover the outline.
  void Framed(int x, int y, int w, int h, int fill, int outline) {
    Box(x, y, w, h, fill);
    Box(x, y, w, h, outline, Step::Outline);
  }
  void Text(int x, int y, const std::u16string& text, int color, bool bold = false, int wrapWidth = 0) {
    Step s;
    s.kind = Step::Text;
    s.x = x, s.y = y, s.color = color, s.text = text, s.bold = bold, s.width = wrapWidth;
    steps_.push_back(std::move(s));
  }
  std::vector<Step> steps_;
};

// Adds no background of its own: the red frame is already in the plan when this runs.
void BrokenLink(Plan& p, const DbbAttachmentRecord& a) {
  p.Box(10, 10, 32, 36, Rgb(120, 30, 30));
  p.Text(16, 20, u"ERR", Rgb(255, 200, 200), true);
  p.Text(50, 12, u"[BROKEN LINK] " + a.file_name, Rgb(255, 100, 100));
  p.Text(50, 32, u"Missing external file: " + a.rel_path, Rgb(220, 150, 150));
  p.Text(50, 50, u"Right-click to re-attach or clear", Rgb(160, 160, 160));
}

void Preview(Plan& p, const DbbFormField& f, int w, int h) {
  double x = 0, y = 0, iw = 0, ih = 0;
  // The image gets a margin of 4 and ends where the caption strip begins. On a 200 × 120 canvas it
  // may use 192 × 96 from (4, 4), down to 100, and the strip starts at 120 - 20 = 100. If no
  // rectangle fits, the caption is still drawn.
  if (FitImageRect(4, 4, w - 8, h - 24, Ui::ImageWidth(f.thumbnail), Ui::ImageHeight(f.thumbnail), &x, &y, &iw, &ih))
    p.Box(int(std::lround(x)), int(std::lround(y)), int(std::lround(iw)), int(std::lround(ih)), 0, Step::Image);
  p.Box(0, h - 20, w, 20, Rgb(20, 22, 28));
  p.Text(8, h - 18, f.attachment->file_name + u" (" + DBB_FormatByteSize(f.attachment->file_size) + u")",
         Rgb(200, 200, 200));
}

// The audio badge's third line: the error, this clip's player state, or the invitation.
void PlaybackLine(Plan& p, const DbbForm* form, const DbbFormField& f) {
  // An error outranks the player's state, so it stays visible until a successful play or a clear
  // empties it.
  if (!f.playback_error.empty()) {
    p.Text(54, 50, u"[ERROR] " + f.playback_error, Rgb(255, 100, 100));
    return;
  }
  const int64_t state = G_DbbMediaSlots.queryState ? G_DbbMediaSlots.queryState() : 0;
  // The state belongs to the one player, not to this field. While another field's clip plays, this
  // one still shows the invitation.
  const bool mine = DbbAttachmentOwnsPlayer(form, f);
  if (state == 1 && mine)
    p.Text(54, 50, u"[PLAYING in-app] Double-click to pause or right-click to stop", Rgb(100, 220, 120));
  else if (state == 2 && mine)
    p.Text(54, 50, u"[PAUSED in-app] Double-click to resume or right-click to stop", Rgb(255, 200, 100));
  else
    p.Text(54, 50, u"Double-click to play in-app, right-click for options", Rgb(130, 150, 175));
}

void Badge(Plan& p, const DbbForm* form, const DbbFormField& f) {
  const DbbAttachmentRecord& a = *f.attachment;
  const DbbAttachmentSlots& slots = G_DbbAttachmentSlots;
  // Audio is tested first and wins when both tests would accept the name. With neither slot
  // present, the file gets the DOC badge.
  const bool audio = slots.isAudioExtension && slots.isAudioExtension(a.file_name);
  const bool video = !audio && slots.isVideoExtension && slots.isVideoExtension(a.file_name);
  std::u16string duration;
  // The text begins with its own separator, so it can be appended to the size and type; an unknown
  // duration adds nothing.
  if (a.duration_ms > 0 && G_DbbMediaSlots.formatDurationMs)
    duration = u"  \u2022  " + G_DbbMediaSlots.formatDurationMs(a.duration_ms);
  const std::u16string size = DBB_FormatByteSize(a.file_size) + u"  \u2022  " + a.mime_type;
  const int open = Rgb(130, 135, 145);
  if (audio) {
    // Text starts 8 to the right of the box: 10 + 36 + 8 = 54 here and for video, 10 + 32 + 8 = 50
    // for the narrower DOC box.
    p.Framed(10, 10, 36, 38, Rgb(35, 60, 95), Rgb(65, 115, 180));
    p.Text(12, 22, u"AUD", Rgb(200, 225, 255), true);
    p.Text(54, 12, a.file_name, Rgb(230, 230, 230));
    p.Text(54, 32, size + duration, Rgb(160, 170, 185));
    PlaybackLine(p, form, f);
  } else if (video) {
    p.Framed(10, 10, 36, 38, Rgb(75, 40, 95), Rgb(140, 75, 175));
    p.Text(12, 22, u"VID", Rgb(235, 210, 255), true);
    p.Text(54, 12, a.file_name, Rgb(230, 230, 230));
    p.Text(54, 32, size + duration, Rgb(160, 170, 185));
    p.Text(54, 50, u"Double-click to open in default app", open);
  } else {
    p.Framed(10, 10, 32, 38, Rgb(55, 65, 85), Rgb(90, 110, 140));
    p.Text(15, 22, u"DOC", Rgb(220, 230, 255), true);
    p.Text(50, 12, a.file_name, Rgb(230, 230, 230));
    p.Text(50, 32, size, Rgb(160, 170, 185));
    p.Text(50, 50, u"Double-click to open in default app", open);
  }
}

// The step's text in lines that fit its width, broken at spaces (a word wider than the width
// stands alone on its line); without a width, one line.
void DrawWrapped(const DbbAttachmentPaintStep& s) {
  // Widths are measured in the font in force, so the caller must select the step's font before
  // this runs.
  if (s.width <= 0 || Ui::TextWidth(s.text) <= s.width) {
    Ui::DrawText(s.x, s.y, s.text, s.color);
    return;
  }
  // At least 1, so the lines still move down if the font reports no height.
  const int lineHeight = std::max(Ui::TextHeight(u"Mg"), 1);
  int y = s.y;
  std::u16string line;
  size_t at = 0;
  while (at < s.text.size()) {
    size_t end = s.text.find(u' ', at);
    if (end == std::u16string::npos) end = s.text.size();
    const std::u16string word = s.text.substr(at, end - at);
    const std::u16string longer = line.empty() ? word : line + u" " + word;
    // A line is drawn once the next word no longer fits. With room for five equal characters, "aa
    // bb cc" grows to "aa bb", is drawn when "cc" would make it eight, and "cc" starts the next
    // line. An empty line takes its word whatever the width.
    if (!line.empty() && Ui::TextWidth(longer) > s.width) {
      Ui::DrawText(s.x, y, line, s.color);
      y += lineHeight;
      line = word;
    } else {
      line = longer;
    }
    // Steps over the space. After the last word this lands past the end of the text and stops the
    // loop.
    at = end + 1;
  }
  // The loop draws a line only when another word follows it, so the last one is left for here.
  if (!line.empty()) Ui::DrawText(s.x, y, line, s.color);
}

}  // namespace

void DbbAttachmentPaintSize(const DbbFormField& f, int* width, int* height) {
  int w = Ui::IsGadget(f.gadget) ? Ui::GadgetWidth(f.gadget) : 0;
  int h = Ui::IsGadget(f.gadget) ? Ui::GadgetHeight(f.gadget) : 0;
  // Each side falls back by itself: a canvas reporting 0 × 60 with a layout width of 240 is
  // painted at 240 × 60.
  if (w <= 0) w = int(f.width);
  if (h <= 0) h = int(f.height);
  *width = w > 0 ? w : 100;
  *height = h > 0 ? h : 80;
}

bool DbbAttachmentOwnsPlayer(const DbbForm* form, const DbbFormField& f) {
  const DbbMediaSlots& m = G_DbbMediaSlots;
  // The player's owner is a rowid and a column name. Once the form moves to another record the
  // rowid differs, and the clip no longer counts as this field's.
  return form && m.currentOwnerId && m.currentOwnerText && m.currentOwnerId() == form->current_rowid &&
         m.currentOwnerText() == f.column_name;
}

std::vector<DbbAttachmentPaintStep> DbbAttachmentPaintSteps(const DbbForm* form, const DbbFormField& f, int w, int h) {
  Plan p;
  // A failed playback reddens the frame but keeps the normal card, whereas status 2 changes the
  // card as well.
  if (f.attachment_status == 2 || !f.playback_error.empty())
    p.Framed(0, 0, w, h, Rgb(48, 24, 28), Rgb(180, 50, 50));
  else
    p.Framed(0, 0, w, h, Rgb(32, 34, 40), Rgb(65, 70, 80));
  const bool record = f.attachment != nullptr;
  if (f.attachment_status == 2 && record) {
    BrokenLink(p, *f.attachment);
  } else if (f.attachment_status == 0 && record && f.thumbnail && Ui::IsImage(f.thumbnail)) {
    Preview(p, f, w, h);
  } else if (f.attachment_status == 0 && record) {
    Badge(p, form, f);
  } else {
    p.Text(14, 14, u"[Click or drop file to attach]", Rgb(140, 145, 160));
    // The text starts at 14 and leaves 14 on the right, so a width of 200 wraps at 172. The floor
    // of 1 matters because a width of 0 would turn wrapping off.
    p.Text(14, 34, u"Supported: all files (images show preview, docs show badge)", Rgb(100, 105, 120), false,
           std::max(w - 28, 1));
  }
  // Comes last so that the strip lies over the top 20 rows of whichever card was planned.
  if (!f.attachment_notice.empty()) {
    p.Framed(0, 0, w, 20, Rgb(80, 60, 20), Rgb(180, 140, 40));
    p.Text(8, 2, f.attachment_notice, Rgb(255, 220, 100));
  }
  // steps_ is a member and not a local variable, so without the move the list would be copied.
  return std::move(p.steps_);
}

int DBB_Form_DrawAttachment(DbbForm* form, int64_t fieldIndex) {
  if (!form || fieldIndex < 0 || fieldIndex >= form->field_count || fieldIndex >= int64_t(form->fields.size()))
    return 0;
  const DbbFormField& f = form->fields[size_t(fieldIndex)];
  if (!Ui::IsGadget(f.gadget) || Ui::GadgetKindOf(f.gadget) != Ui::Gadget_Canvas) return 0;
  int w = 0, h = 0;
  DbbAttachmentPaintSize(f, &w, &h);
  const std::vector<DbbAttachmentPaintStep> steps = DbbAttachmentPaintSteps(form, f, w, h);
  // Sizes and steps are ready before drawing starts, and the fonts are loaded only after it
  // succeeds, so a refusal here leaves nothing to release.
  if (!Ui::StartDrawingCanvas(f.gadget)) return 0;
  const int font = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
  const int bold = Ui::LoadFont(Ui::Any, u"Segoe UI", 8, Ui::Font_Bold);
  for (const DbbAttachmentPaintStep& s : steps) {
    switch (s.kind) {
      case DbbAttachmentPaintStep::Fill:
      case DbbAttachmentPaintStep::Outline:
        Ui::SetDrawingMode(s.kind == DbbAttachmentPaintStep::Fill ? Ui::Draw_Default : Ui::Draw_Outlined);
        Ui::Box(s.x, s.y, s.width, s.height, s.color);
        break;
      case DbbAttachmentPaintStep::Text:
        Ui::SetDrawingMode(Ui::Draw_Default);
        // Selected before DrawWrapped, which measures the text as well as drawing it.
        Ui::DrawingFont(s.bold ? bold : font);
        DrawWrapped(s);
        break;
      case DbbAttachmentPaintStep::Image:
        Ui::DrawImageScaled(f.thumbnail, s.x, s.y, s.width, s.height);
        break;
    }
  }
  Ui::SetDrawingMode(Ui::Draw_Default);
  // Neither loaded font may still be selected when the two are freed below.
  Ui::DrawingFont(-1);
  Ui::StopDrawing();
  // A negative handle is a font that did not load, so there is nothing to free.
  if (font >= 0) Ui::FreeFont(font);
  if (bold >= 0) Ui::FreeFont(bold);
  return 1;
}

}  // namespace Dbb
