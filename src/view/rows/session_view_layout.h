// The view's layout record of one tab: the line-number gutter's width as last laid out, the
// split panes' share and the divider drag the main loop runs, and the per-line display-row
// counts (display_rows.h). The view keeps their logic; the session holds the record among its
// features' records and resets it with them. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct DisplayRowIndex;  // display_rows.h

struct SessionViewLayout final : SessionFeatureState {
  // The line-number gutter's width in pixels as last laid out (0 = not yet).
  int64_t gutterWidthPx = 0;
  float splitRatio = 0.0f;              // share of the usable extent for pane 0; 0 = unset (0.5)
  int64_t splitterDragActive = 0;       // the splitter drag the main loop runs
  int64_t splitterDragStartX = 0, splitterDragStartY = 0;
  float splitterDragStartRatio = 0.0f;
  // The per-line display-row counts and lengths; the view makes it on demand.
  std::shared_ptr<DisplayRowIndex> rowIndex;
};

inline constexpr char kViewLayoutStateName[] = "view.layout";

// The tab's layout record, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionViewLayout, kViewLayoutStateName> ViewLayoutOf{};
