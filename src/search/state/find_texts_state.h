// The find tools' texts and options of one tab: the find text, the replacement, the three options,
// and the stamps the match highlights keep against them. The find bar, find and replace, Find All,
// the line tools, the view's highlights and overview marks, the macros that record a find and the
// SQL bar read and write them.
//
// The record belongs to the search tools; the session holds it among its features' records and
// resets it with them, and everything reaches it through FindTextsOf. It sits low in the feature,
// on the core alone, so that the view and the tools that drive it reach it without reaching each
// other. The document's own edit counter is not here: it is the session's (serials.textRevision).
// GUI thread only, as the session.
#pragma once

#include <cstdint>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionFindTexts final : SessionFeatureState {
  std::u16string SearchText;
  std::u16string ReplaceText;
  int64_t matchCase = 0, wholeWord = 0, regex = 0;
  // +1 whenever the find text, the replacement or one of the three flags changes (the match
  // highlights and the overview marks recompute when it differs from what they saw).
  int64_t findRevision = 0;
  // What the match highlight cache was built for: the session's text revision and findRevision.
  int64_t matchCacheRevision = -1;
  int64_t secondCacheKey = -1;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kFindTextsStateName[] = "search.find_texts";

// The tab's find texts and options, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionFindTexts, kFindTextsStateName> FindTextsOf{};
