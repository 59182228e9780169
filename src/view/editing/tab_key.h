// The Tab key on the editor canvas (the canvas claims it and posts it as an event, so it never
// moves the keyboard focus): in the CSV grid it moves the cell cursor to the next or previous
// visible column, wrapping to the next or previous row; in text Tab types the configured tab and
// Shift+Tab takes one indent level off the selected lines. GUI thread only.
#pragma once

// 1 when handled; 0 only in the grid without a session.
int HandleTabKey(int shift);
