// The find tools' marks of one tab: the match columns of the lines the view has searched (keyed by
// line, joined as text; the highlights and the overview marks read them) and the bookmarks (keyed
// by line). The record belongs to the search tools and sits low in the feature, on the core alone,
// so that the view (which draws the marks) and the line tools reach it without reaching each other.
// The session holds it among its features' records and resets it with them. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionFindMarks final : SessionFeatureState {
  std::map<int64_t, std::u16string> matchesByLine;
  std::map<int64_t, int64_t> bookmarks;  // keyed by line
};

inline constexpr char kFindMarksStateName[] = "search.find_marks";

// The tab's marks record, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionFindMarks, kFindMarksStateName> FindMarksOf{};
