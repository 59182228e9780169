// Draws the relationship graph on its canvas: the background and dot grid, the lines with their
// arrowheads and cardinality labels, then the boxes in list order. Only what lies in the canvas
// is drawn, so a graph of hundreds of tables redraws as fast as a small one. GUI thread only.
#pragma once

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

void DrawGraph(DbbRelationshipGraph* g);

}  // namespace Dbb
