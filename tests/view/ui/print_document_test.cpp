// The Print... command through the window runtime, the printer dialog answered by a requester
// hook that sends the job to a PDF file, read back with pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "tests/support/test_env.h"
#include "view/ui/print_document.h"

namespace {

// Returns what the command wrote to its standard output. The exit status is dropped and a pipe
// that can't be opened gives an empty string, so a failing tool shows up only as text the tests
// don't find.
std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// Counts occurrences that don't overlap: the search resumes after the whole piece, so "aa" is
// found once in "aaa". The piece must not be empty, or the position would never advance.
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

class PrintDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    // AppConfig is global, so it is kept here and put back in TearDown; the defaults keep the page
    // layout independent of earlier tests.
    saved_ = AppConfig;
    ConfigSetDefaults();
    pdf_ = QuorvexTest::TestDir() + "/out.pdf";
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status_.push_back(t); };
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      calls_.push_back(call);
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Print) {
        a.answer = printAnswer_;
        // Widened byte by byte, which is right only for an ASCII path.
        a.texts = {std::u16string(pdf_.begin(), pdf_.end())};
      } else if (call.kind == Ui::Request_Message) {
        a.answer = messageAnswer_;
      }
      return a;
    });
  }
  // Both hooks capture this fixture, so they have to be cleared before it goes away.
  void TearDown() override {
    Ui::SetRequesterHook(nullptr);
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    AppConfig = saved_;
  }
  // The fixture destroys the session in TearDown; a test must not do so itself.
  EditorSession* Session(const std::u16string& text, const std::string& path = "/docs/notes.txt") {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    s->path = path;
    sessions_.push_back(s);
    return s;
  }
  std::string PdfText() { return Shell("pdftotext -layout '" + pdf_ + "' - 2>/dev/null"); }

  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  std::vector<std::u16string> status_;
  std::vector<Ui::RequesterCall> calls_;
  std::string pdf_;
  // A print answer of 0 stands for a canceled dialog.
  int printAnswer_ = 1, messageAnswer_ = Ui::Answer_Yes;
  ConfigState saved_;
};

TEST_F(PrintDocumentTest, AnEmptyDocumentPrintsOnePageWithItsFooter) {
  ASSERT_EQ(PrintDocument(Session(u"")), 1);
  const std::string text = PdfText();
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("notes.txt"), std::string::npos) << text;
  // pdftotext ends each page with a form feed, so counting them counts the pages.
  EXPECT_EQ(Count(text, "\f"), 1u) << "one page";
  EXPECT_NE(Shell("pdfinfo '" + pdf_ + "'").find("Quorvex - notes.txt"), std::string::npos) << "the job's name";
  ASSERT_FALSE(status_.empty());
  EXPECT_EQ(status_.back(), u"Print: sent 1 lines (1 page(s)).");
}

TEST_F(PrintDocumentTest, LongLinesWrapAndPagesBreakInThePdf) {
  std::u16string text;
  for (int i = 0; i < 120; ++i) text += u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\n";
  // The count below takes in every lower-case x of the PDF, footer included; hence the path
  // /docs/memo, as the default notes.txt would add its own.
  text += std::u16string(1000, u'x');
  ASSERT_EQ(PrintDocument(Session(text, "/docs/memo")), 1);
  const std::string pdf = PdfText();
  EXPECT_NE(pdf.find("Page 2"), std::string::npos);
  EXPECT_NE(pdf.find("line Z"), std::string::npos);
  // The 1,000 characters come out whole, cut into rows of the page width.
  size_t xs = 0;
  for (char c : pdf) xs += c == 'x' ? 1 : 0;
  EXPECT_EQ(xs, 1000u);
  EXPECT_GE(Count(pdf, "\f"), 2u);
}

TEST_F(PrintDocumentTest, OverAHundredPagesAsksAndNoCancels) {
  std::u16string big;
  for (int i = 0; i < 8000; ++i) big += u"l\n";
  messageAnswer_ = Ui::Answer_No;
  ::unlink(pdf_.c_str());
  EXPECT_EQ(PrintDocument(Session(big)), 0);
  ASSERT_FALSE(calls_.empty());
  // The last request being this question also shows that no printer dialog followed the No.
  const Ui::RequesterCall& ask = calls_.back();
  EXPECT_EQ(ask.title, u"Quorvex Print Confirmation");
  // The 23 characters end with the number's first digit; its other digits are left open.
  EXPECT_EQ(ask.text.substr(0, 23), u"The document contains 8");
  EXPECT_NE(ask.text.find(u"pages to print.\r\nDo you want to continue?"), std::u16string::npos);
  ASSERT_FALSE(status_.empty());
  // The space after "canceled" tells this message from the dialog's "Print: canceled."
  EXPECT_EQ(status_.back().substr(0, 16), u"Print: canceled ");
  EXPECT_EQ(status_.back().back(), u'.');
  EXPECT_NE(status_.back().find(u" lines, "), std::u16string::npos);
  EXPECT_EQ(::access(pdf_.c_str(), F_OK), -1) << "nothing printed";
}

TEST_F(PrintDocumentTest, ACanceledDialogPrintsNothing) {
  printAnswer_ = 0;
  EXPECT_EQ(PrintDocument(Session(u"x")), 0);
  // Exactly one message, so nothing was reported as sent beforehand.
  ASSERT_EQ(status_.size(), 1u);
  EXPECT_EQ(status_.back(), u"Print: canceled.");
  EXPECT_EQ(PrintDocument(nullptr), 0);
}

}  // namespace
