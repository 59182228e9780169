// Writes the status line's text (view/chrome/status_line.h composes it) into the status control,
// gadget 25, with the extra tooltip. Nothing while the control does not exist. GUI thread only.
#pragma once

inline constexpr int kStatusLineGadget = 25;

bool StatusLineExists();
void RenderStatusBar();
