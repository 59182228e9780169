// Connects the engines' late-bound slots to the services that exist in this build, at start-up.
// An engine that sits beside (not above) the service it needs reaches it through a slot; this is
// where each slot is filled once its owner is there.
#pragma once

void FillEngineSlots();
