// Connects the find engine and the replace commands to the modules that reach them through
// slots (the find hooks, the view's line search and the results panel's CSV cell, the shell's
// command services), at start-up.
#pragma once

void WireFindEngine();
