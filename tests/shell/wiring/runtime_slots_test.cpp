// Start-up wiring: after FillRuntimeSlots the core's copy reaches the runtime's clipboard.
#include "shell/wiring/runtime_slots.h"

#include <gtest/gtest.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "platform/ui/input/ui_clipboard.h"

namespace {

// Copies a range out of a piece table, then reads it back both from the UI clipboard and through
// the core's shared reader.
TEST(RuntimeSlots, CopyFromTheTextStoreReachesTheClipboard) {
  FillRuntimeSlots();
  Document_Core::PieceTable pt;
  Document_Core::SetText(pt, u"first line\nGr\u00FC\u00DFe", "", 1);
  // Offset 11 skips the ten characters of the first line and its newline.
  ASSERT_EQ(Document_Core::CopyRangeToClipboard(pt, 11, 5), 1);
  EXPECT_EQ(Ui::GetClipboardText(), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(Document_Core::ReadSharedClipboardText().View(), u"Gr\u00FC\u00DFe");
}

}  // namespace
