// Wires the core's late-bound slots to the window runtime at start-up. The core sits below the
// runtime and cannot call it; this is the one place that connects the two.
#pragma once

void FillRuntimeSlots();
