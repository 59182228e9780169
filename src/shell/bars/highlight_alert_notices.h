// Each frame of the main loop: the highlight alerts that waited for their cooldown go out, and a
// highlight rule whose painting was turned off as too slow is named once in the status line
// (outside the paint, which must not touch the status line). GUI thread only.
#pragma once

void DeliverHighlightAlertNotices();
