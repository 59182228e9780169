// The canvas of an attachment field: an image preview with its name and size, a badge for audio,
// video and other files with the in-app playback state, a red card for a linked file that is
// missing or a playback that failed, or the invitation to attach a file; a notice strip across
// the top reports the last drop. Painted from the field's cached state; the only outside query
// is the player's state. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// One step of painting a field: a filled or outlined box, a text (its top-left point, in the
// UI font or the bold badge font), or the thumbnail scaled into a box.
struct DbbAttachmentPaintStep {
  enum Kind { Fill, Outline, Text, Image } kind = Fill;
  int x = 0, y = 0, width = 0, height = 0;  // a text with a width wraps at its spaces to fit it
  int color = 0;
  std::u16string text;
  bool bold = false;
};

// What the field paints at width × height, in order.
std::vector<DbbAttachmentPaintStep> DbbAttachmentPaintSteps(const DbbForm* form, const DbbFormField& field, int width,
                                                            int height);

// 1 painted; 0 for a null form, an index outside the fields, a gadget that is not a canvas, or a
// canvas that cannot be drawn on (then left as it was).
int DBB_Form_DrawAttachment(DbbForm* form, int64_t fieldIndex);

// The size the field is painted at: its canvas's, else the field's layout size, else 100 × 80.
void DbbAttachmentPaintSize(const DbbFormField& field, int* width, int* height);

// The player holds this field's clip of the form's current record.
bool DbbAttachmentOwnsPlayer(const DbbForm* form, const DbbFormField& field);

}  // namespace Dbb
