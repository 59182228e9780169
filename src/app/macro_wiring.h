// Start-up wiring of the recorded macro: the shell's recorder calls and macro commands into the
// macro engine, and playback's replayed commands, keys and typing into the dispatcher and view.
#pragma once

void WireMacros();
