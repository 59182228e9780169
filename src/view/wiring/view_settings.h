// The live editor values the view reads on every paint and row lookup. Applying the settings
// copies the settings record into them at start-up and whenever preferences are applied (the
// shell); the view only reads them. The word-wrap mode, the visible rows and the character width
// live with the session record (core/document/session/editor_session.h) because the core reads them too.
// GUI thread only.
#pragma once

#include <cstdint>

inline int64_t G_TabSize = 4;            // settings key "TabSize"; below 1 reads as 4
inline int64_t G_WrapCharsColumn = 120;  // "WrapCharsColumn": the width of wrap mode 1
inline int64_t G_WrapPageColumn = 100;   // "WrapPageColumn": the width of wrap mode 3
inline int64_t G_LineHeight = 16;        // pixels per display row (16 until the font is measured)

// Shown flags of the custom scroll bars: the vertical bars of pane 0 and pane 1, the horizontal
// bar. The scroll-bar code sets them; the split geometry reads them (a bar stands in the gap).
inline int G_VScrollBarShown[2] = {0, 0};
inline int G_HScrollBarShown = 0;

// The side of the side-by-side diff that holds the caret (0 left, 1 right); a press chooses it.
inline int64_t G_DiffActiveSide = 0;
// Find-match highlighting hidden after a plain click; a new find clears it.
inline int G_FindHighlightsDismissed = 0;

// The hovered-splitter flag of the split painter.
inline int G_SplitterHover = 0;

// The editor values the settings give (the shell's settings apply); the view reads them.
inline int64_t G_EditorFontSize = 10;      // points of the loaded editor font
inline int64_t G_FontSizeSetting = 10;     // the size the zoom commands ask for ("font_size")
inline int64_t G_MarkdownPreviewWrap = 1;  // "MarkdownPreviewWrap"
inline int64_t G_DefaultMarkdownMode = 1;  // 0 editor only, 1 editor and preview, 2 preview only
inline int64_t G_UseSpacesForTabs = 0;     // the Tab key inserts spaces
inline int64_t G_ShowIndentGuides = 0;
// Loaded fonts (platform/ui/drawing/ui_drawing.h numbers); -1 while none is loaded.
inline int G_EditorFont = -1;
inline int G_TabBarFont = -1;
