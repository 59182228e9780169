// The texts and geometry of attachment fields without a window: byte sizes at the unit
// boundaries, the fit of a preview into its box, the name a save requester proposes for a stored
// name that would point elsewhere, and the first of the dropped paths.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "dbbuilder/forms/attach/attachment_texts.h"

namespace {

using namespace Dbb;

TEST(AttachmentTexts, ByteSizesChangeUnitAtEachBinaryBoundary) {
  const struct {
    int64_t bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0 B"},           {1023, u"1023 B"},          {1024, u"1.0 KB"},          {1536, u"1.5 KB"},
      {1048575, u"1024.0 KB"}, {1048576, u"1.0 MB"},     {1073741823, u"1024.0 MB"}, {1073741824, u"1.00 GB"},
      {int64_t(5) << 40, u"5120.00 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(DBB_FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(AttachmentTexts, APreviewKeepsItsAspectAndIsCentredInTheBox) {
  double x = -1, y = -1, w = -1, h = -1;
  // A wide image in a square box: full width, centred vertically.
  ASSERT_EQ(FitImageRect(4, 4, 100, 100, 200, 100, &x, &y, &w, &h), 1);
  EXPECT_DOUBLE_EQ(x, 4);
  EXPECT_DOUBLE_EQ(w, 100);
  EXPECT_DOUBLE_EQ(h, 50);
  EXPECT_DOUBLE_EQ(y, 4 + 25);
  // A small image grows to fit, a tall one centres horizontally.
  ASSERT_EQ(FitImageRect(0, 0, 392, 56, 10, 20, &x, &y, &w, &h), 1);
  EXPECT_DOUBLE_EQ(h, 56);
  EXPECT_DOUBLE_EQ(w, 28);
  EXPECT_DOUBLE_EQ(x, (392 - 28) / 2.0);
  EXPECT_DOUBLE_EQ(y, 0);
  // Nothing to fit: the box's origin with size 0.
  EXPECT_EQ(FitImageRect(7, 9, 100, 100, 0, 10, &x, &y, &w, &h), 0);
  EXPECT_DOUBLE_EQ(x, 7);
  EXPECT_DOUBLE_EQ(y, 9);
  EXPECT_DOUBLE_EQ(w, 0);
  EXPECT_EQ(FitImageRect(0, 0, -4, 100, 10, 10, &x, &y, &w, &h), 0);
  EXPECT_EQ(FitImageRect(0, 0, 100, 100, 10, 10, nullptr, &y, &w, &h), 0);
}

TEST(AttachmentTexts, ASaveCopyProposesOnlyTheLastComponentOfTheStoredName) {
  const struct {
    std::u16string stored;
    const char16_t* proposed;
  } cases[] = {
      {u"photo.png", u"photo.png"},
      {u"../../x.sh", u"x.sh"},
      {u"/etc/passwd", u"passwd"},
      {u"C:\\Users\\a\\report.pdf", u"report.pdf"},
      {u"", u"attachment"},
      {u"folder/", u"attachment"},
      {u"..", u"attachment"},
      {std::u16string(u"a\0b.txt", 7), u"ab.txt"},
      {std::u16string(u"\0", 1), u"attachment"},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentCopyName(c.stored), c.proposed) << Utf16ToUtf8(c.stored);
}

TEST(AttachmentTexts, TheFirstDroppedPathIsTrimmedAndBlankOnesCountAsNone) {
  EXPECT_EQ(FirstDroppedPath({}), u"");
  EXPECT_EQ(FirstDroppedPath({u"/tmp/a.png", u"/tmp/b.png"}), u"/tmp/a.png");
  EXPECT_EQ(FirstDroppedPath({u"  /tmp/my file.png\r "}), u"/tmp/my file.png");
  EXPECT_EQ(FirstDroppedPath({u" \r\t", u"/tmp/b.png"}), u"");
}

}  // namespace
