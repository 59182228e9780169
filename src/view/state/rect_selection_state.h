// The rectangle selection of one tab: its two corners (a rectangle of zero width is the
// multi-caret form), whether it is shown, the Alt+drag that draws it, and what its last copy put
// on the clipboard (a paste of that text goes in as a block again).
//
// The record belongs to the view; the session holds it among its features' records and everything
// reaches it through RectSelectionOf. It sits low in the view, on the core alone, so that the
// engines that drop or read the selection (search, tabular, logs, the record grids, scripting)
// reach it without the view's painters. The core asks for its changes through RectSelectionSlots
// (core/document/session/rect_selection_slots.h), which this library fills when it loads. GUI
// thread only, as the session.
#pragma once

#include <cstdint>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionRectangleSelection final : SessionFeatureState {
  int64_t shown = 0;
  int64_t anchorLine = 0, anchorColumn = 0, activeLine = 0, activeColumn = 0;
  int64_t dragState = 0;
  int64_t clipboardState = 0;
  std::u16string lastCopiedText;

  // A recovered text starts with the rectangle collapsed at its caret, hidden and idle.
  void OnSessionEvent(EditorSession* session, SessionFeatureEvent event) override;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kRectSelectionStateName[] = "view.rect_selection";

// The tab's rectangle selection, made with its default values with the session.
inline constexpr SessionFeatureAccessor<SessionRectangleSelection, kRectSelectionStateName> RectSelectionOf{};

// Moves the rectangle's active corner; it is shown while its corners differ, and the stream
// selection is dropped.
void SetSelectionActiveEnd(int64_t line, int64_t column, EditorSession* session);
// 1 when the session shows a rectangle of nonzero width (not the multi-caret form).
int HasRectSelection(EditorSession* session);
// Puts both corners at the caret; whether the rectangle is shown is left as it is.
void SetRectSelectionCornersAtCaret(EditorSession* session);

