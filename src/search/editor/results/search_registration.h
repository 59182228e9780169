// Start-up registration of the search tools' engines: the background steps of kinds 2, 3 and 6,
// the find hooks they own, the line filter's switch for the view, and the results panel's hooks.
#pragma once

void RegisterSearchTools();
