// What the core tells the Markdown preview about a tab. The preview's state and its logic are the
// view's (view/preview), which fills these when it registers; an empty slot does nothing (a tab
// without a preview). GUI thread only.
#pragma once

#include <string>

struct EditorSession;

struct SessionPreviewSlots {
  // The tab's language was set again (`changed`: it differs from the one before; `force` as the
  // redetection got it): the preview decides whether the tab has one and asks for an update.
  void (*languageSet)(EditorSession*, bool changed, int force) = nullptr;
  // A file was opened, or saved under a new path ("" for none): the preview picks its view mode.
  void (*fileOpened)(EditorSession*, const std::string& path) = nullptr;
  // The tab is closing: a preview that is on or has files stops and removes them.
  void (*closing)(EditorSession*) = nullptr;
};
inline SessionPreviewSlots G_SessionPreviewSlots;
