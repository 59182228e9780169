// What an attachment field shows and proposes, without a window: the byte-size text, the fit of
// a preview into its box, the name a "Save Copy As" requester proposes, and the first of a list
// of dropped files. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

// "1023 B", "1.0 KB", "1.5 MB", "1.00 GB": binary units, "." as the decimal point.
std::u16string DBB_FormatByteSize(int64_t bytes);

// The image rectangle scaled by the smaller of boxW / imageW and boxH / imageH and centred in
// the box: 1. 0 for a missing out argument or a non-positive size (then, where the outs exist,
// the box's origin with size 0).
int FitImageRect(double boxX, double boxY, double boxW, double boxH, double imageW, double imageH, double* outX,
                 double* outY, double* outW, double* outH);

// The file name a save requester proposes for an attachment stored under `storedName`: only its
// last path component, without "/" and NUL, so a name read from the database cannot point the
// requester at another folder; "attachment" when nothing is left (also for "." and "..").
std::u16string AttachmentCopyName(const std::u16string& storedName);

// The first of the dropped paths with carriage returns removed and blanks trimmed ("" when the
// list is empty or that path is blank).
std::u16string FirstDroppedPath(const std::vector<std::u16string>& files);

}  // namespace Dbb
