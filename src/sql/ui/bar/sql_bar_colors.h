// The SQL bar's colours: the query field coloured as SQL (colour spans of the editor gadget, so
// no selection is touched and nothing flickers) and the bar's theme. GUI thread only.
#pragma once

// Re-colours the whole text of the field (0: the query field, control 89); a dead gadget is
// left alone.
void RecolorSqlBar(int gadget);
// The field's background and text colour from the theme, then the query re-coloured.
void ApplySqlBarTheme();
