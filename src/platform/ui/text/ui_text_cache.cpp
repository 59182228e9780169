// The prepared-text cache (see ui_text_cache.h). A list, grid or graph frame draws mostly the
// texts of the frame before; keeping each one shaped turns their drawing into glyph blitting.
#include "platform/ui/text/ui_text_cache.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTextLayout>
#include <QThread>

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Ui::Detail {

namespace {

// Bounds: a frame of a big grid draws about a thousand texts; longer texts are rare and costly
// to keep, so they are drawn plainly.
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxCachedLength = 1024;

struct PreparedText {
  std::unique_ptr<QTextLayout> layout;  // null until drawn once (a width may come first)
  qreal lineAscent = 0;                 // the layout's baseline below its top
  int advance = 0;
  int boundingHeight = -1;              // QFontMetrics::boundingRect's height, once asked for
};

// Everything prepared for one font on one device resolution.
struct FontTexts {
  explicit FontTexts(const QFont& f, QPaintDevice* device) : metrics(f, device) {}
  QFontMetrics metrics;
  std::unordered_map<std::u16string, PreparedText> texts;
  std::unordered_set<size_t> seen;  // hashes of texts met once and drawn plainly
  // The text last measured plainly and its advance: a view measures a text to fit it (a cell cut
  // to its column) and draws it next, which then need not shape it once more for its advance.
  std::u16string lastMeasured;
  int lastMeasuredAdvance = 0;
  int maxWidth = -1;       // the widest glyph's advance, read once
  int asciiAdvance = -2;   // UniformAsciiAdvance, read once (-2: not yet)
};

struct TextCache {
  std::unordered_map<QString, std::unique_ptr<FontTexts>> fonts;
  size_t entries = 0;
  // The last font asked for, so a run of calls in one font skips the font lookup.
  QFont lastFont;
  int lastDpiX = -1, lastDpiY = -1;
  FontTexts* last = nullptr;
  bool enabled = true;
};

TextCache& Cache() {
  static auto* c = new TextCache;
  return *c;
}

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Texts the layout would lay out or decorate differently from QPainter::drawText: separators
// (a layout breaks lines there), text joined by a variable-length separator (QFontMetrics
// measures only its first part), and anything in a decorated font (a layout lines up the
// underlines of mixed fonts, drawText does not).
bool NeedsPlainDrawing(const QFont& font, const std::u16string& text) {
  if (font.underline() || font.strikeOut() || font.overline() || text.size() > kMaxCachedLength) return true;
  for (const char16_t c : text)
    if (c < 0x20 ? c != u'\t' : (c == 0x9c || c == 0x2028 || c == 0x2029 || c == 0x85)) return true;
  return false;
}

FontTexts& TextsFor(TextCache& cache, const QFont& font, QPaintDevice* device) {
  const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
  if (cache.last && dpiX == cache.lastDpiX && dpiY == cache.lastDpiY && font == cache.lastFont &&
      font.hintingPreference() == cache.lastFont.hintingPreference())
    return *cache.last;
  const QString key = font.key() + u'|' + QString::number(font.hintingPreference()) + u'|' +
                      QString::number(dpiX) + u'x' + QString::number(dpiY);
  auto& slot = cache.fonts[key];
  if (!slot) slot = std::make_unique<FontTexts>(font, device);
  cache.lastFont = font;
  cache.lastDpiX = dpiX;
  cache.lastDpiY = dpiY;
  cache.last = slot.get();
  return *slot;
}

// The one advance every printable ASCII glyph of the font has (a fixed-pitch font) as the
// metrics measure texts; -1 when they differ, or when runs of them do not measure as that many
// advances (kerning, ligatures, a fallback font), so a width from it would be a guess.
int UniformAsciiAdvance(const QFontMetrics& metrics) {
  const int advance = metrics.horizontalAdvance(QChar(u' '));
  if (advance <= 0) return -1;
  QString all;
  for (char16_t c = 0x20; c <= 0x7e; ++c) {
    if (metrics.horizontalAdvance(QChar(c)) != advance) return -1;
    all += QChar(c);
  }
  const QString probes[] = {all, QStringLiteral("AVATAWAYLTLYPAFATaToTeVaWaYaffifflfjrnrt.,;:--->=<=!=///**"),
                            QStringLiteral("name 1234567890 1250000.250000 WWWWiiiiMMMMllll")};
  for (const QString& probe : probes)
    if (metrics.horizontalAdvance(probe) != advance * int(probe.size())) return -1;
  return advance;
}

bool IsPrintableAscii(const std::u16string& text) {
  for (const char16_t c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// The advance of `text` as texts.metrics measures it: in a fixed-pitch font a printable ASCII
// text's from its length (what the metrics would answer, unshaped), else measured.
int AdvanceOf(FontTexts& texts, const std::u16string& text) {
  if (texts.asciiAdvance < -1) texts.asciiAdvance = UniformAsciiAdvance(texts.metrics);
  if (texts.asciiAdvance > 0 && IsPrintableAscii(text)) return texts.asciiAdvance * int(text.size());
  return texts.metrics.horizontalAdvance(QString::fromStdU16String(text));
}

// The entry of `text`, its advance measured; null when the text is drawn plainly. A text is kept
// from its second use on: a frame of new lines (a page down) then costs what it did uncached.
// `chosen` is set to the font's texts when the text could be kept (even when it was not yet).
// With keepAtOnce the text is kept from its first use on.
PreparedText* FindOn(QPaintDevice* device, const QFont& font, const std::u16string& text, FontTexts** chosen,
                     bool keepAtOnce) {
  if (!Cache().enabled || !OnGuiThread() || NeedsPlainDrawing(font, text)) return nullptr;
  TextCache& cache = Cache();
  if (cache.entries >= kMaxEntries) ClearTextCache();
  FontTexts& texts = TextsFor(cache, font, device);
  if (chosen) *chosen = &texts;
  auto it = texts.texts.find(text);
  if (it == texts.texts.end()) {
    if (texts.seen.size() >= 4 * kMaxEntries) texts.seen.clear();
    if (texts.seen.insert(std::hash<std::u16string>{}(text)).second && !keepAtOnce) return nullptr;
    it = texts.texts.try_emplace(text).first;
    ++cache.entries;
    it->second.advance = text == texts.lastMeasured ? texts.lastMeasuredAdvance : AdvanceOf(texts, text);
  }
  return &it->second;
}

PreparedText* Find(QPainter& painter, const QFont& font, const std::u16string& text, FontTexts** chosen = nullptr) {
  if (painter.layoutDirection() != Qt::LayoutDirectionAuto) return nullptr;
  return FindOn(painter.device(), font, text, chosen, false);
}

// Shapes the text once, as one unbroken line starting at its left, in the painter's font and
// direction (the runtime leaves that to the text, which drawText then decides from its first letter).
void Prepare(const QFont& font, const std::u16string& text, PreparedText& entry) {
  entry.layout = std::make_unique<QTextLayout>(QString::fromStdU16String(text), font);
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LayoutDirectionAuto);  // as the painter: the text decides
  entry.layout->setTextOption(option);
  entry.layout->setCacheEnabled(true);
  entry.layout->beginLayout();
  QTextLine line = entry.layout->createLine();
  entry.layout->endLayout();
  entry.lineAscent = line.isValid() ? line.ascent() : 0;
}

}  // namespace

int DrawCachedText(QPainter& painter, const QFont& font, int x, int y, const std::u16string& text) {
  FontTexts* texts = nullptr;
  PreparedText* entry = Find(painter, font, text, &texts);
  if (!entry) {
    const QString t = QString::fromStdU16String(text);
    const QFontMetrics fm(font, painter.device());
    painter.drawText(QPointF(x, y + fm.ascent()), t);
    return x + (texts ? AdvanceOf(*texts, text) : fm.horizontalAdvance(t));
  }
  if (!text.empty()) {
    if (!entry->layout) Prepare(painter.font(), text, *entry);
    const int baseline = y + Cache().last->metrics.ascent();
    entry->layout->draw(&painter, QPointF(x, baseline - entry->lineAscent));
  }
  return x + entry->advance;
}

bool PrepareLineText(QPaintDevice* device, const QFont& font, const std::u16string& text, PreparedLine* out) {
  // Only texts whose every character runs left to right and is shown as it stands: a line edit
  // lays its text out in the widget's direction and shows control characters as spaces, the
  // cache in the text's own direction.
  for (const char16_t c : text)
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c >= 0x0590) return false;
  PreparedText* entry = FindOn(device, font, text, nullptr, true);
  if (!entry) return false;
  if (!text.empty() && !entry->layout) Prepare(font, text, *entry);
  if (entry->boundingHeight < 0)
    entry->boundingHeight = Cache().last->metrics.boundingRect(QString::fromStdU16String(text)).height();
  out->layout = entry->layout.get();
  out->ascent = entry->lineAscent;
  out->advance = entry->advance;
  out->boundingHeight = entry->boundingHeight;
  return true;
}

int CachedTextWidth(QPainter& painter, const QFont& font, const std::u16string& text) {
  FontTexts* texts = nullptr;
  if (const PreparedText* entry = Find(painter, font, text, &texts)) return entry->advance;
  const int advance = texts ? AdvanceOf(*texts, text)
                            : QFontMetrics(font, painter.device()).horizontalAdvance(QString::fromStdU16String(text));
  if (texts) {
    texts->lastMeasured = text;
    texts->lastMeasuredAdvance = advance;
  }
  return advance;
}

int CachedMaxCharWidth(QPainter& painter, const QFont& font) {
  if (!OnGuiThread()) return QFontMetrics(font, painter.device()).maxWidth();
  FontTexts& texts = TextsFor(Cache(), font, painter.device());
  if (texts.maxWidth < 0) texts.maxWidth = texts.metrics.maxWidth();
  return texts.maxWidth;
}

int CachedUniformAsciiAdvance(QPainter& painter, const QFont& font) {
  if (!OnGuiThread()) return UniformAsciiAdvance(QFontMetrics(font, painter.device()));
  FontTexts& texts = TextsFor(Cache(), font, painter.device());
  if (texts.asciiAdvance < -1) texts.asciiAdvance = UniformAsciiAdvance(texts.metrics);
  return texts.asciiAdvance;
}

void ClearTextCache() {
  TextCache& cache = Cache();
  cache.fonts.clear();
  cache.entries = 0;
  cache.last = nullptr;
}

void SetTextCacheEnabled(bool enabled) {
  ClearTextCache();
  Cache().enabled = enabled;
}

}  // namespace Ui::Detail
