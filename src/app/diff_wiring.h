// The background diff and the side-by-side diff view in the program: their engine hooks, their
// place in the view, and the shell's commands, Esc and results panel.
#pragma once

void WireDiffTools();
