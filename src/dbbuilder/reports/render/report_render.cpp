// Drawing a report page: see report_render.h.
#include "dbbuilder/reports/render/report_render.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>

#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/render/page_records.h"
#include "dbbuilder/reports/render/report_render_cache.h"
#include "dbbuilder/reports/render/report_surface.h"
#include "dbbuilder/reports/text/report_aggregate_text.h"
#include "dbbuilder/reports/text/report_widget_text.h"
#include "tabular/writers/export_sanitizer.h"

namespace Dbb {

namespace {

// Draws one paginated report page onto a surface, item by item, with font size and colour chosen
// by the band's kind. RenderReportPage reads the page's records by rowid first, then puts each
// item's record into the expression context before drawing it, because widget texts are worked out
// from that context. Detail bands draw widget by widget; group footers and the summary also build
// a line of totals. ImageCache shares decoded images within the page, while statements and
// expressions sit in a render cache that the caller can keep from page to page.
constexpr uint32_t kRuleColor = ReportRgb(200, 205, 215);
constexpr uint32_t kCrossColor = ReportRgb(225, 230, 238);
// Also the colour that detail shapes and images set back when done, so the text after them does
// not take on theirs.
constexpr uint32_t kDetailColor = ReportRgb(40, 45, 55);
// An image file larger than this is not read (the decoders refuse far smaller pictures anyway).
constexpr int64_t kMaxImageFileBytes = 64 << 20;
// The header an embedded attachment carries before the image bytes.
constexpr std::string_view kEmbeddedHeader("DBB\x01", 4);

// A size of 0 points marks a kind that is not drawn.
struct KindStyle {
  double points;
  uint32_t color;
};

KindStyle StyleOf(int64_t kind) {
  switch (kind) {
    case kBandTitle: return {16, ReportRgb(20, 40, 80)};
    case kBandPageHeader: return {11, ReportRgb(80, 90, 110)};
    case kBandGroupHeader: return {11, ReportRgb(30, 70, 140)};
    case kBandDetail: return {10, kDetailColor};
    case kBandGroupFooter: return {10, ReportRgb(70, 80, 95)};
    case kBandPageFooter: return {9, ReportRgb(120, 125, 135)};
    case kBandSummary: return {11, ReportRgb(140, 30, 30)};
    default: return {0, 0};
  }
}

std::u16string Decimal(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// The decoded images of one page, by content digest or file path.
class ImageCache {
 public:
  explicit ImageCache(ReportSurface* surface) : surface_(surface) {}
  // Handles are released through the surface, so it must outlive the cache. Failed entries have
  // handle 0 and are skipped.
  ~ImageCache() {
    for (auto& [key, image] : images_) {
      if (image.handle > 0) surface_->FreeImage(image.handle);
    }
  }
  struct Image {
    int64_t handle = 0, width = 0, height = 0;
  };
  // A cached image, or the bytes decoded and kept when they decode.
  const Image* Get(const std::string& key, const std::function<std::string()>& bytes) {
    auto it = images_.find(key);
    // The callback runs only on a miss, so a file used by many records is read once per page.
    if (it != images_.end()) return it->second.handle > 0 ? &it->second : nullptr;
    Image image;
    const std::string data = bytes();
    if (!data.empty()) image.handle = surface_->LoadImage(data, &image.width, &image.height);
    // An image without a size cannot be fitted into a box, so its handle is given back at once and
    // the entry counts as failed.
    if (image.handle > 0 && (image.width < 1 || image.height < 1)) {
      surface_->FreeImage(image.handle);
      image.handle = 0;
    }
    // A failed decode is remembered too: the next record with the same bytes falls back at once.
    Image& kept = images_[key] = image;
    // Entries of a std::map stay in place when others are added, so the pointer holds for as long
    // as the cache does.
    return kept.handle > 0 ? &kept : nullptr;
  }

 private:
  ReportSurface* surface_;
  std::map<std::string, Image> images_;
};

// The image bytes of the record's column, the embedded header dropped; empty for anything else.
std::string ReadImageBlob(DbbTableSource* source, int64_t rowId, std::u16string_view column) {
  sqlite3* db = DbbTableSource_Database(source);
  const std::u16string table = DbbTableSource_TableName(source);
  if (!db || rowId < 1 || table.empty()) return {};
  sqlite3_stmt* stmt = nullptr;
  std::string bytes;
  const std::u16string sql =
      u"SELECT " + QuoteSqlIdent(column) + u" FROM " + QuoteSqlIdent(table) + u" WHERE rowid = ?;";
  if (DbPrepare(db, sql, &stmt) == SQLITE_OK) {
    DbBindInt(stmt, 1, rowId);
    // Text, numbers and null in the column give no bytes, which lets the caller turn to the
    // widget's image file.
    if (DbStep(stmt) == SQLITE_ROW && DbColumnType(stmt, 0) == SQLITE_BLOB) {
      const int64_t n = DbColumnBytes(stmt, 0);
      // The bytes are copied here because the blob's memory belongs to the statement and is gone
      // once that is finalized.
      if (n > 0) bytes.assign(static_cast<const char*>(DbColumnBlob(stmt, 0)), size_t(n));
    }
  }
  DbFinalize(stmt);
  // At least one byte must follow the 4-byte header; a value that is the header alone stays as it
  // is.
  if (bytes.size() >= 5 && std::string_view(bytes).substr(0, 4) == kEmbeddedHeader) bytes.erase(0, 4);
  return bytes;
}

std::string ReadImageFile(const std::u16string& path) {
  const std::string p = Utf16ToUtf8(path);
  struct stat st {};
  // The size is checked before the buffer is allocated. Only regular files pass, since reading a
  // pipe or a device could block or never end.
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxImageFileBytes)
    return {};
  std::ifstream in(p, std::ios::binary);
  std::string bytes(size_t(st.st_size), '\0');
  // A file that has become shorter since the size was taken gives nothing instead of a partly
  // filled buffer.
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return {};
  return bytes;
}

void Line(ReportSurface* s, double x1, double y1, double x2, double y2, uint32_t color, double width) {
  s->SetColor(color);
  s->MoveTo(x1, y1);
  s->LineTo(x2, y2);
  s->Stroke(width);
}

void Text(ReportSurface* s, double x, double y, std::u16string_view text) {
  s->MoveTo(x, y);
  s->DrawText(text);
}

// A line across its box at mid-height or a rectangle on it, in the widget's colour and width.
void DrawShapeWidget(ReportSurface* s, const ReportWidget& w, double x, double y, uint32_t textColor) {
  // 0 stands for no colour set and gives black. Otherwise the low 24 bits are kept and the top
  // byte becomes 255, whatever it held.
  const uint32_t color = w.color ? (uint32_t(w.color) & 0xFFFFFFu) | (255u << 24) : ReportRgb(0, 0, 0);
  const double width = w.stroke_width > 0 ? w.stroke_width : 1;
  s->SetColor(color);
  if (w.type == kWidgetRect) {
    s->AddRect(x, y, w.width, w.height);
  } else {
    s->MoveTo(x, y + w.height / 2);
    s->LineTo(x + w.width, y + w.height / 2);
  }
  s->Stroke(width);
  // The caller's text colour is put back for the widgets that follow.
  s->SetColor(textColor);
}

void DrawImagePlaceholder(ReportSurface* s, double x, double y, double w, double h) {
  s->SetColor(kRuleColor);
  s->AddRect(x, y, w, h);
  s->Stroke(0.75);
  s->SetColor(kCrossColor);
  s->MoveTo(x, y);
  s->LineTo(x + w, y + h);
  s->MoveTo(x + w, y);
  s->LineTo(x, y + h);
  // Both diagonals are in one path, so a single stroke draws the cross.
  s->Stroke(0.5);
}

void DrawImageWidget(ReportSurface* s, ImageCache& cache, const ReportWidget& w, const ReportPageItem& item,
                     DbbTableSource* source) {
  const double x = item.x + w.x, y = item.y + w.y;
  const ImageCache::Image* image = nullptr;
  if (!w.column_name.empty() && source && item.row >= 0) {
    // The rowid stored at pagination comes first, because the source may have been sorted again
    // since; the row's position is used only without one.
    const int64_t rowId = item.row_id >= 0 ? item.row_id : DbbTableSource_RowIdAt(source, item.row);
    std::string blob = ReadImageBlob(source, rowId, w.column_name);
    // The key is computed before Get runs, and the blob is moved out only if Get asks for the
    // bytes. Records holding the same picture share one decoded image, though each record's blob
    // is still read to get its digest.
    if (!blob.empty()) image = cache.Get("sha256:" + Sha256Hex(blob), [&] { return std::move(blob); });
  }
  // The file is the fallback when the column gives no bytes or bytes that do not decode. The key
  // prefixes keep digests and paths apart.
  if (!image && !w.image_src.empty())
    image = cache.Get("file:" + Utf16ToUtf8(w.image_src), [&] { return ReadImageFile(w.image_src); });
  double fx = 0, fy = 0, fw = 0, fh = 0;
  if (image && FitImageInBox(x, y, w.width, w.height, double(image->width), double(image->height), &fx, &fy, &fw,
                             &fh)) {
    s->MoveTo(fx, fy);
    s->DrawImage(image->handle, fw, fh);
  } else {
    DrawImagePlaceholder(s, x, y, w.width, w.height);
  }
  s->SetColor(kDetailColor);
}

void DrawDetail(ReportSurface* s, ImageCache& cache, const ReportPageItem& item, ReportAggState* state,
                ExprContext* ctx, DbbTableSource* source, ReportExprCache* expressions) {
  // A row line stands in for the record only where no widget shows it: drawn over widget texts
  // it would print across them.
  if (!item.band || item.band->widgets.empty()) {
    // Rows count from 0 inside and from 1 on paper: row 0 prints as "Row 1".
    Text(s, item.x + 10, item.y + 2, u"Row " + Decimal(item.row + 1));
    return;
  }
  for (const ReportWidget& w : item.band->widgets) {
    if (w.type == kWidgetImage) {
      DrawImageWidget(s, cache, w, item, source);
    } else if (w.type == kWidgetLine || w.type == kWidgetRect) {
      DrawShapeWidget(s, w, item.x + w.x, item.y + w.y, kDetailColor);
    } else {
      Text(s, item.x + w.x, item.y + w.y, ReportWidgetText(&w, ctx, state, kBandDetail, -1, item.row, expressions));
    }
  }
}

void DrawTotalsLine(ReportSurface* s, const ReportDefinition& d, const ReportPageItem& item, ReportAggState* state,
                    ExprContext* ctx, int64_t totalRows, ReportExprCache* expressions) {
  const bool footer = item.kind == kBandGroupFooter;
  std::u16string line = footer ? u"Subtotal for [" + item.group_value + u"]:"
                               : u"GRAND TOTAL (Rows: " + Decimal(totalRows) + u"):";
  // The summary belongs to no group, so it passes -1 as its level.
  const int64_t level = footer ? item.group_level : -1;
  // The footer's own totals, lent to the state while it is drawn.
  const ReportGroupTotals* savedTotals = state ? state->footer_totals : nullptr;
  const int64_t savedLevel = state ? state->footer_level : -1;
  if (state && footer) {
    state->footer_totals = item.closed.get();
    state->footer_level = item.group_level;
  }
  const uint32_t color = StyleOf(item.kind).color;
  if (item.band && !item.band->widgets.empty()) {
    // Each text is printed once: at its widget's place, or, for a widget at the band's corner
    // (which would print over the opening text), on the line. Drawing both put "1606.50" on top
    // of "Subtotal for [South]: 1606.50".
    for (const ReportWidget& w : item.band->widgets) {
      if (w.type == kWidgetLine || w.type == kWidgetRect) DrawShapeWidget(s, w, item.x + w.x, item.y + w.y, color);
      const std::u16string text = ReportWidgetText(&w, ctx, state, item.kind, level, -1, expressions);
      const bool shows = w.type != kWidgetLine && w.type != kWidgetRect && w.type != kWidgetImage;
      // A widget at x 120 prints in its own place, while one at 0, 0 adds its text to the line,
      // after a space.
      if (shows && (w.x > 0 || w.y > 0)) {
        Text(s, item.x + w.x, item.y + w.y, text);
      } else if (!text.empty()) {
        line += u" " + text;
      }
    }
  } else if (state) {
    // A band without widgets shows one sum, that of the first detail widget bound to a column:
    // "Subtotal for [South]: 1606.50".
    for (const ReportWidget& w : d.detail_band.widgets) {
      if (w.column_name.empty()) continue;
      const double sum = footer ? GroupAggregateValue(state, level, w.column_name, kAggSum)
                                : GrandAggregateValue(state, w.column_name, kAggSum);
      line += u" " + ReportTwoDecimals(sum);
      break;
    }
  }
  // The state is shared with the items drawn later, so the borrowed pointer must not stay in it:
  // they would read this footer's totals as their own.
  if (state) {
    state->footer_totals = savedTotals;
    state->footer_level = savedLevel;
  }
  // Drawn last, since the widgets above may still have added to the line.
  Text(s, item.x, item.y + (footer ? 2 : 4), line);
}

}  // namespace

int64_t FitImageInBox(double x, double y, double boxWidth, double boxHeight, double imageWidth, double imageHeight,
                      double* outX, double* outY, double* outWidth, double* outHeight) {
  if (!outX || !outY || !outWidth || !outHeight) return 0;
  // The outputs become an empty box at the given corner, and the 0 makes the image widget draw its
  // placeholder.
  if (boxWidth <= 0 || boxHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) {
    *outX = x;
    *outY = y;
    *outWidth = 0;
    *outHeight = 0;
    return 0;
  }
  // The smaller ratio keeps the proportions, and small images are enlarged. A 400 x 100 image in a
  // 100 x 50 box at 10, 20 gets scale 0.25, so it is 100 x 25 and sits at 10, 32.5.
  const double scale = std::min(boxWidth / imageWidth, boxHeight / imageHeight);
  *outWidth = imageWidth * scale;
  *outHeight = imageHeight * scale;
  *outX = x + (boxWidth - *outWidth) / 2;
  *outY = y + (boxHeight - *outHeight) / 2;
  return 1;
}

int64_t RenderReportPage(const ReportDefinition* definition, const ReportPage* page, ReportAggState* state,
                         int64_t pageCount, int64_t totalRows, DbbTableSource* source, ExprContext* context,
                         ReportSurface* surface, ReportRenderCache* cache) {
  // Only these three are required; source, context and cache may be null.
  if (!definition || !page || !surface) return 0;
  std::unique_ptr<ReportRenderCache> ownCache;
  if (!cache) {
    // This cache lasts for the one call, so its prepared statements are finalized on return.
    // Passing one in saves preparing them again for the next page.
    ownCache = std::make_unique<ReportRenderCache>();
    cache = ownCache.get();
  }
  // Frees only a context made here; the caller's stays with the caller.
  std::unique_ptr<ExprContext, void (*)(ExprContext*)> own(nullptr, ExprFreeContext);
  ExprContext* ctx = context;
  if (!ctx) {
    own.reset(ExprNewContext());
    ctx = own.get();
  }
  const ReportDefinition& d = *definition;
  PageRecords records;
  // False also for a page whose details carry no rowids; the items then rely on the source's row
  // alone.
  const bool byRowId =
      source && LoadPageRecords(DbbTableSource_Database(source), DbbTableSource_TableName(source), *page, &records,
                                &cache->statements);
  // Image handles last for this page only, as they are freed when the function returns.
  ImageCache images(surface);
  ReportSurface* s = surface;
  for (const ReportPageItem& item : page->items) {
    if (item.row >= 0 && source) {
      // The source's row is set first, then the record read by rowid replaces the field values, so
      // a source sorted since pagination does not change what the item shows. If the rowid was not
      // read, the values from the first call stay.
      ExprContextSetRecord(ctx, source, item.row);
      if (byRowId) BindPageRecord(records, item.row_id, ctx);
    }
    const KindStyle style = StyleOf(item.kind);
    if (style.points <= 0) continue;
    // Font and colour are set again for each item, so nothing left over from the previous band
    // carries on.
    s->SelectFont(style.points);
    s->SetColor(style.color);
    switch (item.kind) {
      case kBandTitle:
        Text(s, item.x, item.y + 4, d.name.empty() ? std::u16string(u"Report") : d.name);
        break;
      case kBandPageHeader:
        Text(s, item.x, item.y + 2, u"PAGE HEADER - Table: " + d.table);
        // The rule runs one point above the header's lower edge, so it stays within the band.
        Line(s, item.x, item.y + item.height - 1, item.x + item.width, item.y + item.height - 1, kRuleColor, 0.75);
        break;
      case kBandGroupHeader:
        Text(s, item.x, item.y + 2,
             u"GROUP [" + std::u16string(item.band_name) + u" " + Decimal(item.group_level) + u"]: " +
                 item.group_value + (item.continued ? u" (Continued)" : u""));
        break;
      case kBandDetail:
        DrawDetail(s, images, item, state, ctx, source, &cache->expressions);
        break;
      case kBandGroupFooter:
      case kBandSummary:
        DrawTotalsLine(s, d, item, state, ctx, totalRows, &cache->expressions);
        break;
      case kBandPageFooter:
        Text(s, item.x, item.y + 2, u"Page " + Decimal(page->page_number) + u" of " + Decimal(pageCount));
        break;
      default:
        break;
    }
  }
  // 1 says the page was drawn. An image that could not be decoded leaves a placeholder and does
  // not change the result.
  return 1;
}

}  // namespace Dbb
