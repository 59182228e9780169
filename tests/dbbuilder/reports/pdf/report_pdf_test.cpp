// PDF export read back the way other programs read it (pdfinfo, pdftotext, pdftoppm), and every
// outcome of the export command: cancel, missing folder, locked target, a page the PDF library
// refuses, success. A failed export leaves the old file as it was and no temp file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/pdf/report_pdf.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/render/report_surface.h"
#include "tests/dbbuilder/reports/render/report_fixture.h"

namespace {

using namespace Dbb;
using DbbTest::U8;

// Builds a preview over a database table, writes it as a PDF into a new folder and runs
// command-line tools on the file to compare pages, words, boxes and pixel colours. The fixture
// replaces two program-wide hooks, the save requester and the message box: a test sets the answer
// beforehand and reads the recorded question and boxes afterwards. ExportReportPdf goes through
// those hooks, while RenderReportPdf is handed its path. The tests at the end use the surface and
// the library check without the fixture. This helper returns a folder's names sorted, so that a
// leftover file shows in a plain comparison.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The source and the preview are released by their own functions, so the smart pointers need these
// deleters instead of delete.
struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};
struct PreviewFree {
  void operator()(ReportPreview* p) const { FreeReportPreview(p); }
};

class ReportPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The requester records what it was asked and returns the prepared answer. An empty answer
    // stands for a cancelled dialog.
    G_ReportSaveRequester = [this](int64_t, const std::u16string& title, const std::u16string& file,
                                   const std::u16string& filter) {
      asked = U8(title) + "|" + U8(file) + "|" + U8(filter);
      return answer;
    };
    // The icon number ends the recorded text; the tests expect 0 for success and 2 for an error.
    G_DbbMessageBox = [this](const std::u16string& title, const std::u16string& text, int icon) {
      boxes.push_back(U8(title) + "|" + U8(text) + "|" + std::to_string(icon));
    };
    ReportTest::FillOrders(file.db);
    source.reset(DbbTableSource_New(file.db, u"orders"));
    // The definition may be local because the preview keeps its own copy.
    const ReportDefinition d = ReportTest::RegionReport();
    preview.reset(NewReportPreview(&d, source.get()));
    // A preview with window -1 asks for no path, so the export tests need a window number here.
    preview->window = 1;
    // The pages have to be built before an export, since rendering draws the preview's page set.
    RebuildPreviewPages(preview.get(), u"", 1);
    dir = DbbTest::NewFolder();
  }
  void TearDown() override {
    // Both hooks capture this fixture, so they must be cleared before it is destroyed.
    G_ReportSaveRequester = nullptr;
    G_DbbMessageBox = nullptr;
  }
  // Members are destroyed in reverse order: the preview goes first, then the source it reads, then
  // the database under both. Moving this declaration down would close the database too early.
  DbbTest::TestDb file{""};
  std::unique_ptr<DbbTableSource, SourceFree> source;
  std::unique_ptr<ReportPreview, PreviewFree> preview;
  std::string dir, asked;
  std::u16string answer;
  std::vector<std::string> boxes;
};

TEST_F(ReportPdfTest, TheFileReadsBackWithEveryPageAndText) {
  ASSERT_FALSE(ReportFontFile().empty());
  const std::string path = dir + "/sales.pdf";
  answer = Utf8ToUtf16(path);
  ASSERT_EQ(ExportReportPdf(preview.get()), 1) << U8(preview->pdf_message);
  EXPECT_EQ(asked, "Export PDF Report|report.pdf|PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "PDF Export Complete|Report successfully exported to " + path + "|0");
  EXPECT_TRUE(preview->pdf_message.empty());

  const std::string info = ReportTest::CommandOutput("pdfinfo '" + path + "' 2>/dev/null");
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595 x 842 pts"), std::string::npos) << info;
  // With -layout, the words of one printed row stay on one text line, which the search for
  // customers below relies on. The lone dash sends the text to standard output.
  const std::string text = ReportTest::CommandOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
  for (const char* expected : {"Report", "PAGE HEADER - Table: orders", "Page 2 of 5",
                               "GROUP [group_header 0]: North (Continued)", "Subtotal for [North]: 1234.50",
                               "GRAND TOTAL (Rows: 103):", "Grüße Ωmega ✓"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;

  // The customers in report order: region, then rowid.
  std::vector<std::string> expected, seen;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(file.db, "SELECT customer FROM orders ORDER BY region, rowid", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) expected.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // A customer row is known by its first word. The one name with spaces is cut to its first word
    // by the stream, so the full name is put back before comparing. Headers and totals match
    // neither form and are skipped.
    if (first.rfind("cust", 0) == 0 || first == "Grüße") seen.push_back(first == "Grüße" ? "Grüße Ωmega ✓" : first);
  }
  // Comparing the whole sequence catches a row that is lost, printed twice or out of order at a
  // page break.
  EXPECT_EQ(seen, expected);

  // The pages render as pictures (pdftoppm reads every object of the file).
  EXPECT_EQ(ReportTest::CommandOutput("pdftoppm -r 60 -f 1 -l 2 -png '" + path + "' '" + dir + "/page' 2>/dev/null && echo ok"), "ok\n");
  // The tool puts the page number in the file name, with a single digit for a document of five
  // pages.
  EXPECT_TRUE(DbbTest::Exists(dir + "/page-1.png"));
  EXPECT_TRUE(DbbTest::Exists(dir + "/page-2.png"));
}

TEST_F(ReportPdfTest, FailuresLeaveTheTargetAsItWas) {
  const std::string old = dir + "/old.pdf";
  DbbTest::WriteAll(old, "old bytes");
  // Each row brings about one outcome: a cancelled dialog, a missing folder, a read-only target or
  // an oversized page. The message is compared in full, and box tells whether the user sees it
  // too.
  struct Case {
    std::string path;
    bool cancel, readOnly, hugePage;
    std::string message;
    bool box;
  } cases[] = {
      {"", true, false, false, "PDF export canceled: no output path specified.", false},
      {dir + "/missing/r.pdf", false, false, false,
       "Cannot export PDF: directory does not exist or is unwritable ('" + dir + "/missing/')", true},
      {old, false, true, false, "Cannot export PDF: target file is locked or unwritable ('" + old + "')", true},
      {old, false, false, true, "PDF export failed during vector generation for path: " + old, true},
  };
  for (const Case& c : cases) {
    boxes.clear();
    answer = Utf8ToUtf16(c.path);
    // The mode is set in every round, so the read-only row does not carry over into the next one.
    chmod(old.c_str(), c.readOnly ? 0444 : 0640);
    // The pages are not rebuilt after this change, so the huge width matters only when the PDF is
    // drawn. The other rows put 595 back.
    preview->definition.page_setup.width = c.hugePage ? 20000 : 595;
    EXPECT_EQ(ExportReportPdf(preview.get()), 0) << c.message;
    EXPECT_EQ(U8(preview->pdf_message), c.message);
    EXPECT_EQ(boxes.size(), c.box ? 1u : 0u) << c.message;
    // A failed expectation does not end the test, so the list is checked again before its first
    // element is read.
    if (c.box && !boxes.empty()) {
      EXPECT_EQ(boxes[0], "PDF Export Error|" + c.message + "|2");
    }
    EXPECT_EQ(DbbTest::ReadAll(old), "old bytes") << c.message;
    // A single name in the folder shows that no temp file stayed behind and that the missing
    // folder was not created.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"old.pdf"}) << c.message;
  }
  // Without a window nothing is asked and no box is shown.
  boxes.clear();
  preview->window = -1;
  // A usable path is prepared on purpose: the cancelled result shows that the requester was not
  // called.
  answer = Utf8ToUtf16(old);
  EXPECT_EQ(ExportReportPdf(preview.get()), 0);
  EXPECT_EQ(U8(preview->pdf_message), "PDF export canceled: no output path specified.");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportPdfTest, ReplacingKeepsTheModeAndAnEmptyReportWritesNothing) {
  const std::string path = dir + "/keep.pdf";
  DbbTest::WriteAll(path, "old");
  // Owner-only access makes it visible if the replaced file came out with other permissions.
  chmod(path.c_str(), 0600);
  EXPECT_EQ(RenderReportPdf(&preview->definition, &preview->pages, &preview->state, Utf8ToUtf16(path),
                            source.get()),
            1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(DbbTest::ReadAll(path).substr(0, 5), "%PDF-");

  // A page set without pages makes rendering return 0, and no file appears at the path.
  ReportPageSet none;
  EXPECT_EQ(RenderReportPdf(&preview->definition, &none, nullptr, Utf8ToUtf16(dir + "/none.pdf"), nullptr), 0);
  EXPECT_FALSE(DbbTest::Exists(dir + "/none.pdf"));
}

// One word with its box in points, y counted down from the top of the page, and its page counted
// from 1.
struct PdfWord {
  double x0, y0, x1, y1;
  std::string text;
  int page;
};

// The words pdftotext -bbox reads from the file, with their boxes and pages.
std::vector<PdfWord> WordsOf(const std::string& path) {
  const std::string xml = ReportTest::CommandOutput("pdftotext -bbox '" + path + "' - 2>/dev/null");
  // The raw string needs its own delimiter because the pattern itself contains a bracket followed
  // by a quote. Groups 1 to 4 are the box and group 5 is the text.
  static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  int page = 0;
  size_t at = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it) {
    // Counts the page tags that stand before this word; at remembers the last one counted so that
    // none counts twice. With tags at 100 and 900, a word at 300 gets page 1 and a word at 950
    // gets page 2. Pages without words are counted as well.
    for (size_t p = xml.find("<page ", at); p != std::string::npos && p < size_t(it->position()); p = xml.find("<page ", p + 1)) {
      ++page;
      at = p + 1;
    }
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5], page});
  }
  return words;
}

// Footer and summary widgets print their totals once, at their place: the band's opening line no
// longer repeats them, so no word of the PDF lies on another.
TEST_F(ReportPdfTest, FooterAndSummaryWidgetsPrintTheirTotalsOnceAndNothingOverlaps) {
  ReportDefinition d = ReportTest::RegionReport();
  ReportWidget total;
  total.type = kWidgetAggregate;
  total.agg_func = kAggSum;
  total.agg_column = u"amount";
  total.column_name = u"amount";
  total.x = 300;
  total.y = 2;
  total.width = 120;
  total.height = 14;
  // The same widget sits in both bands, so the group footer prints the group's sum and the summary
  // prints the sum of the whole report.
  d.group_footer_bands[0].widgets = {total};
  d.summary_band.widgets = {total};
  // The fixture's preview holds a copy of the plain definition, so the changed one needs a new
  // preview and new pages.
  preview.reset(NewReportPreview(&d, source.get()));
  RebuildPreviewPages(preview.get(), u"", 1);
  const std::string path = dir + "/totals.pdf";
  ASSERT_EQ(RenderReportPdf(&preview->definition, &preview->pages, &preview->state, Utf8ToUtf16(path), source.get()),
            1);
  EXPECT_NE(ReportTest::CommandOutput("pdfinfo '" + path + "' 2>/dev/null").find("Pages:           5"),
            std::string::npos);
  const std::vector<PdfWord> words = WordsOf(path);
  // With no words, the loops below would pass without checking anything.
  ASSERT_FALSE(words.empty());
  int subtotals = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const PdfWord& a = words[i];
    if (a.text == "Subtotal") {
      ++subtotals;
      // The opening line ends with the group's name: "Subtotal for [North]:".
      ASSERT_LT(i + 2, words.size());
      EXPECT_EQ(words[i + 2].text.back(), ':') << words[i + 2].text;
    }
    for (size_t j = i + 1; j < words.size(); ++j) {
      const PdfWord& b = words[j];
      // Two boxes overlap when they cross in both directions by more than half a point. A word
      // ending at x 50 and one starting at 49.7 only touch, since 49.7 is not below 49.5.
      const bool overlap = a.page == b.page && a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 &&
                           b.y0 < a.y1 - 0.5;
      EXPECT_FALSE(overlap) << "page " << a.page << ": \"" << a.text << "\" at " << a.x0 << "," << a.y0 << " and \""
                            << b.text << "\" at " << b.x0 << "," << b.y0;
    }
  }
  EXPECT_EQ(subtotals, 5);
  // North's total stands once, where its widget is.
  const auto north = std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "1234.50"; });
  EXPECT_EQ(north, 1);
}

// Texts take their own colour and size wherever the one before left the page's state: back
// to an earlier colour on the same page, and the same colour again on a new page.
TEST(PdfSurfaceStyle, EveryTextHasItsColourOnEveryPage) {
  const std::string dir = DbbTest::NewFolder();
  const std::string path = dir + "/style.pdf";
  {
    PdfSurface pdf(200, 100);
    const auto text = [&](double points, uint32_t color, double x, double y) {
      pdf.SelectFont(points);
      pdf.SetColor(color);
      pdf.MoveTo(x, y);
      pdf.DrawText(u"MM");
    };
    const uint32_t red = ReportRgb(255, 0, 0), blue = ReportRgb(0, 0, 255);
    // The page is 200 by 100 with y running down, so its quarters meet at 100, 50. These three
    // texts land in the upper left, lower left and lower right.
    text(40, red, 10, 5);
    text(40, blue, 10, 55);
    text(30, red, 120, 55);
    ASSERT_TRUE(pdf.NewPage());
    // The size and colour equal those of the last text on the first page. A PDF page starts with
    // its own default state, so leaving them out as unchanged would lose the red.
    text(30, red, 10, 5);
    text(40, blue, 120, 55);
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    std::string bytes;
    // The surface hands its bytes to the callback, which appends them so that they may come in
    // several pieces.
    ASSERT_TRUE(pdf.Finish([&](const void* b, size_t n) {
      bytes.append(static_cast<const char*>(b), n);
      return true;
    }));
    DbbTest::WriteAll(path, bytes);
  }
  // At 72 dots per inch one point becomes one pixel, so the picture is 200 by 100.
  ASSERT_EQ(ReportTest::CommandOutput("pdftoppm -r 72 '" + path + "' '" + dir + "/p' 2>/dev/null && echo ok"),
            "ok\n");
  // The colours found in each quarter of a page: 'r' red, 'b' blue.
  const auto quarters = [&](const std::string& file) {
    const std::string ppm = DbbTest::ReadAll(file);
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    std::string found[4];
    // An unreadable picture gives an empty list, which fails the comparison below.
    if (magic != "P6" || w < 2 || h < 2) return std::vector<std::string>();
    // In this format a single whitespace byte separates the last header number from the pixel
    // bytes.
    const size_t start = size_t(in.tellg()) + 1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t at = start + (size_t(y) * size_t(w) + size_t(x)) * 3;
        if (at + 2 >= ppm.size()) break;
        // Without the cast a byte of 255 could read as -1 where char is signed.
        const int r = static_cast<unsigned char>(ppm[at]), g = static_cast<unsigned char>(ppm[at + 1]),
                  b = static_cast<unsigned char>(ppm[at + 2]);
        // The wide gap between 80 and 180 leaves out white paper and the blended pixels at the
        // edges of letters.
        const char kind = r > 180 && g < 80 && b < 80 ? 'r' : b > 180 && r < 80 && g < 80 ? 'b' : 0;
        // The quarters are numbered upper left, upper right, lower left, lower right. Pixel 130,
        // 60 gives 1 x 2 + 1 = 3, the lower right.
        std::string& q = found[(y >= h / 2) * 2 + (x >= w / 2)];
        if (kind && q.find(kind) == std::string::npos) q += kind;
      }
    }
    return std::vector<std::string>(found, found + 4);
  };
  EXPECT_EQ(quarters(dir + "/p-1.ppm"), (std::vector<std::string>{"r", "", "b", "r"}));
  EXPECT_EQ(quarters(dir + "/p-2.ppm"), (std::vector<std::string>{"r", "", "", "b"}));
}

// The PDF library is looked for the way the other run-time libraries are; the export road asks
// at its start and a missing one is named in a sentence.
TEST(PdfLibrary, AMissingLibraryIsNamedInASentence) {
  // An empty text means no problem, so this line needs the PDF library on the machine that runs
  // the test.
  EXPECT_EQ(PdfLibraryProblem(), "");
  EXPECT_EQ(PdfLibraryProblemFor("libhpdf-0.0.0.so"),
            "PDF export is not available: libhpdf-0.0.0.so is not installed in the system's library folders.");
}

}  // namespace
