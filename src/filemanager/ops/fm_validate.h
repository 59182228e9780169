// The checks every operation request passes before anything on disk changes. They run in a
// fixed order and stop at the first refusal (Status 1 and a one-line message): the source list,
// the existence of every source, then the checks of the kind (destination folder, nesting, a
// write probe and free space for copy and move; the new name for rename; the Trash for delete).
//
// Nesting is judged on real paths: the destination with every link resolved against the
// source's own location, so a destination reached through a link into the source is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/ops/fm_operation.h"
#include "filemanager/panels/fm_entry.h"

// 1 when the request may run; 0 when refused (or when there is no request, touching nothing).
// The result, when given, is reset first.
int FM_ValidateOperation(const FmOperation* op, FmResult* result);

// The same with a choice: with `walk` false the free-space check, which walks every source tree,
// and the questions to a server are left out (the window thread must not wait for them; the
// worker asks them). When the check ran, `counted` is set and items/bytes hold the work it
// counted, which the run reuses; `remoteSources` holds what the server said of each remote
// source, so the run asks no second time.
struct FmValidation {
  bool walk = true;
  bool counted = false;
  int64_t items = 0, bytes = 0;
  std::vector<FmEntry> remoteSources;
};
int FmValidate(const FmOperation* op, FmResult* result, FmValidation& how);

// 1 when `dst` is `src` or lies below it.
int FM_IsInsidePath(const std::string& src, const std::string& dst);
// 1 when both local paths lie on one file system (the nearest existing folder of a path that
// does not exist yet answers for it).
int FM_SameVolume(const std::string& a, const std::string& b);
