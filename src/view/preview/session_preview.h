// The Markdown preview's record of one tab: its view mode and split share, whether the tab has a
// preview and its attachment to the web view, and the preview's files. The preview keeps their
// logic (preview_link.h); the session holds the record among its features' records and resets it
// with them. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionPreview final : SessionFeatureState {
  int64_t previewMode = 0;  // 0 editor only, 1 split, 2 preview only
  float previewSplitRatio = 0.5f;
  int64_t previewEnabled = 0;
  int64_t previewGadget = 0;
  int64_t previewInt = 0;
  uint8_t previewByte = 0;
  int64_t previewInts[3] = {0, 0, 0};
  std::string previewPaths[2];  // the preview's temporary HTML files
};

inline constexpr char kPreviewStateName[] = "view.preview";

// The tab's preview record, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionPreview, kPreviewStateName> PreviewOf{};
