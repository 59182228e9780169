// The view's pointer state of one tab: the mouse selection drag and the click counting of
// double and triple clicks. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/document/session/editor_session.h"

struct SessionMouseSelection : SessionFeatureState {
  int64_t dragState = 0;
  int64_t lastClickTime = 0, lastClickX = 0, lastClickY = 0, clickCount = 0;
  int64_t wordAnchor[3] = {0, 0, 0};    // the anchor of a double- or triple-click selection

  void OnSessionEvent(EditorSession*, SessionFeatureEvent event) override {
    if (event == SessionFeatureEvent::kDocumentRecovered) dragState = 0;  // the restored text starts idle
  }
};

inline constexpr char kMouseSelectionStateName[] = "view.mouse";
inline constexpr SessionFeatureAccessor<SessionMouseSelection, kMouseSelectionStateName> SessionMouseOf{};
