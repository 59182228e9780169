// The print layout on a surface that records what is drawn: character wrapping at the usable
// width, page breaks, the footer, margins and font fallbacks; and the page estimate.
#include <gtest/gtest.h>

#include <set>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "view/print/print_layout.h"
#include "view/wiring/view_settings.h"

namespace {

// Every character is `charWidth` points wide and text 10 high; pages are W x H points.
class RecordingSurface : public PrintSurface {
 public:
  struct Drawn {
    int page;
    double x, y;
    std::u16string text;
    int color, font;
  };
  double W = 612, H = 792, charWidth = 6;
  std::set<std::u16string> installed = {u"Consolas", u"Courier New", u"Mono"};
  std::vector<Drawn> drawn;
  std::vector<std::u16string> loads;
  // Handles start at 1 because LoadFont reports a missing face as 0. The color starts at -1, so
  // text drawn before SetColor is called does not pass for body text.
  int page = 1, color = -1, font = 0, nextFont = 1, freed = 0;

  double Width() override { return W; }
  double Height() override { return H; }
  int LoadFont(const std::u16string& face, double points) override {
    // The request is logged before the face is looked up, so refused faces show in `loads` too and
    // the order of fallbacks can be checked.
    loads.push_back(face + u"@" + Utf8ToUtf16(std::to_string(int(points))));
    return installed.count(face) ? nextFont++ : 0;
  }
  void FreeFont(int) override { ++freed; }
  void UseFont(int f) override { font = f; }
  void SetColor(int rgb) override { color = rgb; }
  double TextWidth(std::u16string_view t) override { return double(t.size()) * charWidth; }
  double TextHeight(std::u16string_view) override { return 10; }
  void DrawText(double x, double y, std::u16string_view t) override {
    drawn.push_back({page, x, y, std::u16string(t), color, font});
  }
  bool NewPage() override {
    ++page;
    return true;
  }
  // Body text is told apart from the footer by color alone: text drawn in color 0 is body, and the
  // footer uses kPrintFooterColor.
  std::vector<Drawn> Body() const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn)
      if (d.color == 0) out.push_back(d);
    return out;
  }
};

// Owns the sessions its tests make. TearDown destroys them while `tab_`, which they were created
// with, is still alive, and puts the global tab size back to 4.
class PrintLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    G_TabSize = 4;
  }
  EditorSession* Session(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    sessions_.push_back(s);
    return s;
  }
  TabContext tab_;
  std::vector<EditorSession*> sessions_;
};

TEST_F(PrintLayoutTest, AnEmptyDocumentIsOnePageWithOnlyItsFooter) {
  RecordingSurface out;
  int64_t pages = 0;
  ASSERT_EQ(RenderDocumentPages(out, Session(u""), u"notes.txt", 36, 0, 0, 72, 72, &pages, u""), 1);
  EXPECT_EQ(pages, 1);
  ASSERT_EQ(out.drawn.size(), 2u);
  EXPECT_EQ(out.drawn[0].text, u"notes.txt");
  EXPECT_EQ(out.drawn[0].x, 36);
  EXPECT_EQ(out.drawn[0].y, 792 - 36);
  EXPECT_EQ(out.drawn[1].text, u"Page 1");
  // "Page 1" is 6 characters of 6 points, 36 in all, so it starts at 612 - 36 - 36 = 540.
  EXPECT_EQ(out.drawn[1].x, 612 - 36 - 6 * 6);  // ends at the right margin
  EXPECT_EQ(out.drawn[1].color, kPrintFooterColor);
  EXPECT_EQ(out.freed, 2);
}

TEST_F(PrintLayoutTest, ALongLineWrapsByCharactersAtTheUsableWidth) {
  RecordingSurface out;
  out.W = 80 * 6 + 72;  // 80 characters of usable width
  ASSERT_EQ(RenderDocumentPages(out, Session(std::u16string(1000, u'x')), u"t", 36, 0, 0, 72, 72, nullptr, u""), 1);
  const auto body = out.Body();
  // 1000 characters make 12 full rows of 80 and a last one of 40.
  ASSERT_EQ(body.size(), 13u);
  for (size_t i = 0; i + 1 < body.size(); ++i) EXPECT_EQ(body[i].text.size(), 80u);
  EXPECT_EQ(body.back().text.size(), 40u);
  EXPECT_EQ(body[1].y - body[0].y, 12.0);  // "Mg" 10 high x 1.2
  // A continuation row starts at the left margin, with no indent.
  EXPECT_EQ(body[5].x, 36);
}

TEST_F(PrintLayoutTest, PagesBreakBeforeTheTextBottomAndATrailingEmptyLineAddsNone) {
  RecordingSurface out;
  // The height is 210 and text must end at 210 - 36 - 18 = 156. Rows are 12 high from 36 down, so
  // the tenth spans 144 to 156 and an eleventh would run over.
  out.H = 36 + 36 + 18 + 12 * 10;  // exactly ten rows fit
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"row\n";  // 20 rows and an empty last line
  int64_t pages = 0;
  ASSERT_EQ(RenderDocumentPages(out, Session(text), u"t", 36, 0, 0, 72, 72, &pages, u""), 1);
  // The 20 rows fill both pages exactly, so a row for the empty last line would show up as a third
  // page.
  EXPECT_EQ(pages, 2);
  const double bottom = out.H - 36 - 18;
  for (const auto& d : out.Body()) EXPECT_LE(d.y + 12, bottom + 1e-9);
  int footers = 0;
  for (const auto& d : out.drawn)
    if (d.text.rfind(u"Page ", 0) == 0) ++footers;
  EXPECT_EQ(footers, 2);
  EXPECT_EQ(out.Body().back().page, 2);
}

TEST_F(PrintLayoutTest, MarginsFollowThePrintableOffsetAndFontsFallBack) {
  // The offset is in device units: 150 at 600 per inch is 18 points, which comes off the wanted
  // 36. In the next case the offset is 120 points, more than the margin, and the result stops at
  // 0.
  EXPECT_EQ(PrintableMarginPt(36, 150, 600), 18);  // a quarter inch
  EXPECT_EQ(PrintableMarginPt(36, 1000, 600), 0);
  EXPECT_EQ(PrintableMarginPt(36, 18, 0), 18);     // no resolution counts as 72
  RecordingSurface out;
  ASSERT_EQ(RenderDocumentPages(out, Session(u"a\tb"), u"t", 36, 150, 150, 600, 600, nullptr, u"NoSuchFace"), 1);
  EXPECT_EQ(out.Body()[0].x, 18);
  EXPECT_EQ(out.Body()[0].y, 18);
  // The tab after "a" fills columns 1 to 3 at a tab size of 4, so "b" lands in column 4.
  EXPECT_EQ(out.Body()[0].text, u"a   b");
  // The face asked for is tried first, then Consolas at the same size.
  EXPECT_EQ(out.loads[0], u"NoSuchFace@10");
  EXPECT_EQ(out.loads[1], u"Consolas@10");
  RecordingSurface none;
  // With no face installed each LoadFont gives 0, and rendering has to give up before it draws.
  none.installed.clear();
  EXPECT_EQ(RenderDocumentPages(none, Session(u"x"), u"t", 36, 0, 0, 72, 72, nullptr, u""), 0);
  EXPECT_TRUE(none.drawn.empty());
}

TEST_F(PrintLayoutTest, TooSmallPagesAndNoSessionRenderNothing) {
  // The last two cases pass the first two limits but leave too little inside the margins: 49
  // points of width, or 20 points of text height, which is refused although one row of 12 would
  // fit.
  struct Case {
    double w, h;
  } cases[] = {{99, 792}, {612, 99}, {36 + 36 + 49, 792}, {612, 36 + 36 + 18 + 20}};
  for (const Case& c : cases) {
    RecordingSurface out;
    out.W = c.w;
    out.H = c.h;
    EXPECT_EQ(RenderDocumentPages(out, Session(u"x"), u"t", 36, 0, 0, 72, 72, nullptr, u""), 0) << c.w << "x" << c.h;
    EXPECT_TRUE(out.drawn.empty());
  }
  RecordingSurface out;
  EXPECT_EQ(RenderDocumentPages(out, nullptr, u"t", 36, 0, 0, 72, 72, nullptr, u""), 0);
}

TEST_F(PrintLayoutTest, TheEstimateCountsEightyCharacterRowsAtAFourteenPointPitch) {
  // Letter at 600 dpi: 792 points high, (792 - 90) / 14 = 50 lines a page.
  PrintEstimate e = EstimatePrintPages(Session(u""), 6600, 600, 4);
  EXPECT_EQ(e.lines, 1);
  EXPECT_EQ(e.printedRows, 1);
  EXPECT_EQ(e.linesPerPage, 50);
  EXPECT_EQ(e.pages, 1);
  e = EstimatePrintPages(Session(std::u16string(8000, u'y')), 6600, 600, 4);
  // A line counts its length / 80 + 1 rows, so 8000 characters give 101, not 100, just as an empty
  // line gives 1.
  EXPECT_EQ(e.printedRows, 101);
  EXPECT_EQ(e.linesPerPage, 50);
  // Tabs are expanded before the division: one tab at size 80 is 80 columns, hence 80 / 80 + 1 = 2
  // rows.
  EXPECT_EQ(EstimatePrintPages(Session(u"\t"), 6600, 600, 80).printedRows, 2);
  // A page of 9 usable lines or fewer counts 50; one under 50 points of height counts 700.
  EXPECT_EQ(EstimatePrintPages(Session(u""), 120 * 600 / 72 + 600, 600, 4).linesPerPage, 50);
  EXPECT_EQ(EstimatePrintPages(Session(u""), 10, 600, 4).linesPerPage, 50);
  std::u16string big;
  // The newline after the last "l" opens one more empty line, which makes 5051 lines, just over
  // 101 pages of 50.
  for (int i = 0; i < 5050; ++i) big += u"l\n";
  e = EstimatePrintPages(Session(big), 6600, 600, 4);
  EXPECT_EQ(e.lines, 5051);
  EXPECT_GT(e.pages, kPrintConfirmPages);
}

}  // namespace
