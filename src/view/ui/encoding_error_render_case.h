// The render case of the encoding-error self-check: one broken character of a plain-text line
// drawn by the row renderer on a small image must fill its cell with the error colour.
#pragma once

// 1 when the pixel in the middle of the error's cell has the colour (220, 40, 40).
int RunEncodingErrorRenderCase();
