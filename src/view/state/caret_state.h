// The caret of one tab: its line and column, its blink, and the stream selection's two ends.
//
// The record belongs to the view; the session holds it among its features' records and everything
// reaches it through CaretOf. It sits low in the view, on the core alone, so that the engines that
// move the caret or read the selection (search, tabular, logs, the record grids, scripting) reach
// it without the view's painters. The core places the caret and reads where it is through
// CaretSlots (core/document/session/caret_slots.h), which this library fills when it loads. GUI
// thread only, as the session.
#pragma once

#include <cstdint>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionCaretState final : SessionFeatureState {
  int64_t caretLine = 0;
  int64_t caretColumn = 0;
  uint8_t blinkPhase = 1;               // 1 = drawn
  int64_t selectionAnchor = 0;          // text offset
  int64_t selectionActive = 0;          // text offset
  int64_t hasStreamSelection = 0;
  // Document End asked for while a mapped file's index was not whole: made when it is.
  int64_t goToEndWhenIndexed = 0;
  int64_t goToEndExtends = 0;           // ... extending the stream selection
};

// The name of the record's kind among the session's features' records.
inline constexpr char kCaretStateName[] = "view.caret";

// The tab's caret, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionCaretState, kCaretStateName> CaretOf{};

// The text offsets where the stream selection starts and ends; the caret's own offset for both
// while none is shown; 0 without a session.
int64_t GetSelectionStart(EditorSession* session);
int64_t GetSelectionEnd(EditorSession* session);
