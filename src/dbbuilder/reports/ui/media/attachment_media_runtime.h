// Fills the attachments' runtime slots (dbbuilder/reports/attachments/media/media_runtime_slots.h)
// from the window runtime's media players and the desktop's "open with". Called once at start-up.
#pragma once

namespace Dbb {

void RegisterAttachmentMediaRuntime();

}  // namespace Dbb
