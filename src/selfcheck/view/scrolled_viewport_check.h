// The scrolled-viewport check: the editor's partial repaint never leaves a stale row on screen
// when the view is scrolled into the middle or the end of a document. A model of the screen (the
// line each visible row shows) is filled from a full repaint and then updated only with the rows
// each following repaint painted; after Enter on the last line, a multi-line paste at the end,
// one typed character, Backspace at the top row, an Undo that jumps the view and leaving split
// view with a moved top line it must agree with what the rows must show.
//
// The check paints on the editor canvas; run before the main window it asks the window slots
// below to give it a hidden one (the check needs no window code of its own). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

// Runs on the editor canvas, opening a hidden main window with it when there is none (and closing
// what it opened); without a window runtime it fails with "no editor canvas".
// 1 when all six subcases passed; *failures receives one CR LF line per failed subcase.
int64_t CheckScrolledViewportIntegrity(std::string* failures);
