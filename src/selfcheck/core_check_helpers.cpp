// Shared core-check helpers; see core_check_helpers.h.
#include "selfcheck/core_check_helpers.h"

int64_t ClampPosToLength(int64_t position, int64_t length) {
  if (position < 0) return 0;
  if (position > length) return length;
  return position;
}
