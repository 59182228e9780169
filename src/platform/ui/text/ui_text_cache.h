// Prepared text for the drawing calls: a string shaped once for one font on one device, then
// drawn and measured from the cache in every later frame. Drawing goes through QTextLayout, which
// hands the painter the same glyph items as QPainter::drawText, so the pixels do not change.
// GUI thread only (the drawing context is); other threads get no cache and draw plainly.
#pragma once

#include <QtGlobal>

#include <string>

class QFont;
class QPaintDevice;
class QPainter;
class QTextLayout;

namespace Ui::Detail {

// Draws `text` with its top-left corner at (x, y) (the baseline one font ascent lower) in the
// painter's font and pen; answers x plus the advance QFontMetrics gives for `font` (the
// drawing's font) on the painter's device.
int DrawCachedText(QPainter& painter, const QFont& font, int x, int y, const std::u16string& text);

// The advance of `text` in `font` on the painter's device, through the same cache.
int CachedTextWidth(QPainter& painter, const QFont& font, const std::u16string& text);

// The advance of the font's widest glyph on the painter's device, read once per font.
int CachedMaxCharWidth(QPainter& painter, const QFont& font);

// For a font whose printable ASCII glyphs all advance alike and measure so in runs (a fixed-pitch
// font without kerning or ligatures): that advance, so such a text of n units measures n times
// it, as CachedTextWidth would. -1 for any other font. Read once per font.
int CachedUniformAsciiAdvance(QPainter& painter, const QFont& font);

// A text as a one-line edit lays it out (one line, left to right): its layout, the line's ascent,
// its advance (QFontMetrics::horizontalAdvance, trailing spaces included) and the height of its
// box as QFontMetrics::boundingRect measures it. Valid until the next call into this cache.
struct PreparedLine {
  const QTextLayout* layout = nullptr;  // null for the empty text
  qreal ascent = 0;
  int advance = 0;
  int boundingHeight = 0;
};

// The prepared line of `text` in `font` on `device`, kept from its first use (a
// field shows each text over many frames); false when the cache does not keep it (a text only a
// right-to-left, control or separator character could change, or off the GUI thread), and the
// caller then lays it out itself.
bool PrepareLineText(QPaintDevice* device, const QFont& font, const std::u16string& text, PreparedLine* out);

// Forgets every prepared text. The texts are kept by font (its key and the device's resolution),
// not by font number: freeing or replacing a font number leaves them, and the cache bounds itself.
void ClearTextCache();

// Off: every text is drawn and measured plainly (tests compare the two roads).
void SetTextCacheEnabled(bool enabled);

}  // namespace Ui::Detail
