// Drawing pages onto the recording surface: the texts of each band kind, the records each detail
// item reads, widgets at the band's corner, line and rect widgets, images and their fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/text/text_utf.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/render/image_bytes.h"
#include "dbbuilder/reports/render/recording_surface.h"
#include "dbbuilder/reports/render/report_render.h"
#include "dbbuilder/reports/render/report_render_cache.h"
#include "tests/dbbuilder/reports/render/report_fixture.h"

namespace {

using namespace Dbb;
using DbbTest::U8;

// Draws a paginated report of orders onto surfaces that record their operations, then compares
// texts, strokes and images with positions worked out by hand. The fixture fills a database, wraps
// its table in a source and paginates before a test body runs. Its tests then pass the definition,
// the pages and the aggregate state to RenderReportPage, which reads records through the source;
// one test builds its page by hand instead. Several change the definition or the table after
// pagination and draw the same pages again, which shows what is looked up at draw time. The last
// tests feed bytes and boxes straight to the image functions.
struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};
using Source = std::unique_ptr<DbbTableSource, SourceFree>;

class ReportRenderTest : public ::testing::Test {
 protected:
  // The order matters: the table is filled before the source is opened on it, and d is complete
  // before it is paginated. A failed ASSERT here keeps the test body from running on pages that
  // were not built.
  void SetUp() override {
    ReportTest::FillOrders(file.db);
    source.reset(DbbTableSource_New(file.db, u"orders"));
    d = ReportTest::RegionReport();
    ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, &state, u"", 0, 1), 1);
  }
  // Every page drawn in turn onto one recording.
  RecordingSurface DrawAll() {
    // EXPECT rather than ASSERT lets the remaining pages be drawn after one fails, so the
    // recording still holds their operations in page order.
    RecordingSurface s;
    for (const ReportPage& page : pages.pages)
      EXPECT_EQ(RenderReportPage(&d, &page, &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s),
                1);
    return s;
  }
  // Members are destroyed in reverse order, so the source is freed while the database it was made
  // from still exists. Keep file declared above source.
  DbbTest::TestDb file{""};
  Source source;
  // A page item refers to its band by pointer, so d has to stay in place while pages laid out from
  // it are drawn.
  ReportDefinition d;
  ReportPageSet pages;
  ReportAggState state;
};

// Some text drawn starts with t (footer lines go on with their totals).
bool Has(const std::vector<std::u16string>& texts, const std::u16string& t) {
  // With a start position of 0, rfind can match only at index 0, which makes this a prefix test. A
  // short t therefore matches longer texts too: "renamed 1" is also found in "renamed 10".
  return std::any_of(texts.begin(), texts.end(), [&](const std::u16string& s) { return s.rfind(t, 0) == 0; });
}

// The subtotal is worked from the fixture: 20 North rows of 58.5 make 1170, and the last one adds
// 64.5, giving 1234.50. "(Continued)" needs the North group to run over a page break with its
// header repeated. The page count is asserted first because "Page 2 of 5" depends on it.
TEST_F(ReportRenderTest, BandTextsReadAsTheReportStates) {
  ASSERT_EQ(pages.page_count, 5);
  const std::vector<std::u16string> texts = DrawAll().Texts();
  for (const char16_t* expected :
       {u"Report", u"PAGE HEADER - Table: orders", u"GROUP [group_header 0]: Central", u"Page 2 of 5",
        u"Subtotal for [North]: 1234.50", u"GROUP [group_header 0]: North (Continued)", u"GRAND TOTAL (Rows: 103):",
        u"Grüße Ωmega ✓"})
    EXPECT_TRUE(Has(texts, expected)) << U8(expected);
}

TEST_F(ReportRenderTest, DetailItemsShowTheRecordsPaginationPlacedEvenAfterTheSourceIsResorted) {
  // Sorting the window's source by amount, descending, changes what each position holds.
  DbbTableSource_SortByColumn(source.get(), 3, -1);
  // The pages are not rebuilt after the sort, so a renderer that took an item's record from its
  // present position in the source would draw the wrong customers.
  RecordingSurface s = DrawAll();
  std::vector<std::string> customers, expected;
  for (const RecordedOp& op : s.ops) {
    // The customer widget has x 0 in its band, so its texts land on the left margin at 36. Row 5
    // has a name without "cust" and is left out here, just as the LIKE below leaves it out.
    if (op.kind == RecordedOp::Text && op.x == 36 && op.text.rfind(u"cust", 0) == 0) customers.push_back(U8(op.text));
  }
  sqlite3_stmt* stmt = nullptr;
  // Within a region, records keep their insertion order, hence rowid as the second key. The
  // regions take turns in the table, so its plain order would not match.
  sqlite3_prepare_v2(file.db, "SELECT customer FROM orders WHERE customer LIKE 'cust%' ORDER BY region, rowid", -1,
                     &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) expected.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  EXPECT_EQ(customers, expected);
}

// One cache over all pages draws what a fresh call per page draws, and keeps statements and
// compiled expressions only: a record changed between two renders shows its new value.
TEST_F(ReportRenderTest, ACacheSharedByThePagesDrawsWhatFreshCallsDraw) {
  const std::vector<std::u16string> fresh = DrawAll().Texts();
  ReportRenderCache cache;
  const auto drawShared = [&] {
    // The surface is new for each call while the cache outlives it, so equal texts in a second
    // call cannot come from an earlier recording.
    RecordingSurface s;
    for (const ReportPage& page : pages.pages)
      EXPECT_EQ(RenderReportPage(&d, &page, &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s,
                                 &cache),
                1);
    return s.Texts();
  };
  EXPECT_EQ(drawShared(), fresh);
  ASSERT_EQ(sqlite3_exec(file.db, "UPDATE orders SET customer = 'renamed ' || id;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::vector<std::u16string> renamed = drawShared();
  EXPECT_EQ(renamed, DrawAll().Texts());
  EXPECT_TRUE(Has(renamed, u"renamed 1"));
  // The update renames row 5 as well, so one text still starting with "cust" would mean that a
  // cached value was drawn.
  EXPECT_FALSE(Has(renamed, u"cust"));
}

TEST_F(ReportRenderTest, WidgetsAtTheCornerAreDrawnAndNoRowLineCoversThem) {
  RecordingSurface s;
  RenderReportPage(&d, &pages.pages[0], &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s);
  const ReportPageItem* detail = nullptr;
  for (const ReportPageItem& item : pages.pages[0].items) {
    if (item.kind == kBandDetail && !detail) detail = &item;
  }
  ASSERT_NE(detail, nullptr);
  bool cornerDrawn = false;
  for (const RecordedOp& op : s.ops) {
    // An operation without text passes as well, since rfind then returns npos and not 0.
    EXPECT_NE(op.text.rfind(u"Row ", 0), 0u) << U8(op.text);
    // The customer widget sits at 0, 0 in the detail band, so its text must be recorded at exactly
    // the item's own corner.
    if (op.kind == RecordedOp::Text && op.x == detail->x && op.y == detail->y) cornerDrawn = true;
  }
  EXPECT_TRUE(cornerDrawn);

  // Without widgets the row line is what the band shows.
  d.detail_band.widgets.clear();
  // The pages were laid out while the band still had widgets. The row line appears without
  // paginating again, so widgets are read from the definition at draw time.
  RecordingSurface bare;
  RenderReportPage(&d, &pages.pages[0], &state, pages.page_count, pages.total_rows, source.get(), nullptr, &bare);
  EXPECT_TRUE(Has(bare.Texts(), u"Row 1"));
}

TEST_F(ReportRenderTest, LineAndRectWidgetsStrokeTheirBoxInTheirColourAndWidth) {
  ReportWidget rect, line;
  rect.type = kWidgetRect;
  // The red channel is the low byte of a widget colour: 0x0000FF has to come out as ReportRgb(255,
  // 0, 0).
  rect.x = 10, rect.y = 2, rect.width = 100, rect.height = 10, rect.color = 0x0000FF, rect.stroke_width = 2;
  line.type = kWidgetLine;
  line.x = 200, line.y = 0, line.width = 50, line.height = 8, line.stroke_width = 0;
  d.detail_band.widgets = {rect, line};
  ReportPageItem item;
  item.kind = kBandDetail;
  item.row = 0;
  item.x = 36, item.y = 100;
  item.band = &d.detail_band;
  ReportPage page;
  page.page_number = 1;
  page.items.push_back(std::move(item));
  RecordingSurface s;
  // Neither aggregate state nor source is passed, because a band holding only a rect and a line
  // has no value to look up.
  RenderReportPage(&d, &page, nullptr, 1, 1, nullptr, nullptr, &s);
  std::vector<RecordedOp> strokes;
  for (const RecordedOp& op : s.ops) {
    if (op.kind == RecordedOp::Stroke) strokes.push_back(op);
  }
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].color, ReportRgb(255, 0, 0));
  EXPECT_EQ(strokes[0].width, 2);
  // Four sides with two end points of two coordinates each make 16 numbers. The first point is the
  // item's origin plus the widget's: 36 + 10 = 46 and 100 + 2 = 102.
  EXPECT_EQ(strokes[0].segments.size(), 16u);
  EXPECT_EQ(strokes[0].segments[0], 46);
  EXPECT_EQ(strokes[0].segments[1], 102);
  EXPECT_EQ(strokes[1].color, ReportRgb(0, 0, 0));
  // A stroke width of 0 is drawn as 1.
  EXPECT_EQ(strokes[1].width, 1);
  // The line runs across the middle of its box: y is 100 + 0 + 8 / 2 = 104, and x goes from 36 +
  // 200 = 236 to 236 + 50 = 286.
  EXPECT_EQ(strokes[1].segments, (std::vector<double>{236, 104, 286, 104}));
}

TEST_F(ReportRenderTest, PhotosWithAndWithoutTheHeaderAreFittedAndNullShowsTheCross) {
  RecordingSurface s;
  RenderReportPage(&d, &pages.pages[0], &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s);
  std::vector<RecordedOp> images;
  int crosses = 0;
  for (const RecordedOp& op : s.ops) {
    if (op.kind == RecordedOp::Image) images.push_back(op);
    // The crosses are told from other strokes by their width of 0.5, so another stroke of that
    // width on this page would upset the count below.
    if (op.kind == RecordedOp::Stroke && op.width == 0.5) ++crosses;
  }
  // Page 1 lists Central (rows 5, 10, ...) then East (rows 1, 6, ...): row 1 is East's first.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].imageWidth, 200);
  EXPECT_EQ(images[0].width, 32);  // 200 x 100 into 40 x 16
  EXPECT_EQ(images[0].height, 16);
  // The scale is the smaller of 40 / 200 and 16 / 100, so 0.16 gives 32 x 16, and half of the 8
  // points left over moves the image 4 to the right.
  EXPECT_EQ(images[0].x, 36 + 400 + 4);
  int details = 0;
  for (const ReportPageItem& item : pages.pages[0].items) details += item.kind == kBandDetail;
  EXPECT_EQ(crosses, details - 1);

  // The photo without the header (row 2, South) is on a later page.
  bool tall = false;
  for (const ReportPage& page : pages.pages) {
    RecordingSurface p;
    RenderReportPage(&d, &page, &state, pages.page_count, pages.total_rows, source.get(), nullptr, &p);
    // The 50 x 100 photo is limited by the height too: 16 / 100 makes it 8 wide.
    for (const RecordedOp& op : p.ops) tall |= op.kind == RecordedOp::Image && op.imageWidth == 50 && op.width == 8;
  }
  EXPECT_TRUE(tall);
}

TEST_F(ReportRenderTest, EqualImagesOnAPageAreDecodedOnce) {
  sqlite3_exec(file.db, "UPDATE orders SET photo = (SELECT photo FROM orders WHERE id = 2)", nullptr, nullptr, nullptr);
  RecordingSurface s;
  RenderReportPage(&d, &pages.pages[0], &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s);
  int images = 0;
  for (const RecordedOp& op : s.ops) images += op.kind == RecordedOp::Image;
  EXPECT_GT(images, 10);
  // The photos are equal bytes in separate records, so a single load for more than ten drawings
  // means that images are matched by content and not by row.
  EXPECT_EQ(s.imagesLoaded, 1);
}

TEST_F(ReportRenderTest, ImageFileFallbackAndMissingInputs) {
  const std::string png = DbbTest::NewFolder() + "/logo.png";
  DbbTest::WriteAll(png, ReportTest::TinyPng(10, 10, 0, 0, 0));
  // Index 3 is the photo widget, the last one RegionReport puts in the detail band.
  d.detail_band.widgets[3].image_src = Utf8ToUtf16(png);
  RecordingSurface s;
  RenderReportPage(&d, &pages.pages[0], &state, pages.page_count, pages.total_rows, source.get(), nullptr, &s);
  int squares = 0;
  // The 10 x 10 file is enlarged by 16 / 10 to 16 x 16. Row 1 keeps its own photo, drawn 32 wide,
  // and is not counted.
  for (const RecordedOp& op : s.ops) squares += op.kind == RecordedOp::Image && op.width == 16 && op.height == 16;
  EXPECT_GT(squares, 10);  // every NULL photo falls back to the file
  EXPECT_EQ(RenderReportPage(nullptr, &pages.pages[0], nullptr, 1, 1, nullptr, nullptr, &s), 0);
  EXPECT_EQ(RenderReportPage(&d, nullptr, nullptr, 1, 1, nullptr, nullptr, &s), 0);
}

TEST(ReportImages, AHeaderClaimingTooManyPixelsIsRefusedBeforeDecoding) {
  std::string huge = ReportTest::TinyPng(1, 1, 0, 0, 0);
  // Width and height are big-endian numbers at offsets 16 and 20, after the signature (8), the
  // chunk length (4) and its type (4). Setting bytes 17 and 21 to 1 makes both 0x00010000. The
  // header's checksum no longer matches, yet the sniffer still reports the size.
  for (int i = 16; i < 24; ++i) huge[size_t(i)] = i % 4 == 1 ? '\x01' : '\0';  // 65536 x 65536
  int64_t w = 0, h = 0;
  ASSERT_EQ(SniffImageBytes(huge, &w, &h), ImageFormat_Png);
  EXPECT_EQ(w, 65536);
  RecordingSurface recording;
  EXPECT_EQ(recording.LoadImage(huge, &w, &h), 0);
  PdfSurface pdf(595, 842);
  EXPECT_EQ(pdf.LoadImage(huge, &w, &h), 0);
  // Broken pictures are refused before the PDF library sees them (its decoder would end the
  // program): cut short, image data that fails its check with chunk checksums made right, a
  // chunk checksum that is wrong.
  const std::string good = ReportTest::TinyPng(30, 20, 9, 9, 9);
  EXPECT_TRUE(PngSoundForEmbedding(good));
  std::string flipped = good;
  // The IHDR chunk fills bytes 8 to 32, so IDAT has its length at 33, its type at 37 and its data
  // at 41. Byte 43 follows the two-byte zlib header.
  flipped[43] = char(flipped[43] ^ 0x55);  // inside IDAT's data, which starts at 41
  // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is
  // signed.
  const uint32_t idatLength = (uint32_t(uint8_t(good[33])) << 24) | (uint32_t(uint8_t(good[34])) << 16) |
                              (uint32_t(uint8_t(good[35])) << 8) | uint32_t(uint8_t(good[36]));
  // A chunk checksum covers the type and the data but not the length, hence the start at 37 and
  // the 4 extra bytes. With it renewed, only inflating the data can reveal the damage.
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(flipped.data() + 37), idatLength + 4));
  for (int i = 0; i < 4; ++i) flipped[41 + idatLength + size_t(i)] = char((crc >> (24 - 8 * i)) & 255);
  std::string badCrc = good;
  // Byte 29 is the first of IHDR's checksum, after 13 bytes of data that start at 16.
  badCrc[29] = char(badCrc[29] ^ 1);
  for (const std::string& broken : {good.substr(0, 45), flipped, badCrc}) {
    EXPECT_FALSE(PngSoundForEmbedding(broken));
    EXPECT_EQ(pdf.LoadImage(broken, &w, &h), 0);
    // A refusal must leave the document usable, as the same surface has to accept a good picture
    // at the end.
    EXPECT_TRUE(pdf.ok());
  }
  // A JPEG whose frame header is cut short, or that has no scan, is not embedded.
  const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x05\x00\x09\x03", 18);
  EXPECT_EQ(pdf.LoadImage(jpeg, &w, &h), 0);
  EXPECT_TRUE(pdf.ok());
  EXPECT_GT(pdf.LoadImage(ReportTest::TinyPng(3, 2, 9, 9, 9), &w, &h), 0);
  EXPECT_EQ(w, 3);
  EXPECT_TRUE(pdf.ok());
}

TEST(FitImageInBox, KeepsTheAspectCentredAndEnlargesSmallImages) {
  struct Case {
    double iw, ih, x, y, w, h;
    int64_t ok;
  } cases[] = {{200, 200, 25, 0, 50, 50, 1}, {10, 10, 25, 0, 50, 50, 1}, {400, 100, 0, 12.5, 100, 25, 1},
               {0, 10, 0, 0, 0, 0, 0}};
  // The box is 100 x 50, so 400 x 100 is scaled by 0.25 to 100 x 25 with 12.5 above it. An image
  // without width returns 0 and sets the outputs to 0, replacing the -1 they start with.
  for (const Case& c : cases) {
    double x = -1, y = -1, w = -1, h = -1;
    EXPECT_EQ(FitImageInBox(0, 0, 100, 50, c.iw, c.ih, &x, &y, &w, &h), c.ok);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
    EXPECT_DOUBLE_EQ(w, c.w);
    EXPECT_DOUBLE_EQ(h, c.h);
  }
  double x = 7;
  EXPECT_EQ(FitImageInBox(0, 0, 100, 50, 1, 1, &x, nullptr, nullptr, nullptr), 0);
  // A null output is handled differently from an empty image: the outputs that were given stay
  // untouched.
  EXPECT_EQ(x, 7);
}

TEST(SniffImageBytes, ReadsPngAndJpegSizesAndRefusesOtherBytes) {
  int64_t w = 0, h = 0;
  EXPECT_EQ(SniffImageBytes(ReportTest::TinyPng(7, 3, 1, 2, 3), &w, &h), ImageFormat_Png);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  // Start marker, an APP0 segment of 4 bytes, a baseline frame of 9 x 5 with three components.
  const std::string jpeg =
      std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x05\x00\x09\x03", 18) +
      std::string(9, '\x01');
  EXPECT_EQ(SniffImageBytes(jpeg, &w, &h), ImageFormat_Jpeg);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 5);
  // The cuts fall at telling places: 12 bytes of JPEG stop before the frame's size, 20 bytes hold
  // the size but not the whole 17-byte segment, and 20 bytes of PNG hold the width without the
  // height. The last input has a segment length of 0, less than the length field itself takes.
  for (const std::string& bad : {std::string("GIF89a"), jpeg.substr(0, 12), jpeg.substr(0, 20), ReportTest::TinyPng(1, 1, 0, 0, 0).substr(0, 20),
                                 std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)})
    EXPECT_EQ(SniffImageBytes(bad, &w, &h), ImageFormat_Unknown);
}

}  // namespace
