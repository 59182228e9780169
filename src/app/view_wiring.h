// Connects the shell's command services to the editor view's engines, and the view's shell
// slots to the shell, at start-up (each reaches the other through its slots until it calls it
// directly); also the word-motion check's slot.
#pragma once

void WireViewIntoShell();
