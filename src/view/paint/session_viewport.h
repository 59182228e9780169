// The view's viewport record of one tab: the display texts of the rows on screen (keyed by
// line), their window, the dirty row range the next repaint paints and the line length figures
// (viewport_cache.h, viewport_lines.h keep its logic). GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"

struct ViewportCacheEntry {
  std::u16string text;
  int64_t keys[3] = {0, 0, 0};
  // A long line without tabs keeps only a window of itself: `text` is its units [from, from +
  // text.size()) and `length` the whole line's; -1 while `text` is the whole line.
  int64_t from = 0;
  int64_t length = -1;
};

struct SessionViewport : SessionFeatureState {
  std::map<int64_t, ViewportCacheEntry> ViewportCache;
  int64_t windowStart = -1;
  int64_t windowSize = 0;
  int64_t cacheRevision = -1;
  // A long line known to hold no tab at a text generation (an edit inside it that brought no tab
  // carries the knowledge over, so the line is not searched again); -1: none.
  int64_t tabFreeLine = -1, tabFreeGeneration = -1;
  int64_t firstDirtyRow = -1, lastDirtyRow = -1;  // -1 = none
  int64_t lineLengthStats[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int64_t statsRevision = -1;
  int64_t viewportInts[3] = {0, 0, 0};
  int32_t viewportMinusOne = -1;
  std::vector<char16_t> scratch;
  int64_t scratchInts[2] = {0, 0};

  void OnSessionEvent(EditorSession*, SessionFeatureEvent event) override {
    if (event == SessionFeatureEvent::kDocumentLoaded) ViewportCache.clear();  // lines of the old text
  }
};

inline constexpr char kViewportStateName[] = "view.viewport";
inline constexpr SessionFeatureAccessor<SessionViewport, kViewportStateName> SessionViewportOf{};
