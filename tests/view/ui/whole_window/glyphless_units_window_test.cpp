// A line holding units a font gives no glyph or no advance of their own (NUL bytes of a binary
// log, a form feed, the other controls, soft hyphens, zero-width and direction marks, separators,
// a byte-order mark inside the text) keeps one cell per unit on the canvas: a file read from disk
// by the real loader shows the text after them in the cells the caret, the selection and the find
// boxes use, pixel for pixel where a line with printable characters in their place shows it, and
// every such unit shows in its cell. With QUORVEX_SHOT_DIR set the window is saved there as
// glyphless_units.png.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"

namespace {

struct Grab {
  int width = 0, height = 0;
  std::vector<int> pixels;
  int At(int64_t x, int64_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Grab GrabCanvas() {
  QuorvexTest::MainWindowFixture::Pump();
  Grab g;
  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  if (image < 0) return g;
  g.width = Ui::ImageWidth(image);
  g.height = Ui::ImageHeight(image);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) g.pixels.push_back(Ui::GetImagePixel(image, x, y));
  Ui::FreeImage(image);
  return g;
}

struct Unit {
  const char* name;
  char16_t unit;
};

constexpr Unit kUnits[] = {
    {"NUL", 0x0000},
    {"start of heading", 0x0001},
    {"form feed", 0x000C},
    {"escape", 0x001B},
    {"unit separator", 0x001F},
    {"delete", 0x007F},
    {"next line", 0x0085},
    {"C1 0x9C", 0x009C},
    {"soft hyphen", 0x00AD},
    {"zero width space", 0x200B},
    {"left-to-right mark", 0x200E},
    {"line separator", 0x2028},
    {"paragraph separator", 0x2029},
    {"right-to-left override", 0x202E},
    {"word joiner", 0x2060},
    {"byte-order mark", 0xFEFF},
};

constexpr char16_t kTail[] = u"cdWXYZ=42";

// The rows of the file: an empty first line (the caret's, whose band the rows compared do not
// have), the reference line "ab...cdWXYZ=42", a line per unit ("ab", the unit three times, the
// tail), then a generated mix (fixed seed) of capitals and units and its reference with a dot for
// each unit.
struct Row {
  std::u16string shown;
  int64_t referenceRow;
};

std::vector<Row> MakeRows(std::u16string* file) {
  const std::u16string reference = u"ab..." + std::u16string(kTail);
  std::vector<Row> rows;
  for (const Unit& u : kUnits) rows.push_back({u"ab" + std::u16string(3, u.unit) + kTail, 1});
  std::mt19937 rng(20261230);
  std::u16string mix, mixReference;
  for (int i = 0; i < 60; ++i) {
    if (rng() % 3 == 0) {
      mix += kUnits[rng() % std::size(kUnits)].unit;
      mixReference += u'.';
    } else {
      const char16_t c = char16_t('A' + rng() % 26);
      mix += c;
      mixReference += c;
    }
  }
  rows.push_back({mix, int64_t(rows.size()) + 3});
  *file = u"\n" + reference + u"\n";
  for (const Row& r : rows) *file += r.shown + u"\n";
  *file += mixReference + u"\n";
  return rows;
}

std::u16string ReferenceText(const std::vector<Row>& rows, const Row& r) {
  return r.referenceRow == 1 ? u"ab..." + std::u16string(kTail) : [&] {
    std::u16string ref = r.shown;
    for (char16_t& c : ref)
      if (c < u'A' || c > u'Z') c = u'.';
    (void)rows;
    return ref;
  }();
}

class GlyphlessUnitsWindow : public QuorvexTest::MainWindowFixture {};

TEST_F(GlyphlessUnitsWindow, EveryUnitKeepsItsCellAndShows) {
  std::u16string text;
  const std::vector<Row> rows = MakeRows(&text);
  const std::string path = QuorvexTest::TestDir() + "/glyphless_units.txt";
  QuorvexTest::WriteBytes(path, Utf16ToUtf8(text));
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  const Grab g = GrabCanvas();
  QuorvexTest::SaveWindowShot("glyphless_units.png");
  const int64_t gutter = GetGutterWidthPx(s), cw = G_CharWidth, lh = G_LineHeight;
  ASSERT_GE(g.height, int64_t(rows.size() + 3) * lh) << "the canvas shows every line";
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    const std::u16string reference = ReferenceText(rows, r);
    SCOPED_TRACE(k < std::size(kUnits) ? kUnits[k].name : "the generated mix");
    const int64_t top = int64_t(k + 2) * lh, refTop = r.referenceRow * lh;
    const int background = g.At(gutter + 80 * cw, top);  // past the line's end
    for (size_t column = 0; column < r.shown.size(); ++column) {
      const int64_t left = gutter + int64_t(column) * cw;
      if (left + cw > g.width) break;
      if (r.shown[column] == reference[column]) {
        // The same character in the same cell: the same pixels as on the reference line.
        int differing = 0;
        for (int64_t y = 0; y < lh; ++y)
          for (int64_t x = left; x < left + cw; ++x) differing += g.At(x, top + y) != g.At(x, refTop + y);
        EXPECT_EQ(differing, 0) << "column " << column << " ('" << char(r.shown[column]) << "') is drawn off its cell";
      } else {
        int inked = 0;
        for (int64_t y = 0; y < lh; ++y)
          for (int64_t x = left; x < left + cw; ++x) inked += g.At(x, top + y) != background;
        EXPECT_GT(inked, 0) << "the unit at column " << column << " does not show";
      }
    }
  }
}

}  // namespace
