// What a playback needs of the window runtime: letting the window repaint and take input during
// a long playback, and the Esc flag that stops it.
#pragma once

// Fills the pump and Esc slots of G_MacroHostSlots.
void WireMacroPlaybackWindow();
