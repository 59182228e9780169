// What the core asks of the rectangle selection of a tab when it opens a text.
// The selection is the view's record (view/state), whose library fills this when it loads; an
// empty slot changes nothing. GUI thread only.
#pragma once

struct EditorSession;

struct RectSelectionSlots {
  void (*hide)(EditorSession*) = nullptr;             // the rectangle is no longer shown
};
inline RectSelectionSlots G_RectSelectionSlots;
