// The main window's message helper; see window_messages.h.
#include "shell/window/window_messages.h"

#include "platform/ui/gadgets/ui_gadgets.h"

namespace {

// Handles are gadget numbers here, so a plain comparison is enough. Numbers of 0 and below are
// refused, which keeps an absent bar from matching a message whose second parameter is 0.
bool IsBar(int gadget, int64_t handle) { return gadget > 0 && handle == gadget && Ui::IsGadget(gadget); }

}  // namespace

int64_t HandleWindowSizeAndScroll(int window, int message, int64_t first, int64_t second, int mainWindow,
                                  int primaryGadget, int secondaryGadget, int primaryPane, int secondaryPane,
                                  WindowSizeProcedure size, WindowFillProcedure fill, WindowScrollProcedure scroll) {
  if (mainWindow == 0 || window != mainWindow) return kProcessDefaultEvents;
  switch (message) {
    case kMessageSize:
      // A second parameter of 0x02580320 gives width 800 and height 600. The masks keep both
      // within 0 to 65535, so a size message can never be taken for the -1, -1 pair of the
      // background case.
      if (size) size(window, int(second & 0xFFFF), int((second >> 16) & 0xFFFF), second);
      return kProcessDefaultEvents;
    case kMessageEraseBackground:
      if (size) size(window, -1, -1, second);
      // Answering 1 ends the message here with the background drawn; a missing fill procedure or
      // an answer of 0 leaves the drawing to the default processing.
      if (fill && fill(window, first) != 0) return 1;
      return kProcessDefaultEvents;
    case kMessageVScroll: {
      const int request = int(first & 0xFFFF);
      // Only the two thumb requests carry a position: 0x00780005 is request 5 at position 120. For
      // the others the upper half is ignored and -1 is passed.
      const int position =
          request == kScrollThumbPosition || request == kScrollThumbTrack ? int((first >> 16) & 0xFFFF) : -1;
      if (!scroll) return kProcessDefaultEvents;
      if (IsBar(primaryGadget, second)) scroll(primaryGadget, primaryPane, position);
      else if (IsBar(secondaryGadget, second)) scroll(secondaryGadget, secondaryPane, position);
      return kProcessDefaultEvents;
    }
    default: return kProcessDefaultEvents;
  }
}
