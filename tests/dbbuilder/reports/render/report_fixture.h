// The report the rendering, PDF and preview tests draw: 103 orders in five regions with a title,
// page header, region groups (headers repeated on every page), three detail fields and a photo,
// subtotal footers without widgets, a summary and a page footer, on A4.
#pragma once

#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbbuilder/reports/model/report_definition.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/reports/report_test_rows.h"

namespace ReportTest {

// What a command prints on its standard output (the PDF tools read our files back).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// A PNG of w x h pixels in one colour (RGB, 8 bits), made here so the test needs no file.
inline std::string TinyPng(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 255);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < w; ++x) raw += {char(r), char(g), char(b)};
  }
  std::string packed(compressBound(uLong(raw.size())), '\0');
  uLongf packedSize = uLongf(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += {char(8), char(2), char(0), char(0), char(0)};
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

inline const std::vector<std::string>& Regions() {
  static const std::vector<std::string> r = {"Central", "East", "North", "South", "West"};
  return r;
}

// Rows are inserted region after region in turn, so the table's own order is not report order.
// North holds 21 rows summing to 1234.50; row 5 is "Grüße Ωmega ✓"; rows 1 and 2 carry a photo
// (with and without the embedded-attachment header), the others NULL.
inline void FillOrders(sqlite3* db, int rows = 103) {
  sqlite3_exec(db,
               "CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, customer TEXT, amount REAL, photo BLOB);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO orders (region, customer, amount, photo) VALUES (?, ?, ?, ?)", -1, &insert,
                     nullptr);
  int north = 0;
  for (int i = 1; i <= rows; ++i) {
    const std::string& region = Regions()[size_t(i % 5)];
    const std::string customer = i == 5 ? "Grüße Ωmega ✓" : "cust" + std::to_string(i);
    double amount = 10 + i;
    if (region == "North") amount = ++north < 21 ? 58.5 : 1234.5 - 58.5 * 20;
    sqlite3_bind_text(insert, 1, region.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, customer.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, amount);
    std::string photo;
    if (i == 1) photo = std::string("DBB\x01", 4) + TinyPng(200, 100, 200, 30, 30);
    if (i == 2) photo = TinyPng(50, 100, 30, 30, 200);
    if (photo.empty()) {
      sqlite3_bind_null(insert, 4);
    } else {
      sqlite3_bind_blob(insert, 4, photo.data(), int(photo.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
}

inline Dbb::ReportWidget FieldWidget(const std::u16string& column, double x, double y) {
  Dbb::ReportWidget w;
  w.type = Dbb::kWidgetField;
  w.column_name = column;
  w.x = x;
  w.y = y;
  w.width = 120;
  w.height = 14;
  return w;
}

inline Dbb::ReportDefinition RegionReport() {
  using namespace Dbb;
  ReportDefinition d;
  NewReportDefinition(&d, u"orders", u"");
  d.has_title = 1;
  d.title_band = Band(kBandTitle, 30);
  d.has_page_header = 1;
  d.page_header_band = Band(kBandPageHeader, 20);
  d.group_header_bands = {Group(kBandGroupHeader, u"region", 0, 20)};
  d.group_header_bands[0].repeat_on_every_page = 1;
  d.detail_band = Band(kBandDetail, 30);
  ReportWidget photo;
  photo.type = kWidgetImage;
  photo.column_name = u"photo";
  photo.x = 400;
  photo.y = 1;
  photo.width = 40;
  photo.height = 16;
  // Amount first: a footer without widgets sums the first detail column.
  d.detail_band.widgets = {FieldWidget(u"amount", 300, 2), FieldWidget(u"customer", 0, 0),
                           FieldWidget(u"region", 150, 2), photo};
  d.group_footer_bands = {Group(kBandGroupFooter, u"region", 0, 20)};
  d.has_page_footer = 1;
  d.page_footer_band = Band(kBandPageFooter, 20);
  d.has_summary = 1;
  d.summary_band = Band(kBandSummary, 30);
  return d;
}

}  // namespace ReportTest
