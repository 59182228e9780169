// Start-up's wiring of the worker events to the window runtime's event queue.
#pragma once

// Points the worker-event post and take slots of core/worker_events.h at the runtime's queue
// (ui_events.h), which works with or without a GUI context. Called once at start-up.
void Shell_WireWorkerEventQueue();
