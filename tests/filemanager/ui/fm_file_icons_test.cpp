// The panel rows' icon cache: the key an extension files under, one image per key, and the cache
// asking the desktop again after it was released.
#include "filemanager/ui/draw/fm_file_icons.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"

namespace {

class FmFileIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    FM_ReleaseIcons();
  }
  void TearDown() override { FM_ReleaseIcons(); }
};

TEST_F(FmFileIcons, ExtensionsFileUnderOneLowerCaseDottedKey) {
  const struct {
    const char* extension;
    const char* key;
  } kCases[] = {{"PDF", ".pdf"}, {"pdf", ".pdf"}, {".pdf", ".pdf"}, {" Pdf\t", ".pdf"},
                {"", ".txt"},    {"  ", ".txt"},  {"tar.GZ", ".tar.gz"}};
  for (const auto& c : kCases) EXPECT_EQ(FmIconKey(c.extension), c.key) << '"' << c.extension << '"';
}

TEST_F(FmFileIcons, OneImagePerKeyAtTheRowsSizeUntilReleased) {
  const int pdf = FM_FileIcon("PDF", false, 16);
  ASSERT_GE(pdf, 0) << "the style's generic file icon stands in when the desktop theme has none";
  EXPECT_EQ(FM_FileIcon(".pdf", false, 16), pdf);
  EXPECT_EQ(Ui::ImageWidth(pdf), 16);
  EXPECT_EQ(Ui::ImageHeight(pdf), 16);
  const int folder = FM_FileIcon("", true, 16);
  ASSERT_GE(folder, 0);
  EXPECT_NE(folder, pdf);
  EXPECT_EQ(FM_FileIcon("ignored", true, 16), folder);

  // A new size (the display scale changed) makes the icons again at that size.
  const int bigger = FM_FileIcon("pdf", false, 24);
  ASSERT_GE(bigger, 0);
  EXPECT_EQ(Ui::ImageWidth(bigger), 24);
  EXPECT_FALSE(Ui::IsImage(folder));

  FM_ReleaseIcons();
  EXPECT_FALSE(Ui::IsImage(bigger));
  const int again = FM_FileIcon("pdf", false, 24);
  EXPECT_TRUE(Ui::IsImage(again));
  EXPECT_EQ(FM_FileIcon("", false, 0), -1);
}

}  // namespace
