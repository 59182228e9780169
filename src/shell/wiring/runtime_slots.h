// Wires the late-bound slots of the core and the script bridge to the window runtime at start-up.
// Both sit below the runtime and cannot call it; this is the one place that connects them.
#pragma once

void FillRuntimeSlots();
