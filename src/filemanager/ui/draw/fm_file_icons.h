// The small icons of the panel rows: one desktop icon for folders and one per file extension,
// asked for once and kept until the file manager closes. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

// The cache key of an extension: trimmed, lower case, with its leading dot; ".txt" for none, so
// that files without an extension show the text-file icon.
std::string FmIconKey(const std::string& extension);

// The image of the folder icon (folder true) or of the extension's icon, drawn at `size` device
// pixels; -1 when the desktop has none (the row is drawn without one and the next draw asks
// again). The image stays owned by the cache.
int FM_FileIcon(const std::string& extension, bool folder, int64_t size);

// Frees every cached icon; the next request asks the desktop again.
void FM_ReleaseIcons();
