// Small helpers the document-core self-checks share.
#pragma once

#include <cstdint>

// The position clamped into 0..length (the document core clamps edit offsets the same way).
int64_t ClampPosToLength(int64_t position, int64_t length);
