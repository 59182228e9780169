// Start-up registration of the CSV compare (command 137 "Compare CSV Files...", the grid's
// compare highlighting, freeing a tab's compare result) and of command 563 "Split / Merge
// Datasets...".
#pragma once

void WireCsvCompare();
