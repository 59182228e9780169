// The editor view's painting at start-up: points the core's session and document hooks, the
// progress status slots and the view's own window slots at the canvas, tab bar, status line and
// scroll bar painters of this folder. Called once; calling it again changes nothing.
#pragma once

void RegisterViewPainting();
