// Requesters answered through their hook and offscreen without one, printing to PDF, the web
// view, and the tray on a desktop without a notification area.
#include <fstream>
#include <sstream>

#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_tray.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Drops the hook after each test that uses this fixture. The hook is set through a free function,
// not held by the fixture, so without this a later test would be answered by an earlier test's
// lambda.
class RequesterTest : public UiTest {
 protected:
  void TearDown() override {
    // The test body has returned by now, and with it went the local vector that the hook below
    // captures by reference, so the hook goes before the base teardown runs.
    Ui::SetRequesterHook({});
    UiTest::TearDown();
  }
};

TEST(Requesters, PatternListsBecomeFilters) {
  struct Case {
    std::u16string patterns;
    std::vector<std::u16string> filters;
  };
  // Names and patterns alternate between the bars, and semicolons turn into spaces. A lone pattern
  // is named "Files", and a last name without a pattern is dropped. Parentheses in a name count as
  // its patterns only when they match the ones given: "Logs (*.log)" with *.txt keeps both, and
  // "(legacy)" stays as part of the name.
  const Case cases[] = {
      {u"Text|*.txt|All files|*.*", {u"Text (*.txt)", u"All files (*.*)"}},
      {u"Data|*.csv;*.tsv", {u"Data (*.csv *.tsv)"}},
      {u"", {}},
      {u"*.log", {u"Files (*.log)"}},
      {u"Name|*.x|Dangling", {u"Name (*.x)"}},
      // Names that already show their patterns get them once.
      {u"All files (*)|*", {u"All files (*)"}},
      {u"Text / CSV (*.txt;*.csv)|*.txt;*.csv|All files (*.*)|*.*", {u"Text / CSV (*.txt *.csv)", u"All files (*.*)"}},
      {u"Excel (legacy)|*.xls", {u"Excel (legacy) (*.xls)"}},
      {u"Logs (*.log)|*.txt", {u"Logs (*.log) (*.txt)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ui::PatternFilters(c.patterns), c.filters);
}

TEST_F(RequesterTest, OffscreenWithoutAHookEveryRequesterAnswersCancelled) {
  if (!Ui::IsOffscreenContext()) GTEST_SKIP() << "on a real display the dialogs would wait for a person";
  struct Case {
    int flags;
    int answer;
  };
  // The expected answer depends on the buttons offered: Cancel where there is one, No for a yes/no
  // question, and Ok when nothing else can be chosen.
  const Case cases[] = {{Ui::Msg_Ok | Ui::Msg_IconInfo, Ui::Answer_Ok},
                        {Ui::Msg_YesNo | Ui::Msg_IconQuestion, Ui::Answer_No},
                        {Ui::Msg_YesNoCancel, Ui::Answer_Cancel},
                        {Ui::Msg_OkCancel | Ui::Msg_IconError, Ui::Answer_Cancel}};
  for (const Case& c : cases) EXPECT_EQ(Ui::MessageRequester(u"Error", u"text", c.flags, 1), c.answer) << c.flags;
  // Each kind of requester reports a cancel in its own way: an empty string for paths, -1 for a
  // colour, a flag in the returned struct for fonts and input.
  EXPECT_EQ(Ui::OpenFileRequester(u"Open", u"/tmp", u"All|*.*"), u"");
  EXPECT_EQ(Ui::PathRequester(u"Folder", u"/tmp"), u"");
  EXPECT_EQ(Ui::ColorRequester(Ui::Rgb(1, 2, 3)), -1);
  EXPECT_FALSE(Ui::FontRequester(u"DejaVu Sans", 10).chosen);
  EXPECT_TRUE(Ui::InputRequester(u"Name", u"Name:", u"x").cancelled);
  EXPECT_FALSE(Ui::PrintRequester(1));
}

TEST_F(RequesterTest, TheHookAnswersAndSeesTheQuestion) {
  std::vector<Ui::RequesterCall> calls;
  Ui::SetRequesterHook([&calls](const Ui::RequesterCall& call) {
    calls.push_back(call);
    Ui::RequesterAnswer a;
    switch (call.kind) {
      case Ui::Request_Message: a.answer = Ui::Answer_Yes; break;
      // The index counts name and pattern pairs from 0, so 1 is the TSV pair, although the call
      // below preselects 0.
      case Ui::Request_SaveFile: a.texts = {u"/data/out.tsv"}; a.index = 1; break;
      case Ui::Request_Color: a.color = Ui::Rgb(10, 20, 30); break;
      case Ui::Request_Input: a.answer = 1; a.texts = {u"typed ✓"}; break;
      case Ui::Request_Font: a.texts = {u"DejaVu Sans Mono"}; a.points = 11; a.bold = true; break;
      // Kinds not listed return the answer unfilled, which the open-file call at the end relies on
      // to get its cancel.
      default: break;
    }
    return a;
  });
  EXPECT_EQ(Ui::MessageRequester(u"Quorvex", u"Found autosaved crash recovery data. Restore documents?",
                                 Ui::Msg_YesNo | Ui::Msg_IconQuestion),
            Ui::Answer_Yes);
  // Stops here if the hook was not called, since calls[0] would then be read out of range.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, u"Found autosaved crash recovery data. Restore documents?");
  EXPECT_EQ(calls[0].flags, Ui::Msg_YesNo | Ui::Msg_IconQuestion);
  EXPECT_EQ(Ui::SaveFileRequester(u"Export", u"/data/out.csv", u"CSV|*.csv|TSV|*.tsv", 0), u"/data/out.tsv");
  EXPECT_EQ(Ui::SelectedFilePattern(), 1);
  EXPECT_EQ(calls.back().patterns, u"CSV|*.csv|TSV|*.tsv");
  EXPECT_EQ(Ui::ColorRequester(Ui::Rgb(1, 2, 3)), Ui::Rgb(10, 20, 30));
  // The hook is given the colour the caller started from, not the one it answers with.
  EXPECT_EQ(calls.back().color, Ui::Rgb(1, 2, 3));
  const Ui::TextChoice text = Ui::InputRequester(u"Save query", u"Name:", u"", true);
  EXPECT_FALSE(text.cancelled);
  EXPECT_EQ(text.text, u"typed ✓");
  EXPECT_EQ(calls.back().flags, 1) << "a password input says so";
  const Ui::FontChoice font = Ui::FontRequester(u"DejaVu Sans", 10);
  EXPECT_TRUE(font.chosen);
  EXPECT_EQ(font.face, u"DejaVu Sans Mono");
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(Ui::OpenFileRequester(u"Open", u"", u"All|*.*"), u"") << "an empty answer is a cancel";
}

// Two colours go in and sixteen come back; the last one shows that unset places are filled with
// white.
TEST(Requesters, SixteenCustomColours) {
  Ui::SetCustomColors({Ui::Rgb(1, 1, 1), Ui::Rgb(2, 2, 2)});
  const std::vector<int> colors = Ui::CustomColors();
  ASSERT_EQ(colors.size(), 16u);
  EXPECT_EQ(colors[1], Ui::Rgb(2, 2, 2));
  EXPECT_EQ(colors[15], Ui::Rgb(255, 255, 255));
}

TEST_F(UiTest, PrintingToPdfInPoints) {
  const std::string path = QuorvexTest::TempDir() + "/printed.pdf";
  const std::u16string upath(path.begin(), path.end());
  EXPECT_FALSE(Ui::StopPrinting()) << "no job";
  EXPECT_FALSE(Ui::NewPrinterPage());
  // Set before the job starts, and read back from the running job below. 595 by 842 points is A4,
  // and at a resolution of 72 one drawing unit is one point.
  Ui::SetPrinterPageSize(595, 842);
  ASSERT_TRUE(Ui::StartPrintingToPdf(upath, u"Report"));
  EXPECT_FALSE(Ui::StartPrintingToPdf(upath, u"Again")) << "one job at a time";
  EXPECT_EQ(Ui::PrinterPageWidth(), 595);
  EXPECT_EQ(Ui::PrinterPageHeight(), 842);
  EXPECT_EQ(Ui::PrinterResolution(), 72);
  ASSERT_TRUE(Ui::StartDrawingPrinter());
  const int font = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 12);
  Ui::DrawingFont(font);
  const int lineHeight = Ui::TextHeight(u"Page");
  EXPECT_GT(lineHeight, 10) << "a 12-point font is about 14 points high";
  EXPECT_LT(lineHeight, 20);
  Ui::DrawText(72, 72, u"Page one", Ui::Rgb(0, 0, 0));
  // Drawing goes on to the new page without another StartDrawingPrinter.
  ASSERT_TRUE(Ui::NewPrinterPage());
  Ui::DrawText(72, 72, u"Page two", Ui::Rgb(0, 0, 0));
  Ui::Box(72, 100, 200, 2, Ui::Rgb(0, 0, 0));
  EXPECT_EQ(Ui::PrinterPageCount(), 2);
  // The job has to end before the bytes are read, because the PDF is complete only then.
  ASSERT_TRUE(Ui::StopPrinting());
  EXPECT_FALSE(Ui::IsPrinting());
  const std::string pdf = QuorvexTest::ReadBytes(path);
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  size_t pages = 0;
  // The newline in the searched text keeps "/Type /Pages", the page tree's own entry, out of the
  // count.
  for (size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);
  EXPECT_NE(pdf.find("/MediaBox [0 0 595.000000 842.000000]"), std::string::npos);
}

TEST_F(UiTest, TheTrayIsMissingOffscreenAndNothingBreaks) {
  EXPECT_FALSE(Ui::IsTrayAvailable());
  EXPECT_EQ(Ui::CreateTrayIcon(1, 1, -1, u"Alerts"), -1);
  // Icon 1 was refused just above, so this passes simply by returning.
  Ui::ShowTrayBalloon(1, u"Alert", u"text", Ui::Balloon_Warning, 1000);
  EXPECT_FALSE(Ui::IsTrayIcon(1));
}

}  // namespace
