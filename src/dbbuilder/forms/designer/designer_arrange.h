// The designer's stacking order and groups. The widget list is the stacking order (first at the
// bottom); a group is the set of widgets sharing a non-empty group_id. Every command that changes
// something records an undo step, saves and redraws.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct DbbLayoutDesigner;

// 1 when the order changed and was recorded; 0 with nothing selected or nothing to move.
int64_t BringToFront(DbbLayoutDesigner* designer);
int64_t BringForward(DbbLayoutDesigner* designer);
int64_t SendToBack(DbbLayoutDesigner* designer);
int64_t SendBackward(DbbLayoutDesigner* designer);

// "grp_" + 12 upper-case hexadecimal digits: the low 16 bits of the local time in seconds, then
// two random numbers from 0 to 65535.
std::u16string NewGroupId();
// At least two selected: one new group id for all of them ("Group" step); the id, else empty.
std::u16string GroupSelection(DbbLayoutDesigner* designer);
// Clears the group of every group a selected widget is in ("Ungroup" step); 1, else 0.
int64_t UngroupSelection(DbbLayoutDesigner* designer);

}  // namespace Dbb
