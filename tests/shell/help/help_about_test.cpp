// Help targets, the licences file, the About texts and box, favourites and the welcome links.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/document/document_hooks.h"
#include "platform/ui/input/ui_events.h"

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/help/about_box.h"
#include "shell/favorites/favorite_files.h"
#include "shell/help/help_docs.h"
#include "shell/help/product_links.h"
#include "shell/canvas/welcome_links.h"
#include "core/text/text_utf.h"
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The fixture lays out a small installation under a temporary root, with the program path in bin.
// Help and licence lookups start from that place, so the tests steer them by writing files around
// it.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("help_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder name depends only on the test name, so files from an earlier run have to go
    // first; they would change which file is found.
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    // Only the path matters here; no program file is created.
    program = (root / "bin" / "quorvex").string();
  }
  void TearDown() override {
    fs::remove_all(root);
    G_FavoriteFiles.clear();
    ResetWelcomeRecentLinks();
  }
  void Write(const fs::path& p, const std::string& text) {
    // An output stream does not create missing folders.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root;
  std::string program;
};

TEST_F(HelpTest, AnchorsAndTheOnlineFallback) {
  const std::u16string online = kOnlineDocumentationUrl;
  EXPECT_EQ(HelpDocumentTarget(u"", program), online);
  // The leading # is optional, and blanks around it are dropped as well.
  EXPECT_EQ(HelpDocumentTarget(u"#intro", program), HelpDocumentTarget(u"intro", program));
  EXPECT_EQ(HelpDocumentTarget(u"  # intro ", program), online + u"#intro");
  // The folder beside bin is found through "bin/..", and that part stays in the result unresolved,
  // so the expected path spells it the same way.
  Write(root / "data/help/index.html", "<html></html>");
  EXPECT_EQ(HelpDocumentTarget(u"intro", program), Utf8ToUtf16((root / "bin/../data/help/index.html").string()) + u"#intro");
  // Help below the program's own folder now wins over the one beside it, and an empty anchor adds
  // no # at the end.
  Write(root / "bin/data/help/index.html", "<html></html>");
  EXPECT_EQ(HelpDocumentTarget(u"", program), Utf8ToUtf16((root / "bin/data/help/index.html").string()));
}

// No browser installed: the desktop's handler ends with an error (or is not there at all), and
// the status bar names the address nobody could open.
TEST_F(HelpTest, AnAddressNoProgramOpensIsNamedInTheStatusBar) {
  std::u16string status;
  Document_Core::G_DocumentHooks.setStatusText = [&](const std::u16string& t) { status = t; };
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const fs::path tools = root / "tools";
  Write(tools / "xdg-open", "#!/bin/sh\nexit 3\n");
  // A freshly written file is not executable, and the script could not be started without this.
  fs::permissions(tools / "xdg-open", fs::perms::owner_all);
  const std::u16string address = u"https://example.invalid/plugins";
  setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  // The result 1 says only that the handler was started. Its exit code 3 is known later, so the
  // message arrives while events are processed.
  EXPECT_EQ(OpenAddressOrSay(address), 1);
  // Waits at most 1000 rounds of 10 ms, about ten seconds, and stops as soon as a message appears.
  for (int i = 0; i < 1000 && status.empty(); ++i) {
    Ui::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, u"No program could open " + address + u".");
  status.clear();
  // The folder "empty" does not exist, so nothing can be started. The call returns 0 and the
  // message is there at once, without a wait.
  setenv("PATH", (root / "empty").string().c_str(), 1);  // no handler at all
  EXPECT_EQ(OpenAddressOrSay(address), 0);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(status, u"No program could open " + address + u".");
  // The hook refers to the local status string and has to be gone before that string is.
  Document_Core::G_DocumentHooks.setStatusText = nullptr;
}

TEST_F(HelpTest, AnEmptyLicencesFileIsSkipped) {
  // The trailing slash matters, because the expected paths are made by appending to it.
  const std::string dir = (root / "bin").string() + "/";
  EXPECT_EQ(FindThirdPartyLicensesFile(dir), "");
  // The file in the first place exists but is empty, so the search goes on to data/third_party.
  // Once it has content, it wins again.
  Write(root / "bin/THIRD_PARTY_LICENSES.txt", "");
  Write(root / "bin/data/third_party/THIRD_PARTY_LICENSES.txt", "zlib: zlib licence\n");
  EXPECT_EQ(FindThirdPartyLicensesFile(dir), dir + "data/third_party/THIRD_PARTY_LICENSES.txt");
  Write(root / "bin/THIRD_PARTY_LICENSES.txt", "all\n");
  EXPECT_EQ(FindThirdPartyLicensesFile(dir), dir + "THIRD_PARTY_LICENSES.txt");
}

TEST_F(HelpTest, AboutNamesTheComponentsAsTheyReportThemselves) {
  const std::u16string line = AboutComponentsLine();
  // Only the leading part of each version is compared, so a smaller update of a library does not
  // fail the test.
  for (const char16_t* name : {u"cmark-gfm 0.", u"PCRE2-16 10.", u"SpiderMonkey JavaScript-C102", u"zlib 1.", u"libzstd 1."})
    EXPECT_NE(line.find(name), std::u16string::npos) << Utf16ToUtf8(line);
  const std::u16string copy = AboutCopyText();
  // Searching backwards from position 0 can only match at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(copy.rfind(u"Quorvex\r\n", 0), 0u);
  EXPECT_NE(copy.find(u"\r\nVersion: 1.2.0 (x64)\r\n"), std::u16string::npos);
  EXPECT_NE(copy.find(u"\r\nRegular expressions: PCRE2-16 "), std::u16string::npos);
}

TEST_F(HelpTest, TheAboutBoxCopiesItsTextAndCloses) {
  // Starting from an empty clipboard, the last check can pass only if the copy button did its
  // work.
  Ui::SetClipboardText(u"");
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 800, 600, u"Quorvex", Ui::Window_Invisible), 1);
  int opened = 0;
  // The clicks are made from inside the hook because the box is open only during the ShowAboutBox
  // call; the click on About_Close ends it.
  G_AboutBoxOpenedForTest = [&](int window) {
    ++opened;
    EXPECT_FALSE(Ui::IsWindowEnabled(1));  // the owner waits while the box is up
    EXPECT_EQ(Ui::GetWindowTitle(window), u"About Quorvex");
    Ui::SimulateMouse(About_CopyInfo, Ui::Mouse_Click, 5, 5);
    Ui::SimulateMouse(About_Close, Ui::Mouse_Click, 5, 5);
  };
  ShowAboutBox();
  // The hook refers to a local counter, so it is removed before the test ends.
  G_AboutBoxOpenedForTest = nullptr;
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(Ui::IsWindowEnabled(1));
  Ui::CloseWindow(1);
  EXPECT_EQ(Ui::GetClipboardText(), AboutCopyText());
}

TEST_F(HelpTest, FavouritesCompareNormalisedPathsExactly) {
  // The second entry is stored unresolved. It and the queried "/data//notes.txt" both come down to
  // "/data/notes.txt" and match, while a difference in case does not.
  G_FavoriteFiles = {"/data/Report.csv", "/data/x/../notes.txt"};
  EXPECT_EQ(IsFavoriteFile("/data/Report.csv"), 1);
  EXPECT_EQ(IsFavoriteFile("/data/report.csv"), 0);
  EXPECT_EQ(IsFavoriteFile("/data//notes.txt"), 1);
  EXPECT_EQ(IsFavoriteFile(""), 0);
}

TEST_F(HelpTest, WelcomeLinkHitTest) {
  EXPECT_EQ(HitTestWelcomeRecentLink(5, 5), -1);
  AddWelcomeRecentLink(10, 10, 100, 20, "/a");
  AddWelcomeRecentLink(10, 25, 100, 20, "/b");  // overlaps the first
  EXPECT_EQ(HitTestWelcomeRecentLink(10, 10), 0);
  // This point lies in both links, since the first covers y 10 to 29 and the second 25 to 44; the
  // one added first wins.
  EXPECT_EQ(HitTestWelcomeRecentLink(109, 29), 0);
  EXPECT_EQ(HitTestWelcomeRecentLink(110, 15), -1);  // right edge
  EXPECT_EQ(HitTestWelcomeRecentLink(50, 30), 1);    // bottom edge of the first
  EXPECT_EQ(HitTestWelcomeRecentLink(50, 45), -1);
  // Two links are there already and six more are offered, but the list stops at five.
  for (int i = 0; i < 6; ++i) AddWelcomeRecentLink(0, 100, 1, 1, "/more");
  EXPECT_EQ(WelcomeRecentLinks.count, 5);
}

}  // namespace
