// The line filter's (Filter-as-you-type) per-tab record: whether the filter is on, the find text
// and options its maps were built for, and the maps between document lines and visible rows.
//
// The record belongs to the search tools; the session holds it among its features' records and
// everything reaches it through LineFilterOf. It sits low in the feature, on the core alone, so
// that the view (which draws the visible rows), the engines that read the visible rows (tabular,
// logs, sql, scripting) and the filter itself (search/editor) reach it without reaching each
// other. The core asks about it through LineFilterSlots (core/document/session/line_filter_slots.h),
// which this library fills when it loads. GUI thread only, as the session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

// The maps are flat 32-bit arrays, 8 bytes a line for both.
struct SessionLineFilter final : SessionFeatureState {
  int64_t filterAsYouType = 0;          // the line filter's active flag
  std::u16string filterText;            // the find text the maps were built for
  int64_t filterFlags = 0;              // ... and its options: 1 match case, 2 whole word, 4 regex
  int64_t filterState[2] = {0, 0};      // [0]: maps are installed; [1]: a background run builds new ones (show all)
  int64_t filterRevision = -1;          // the revision the view's caches last saw
  int64_t builtAtRevision = -1;         // the document revision (serials.textRevision) the maps were built for
  // The visible-line index.
  int64_t visibleCount = 0;             // lines the filter shows
  int64_t lineCount = 0;
  int64_t indexState = 0;
  std::vector<int32_t> lineMap;         // document line -> visible row (-1 hidden)
  std::vector<int32_t> viewToDocument;  // visible row -> document line

  // Defined beside the fill of the core's question, so every program that makes a record has it
  // answered; the record reacts to no event (a reset gives it its defaults).
  void OnSessionEvent(EditorSession* session, SessionFeatureEvent event) override;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kLineFilterStateName[] = "search.line_filter";

// The tab's line filter record, made with its default values on first use.
inline constexpr SessionFeatureAccessor<SessionLineFilter, kLineFilterStateName> LineFilterOf{};
