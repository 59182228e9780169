// The natural-language-to-SQL popup on the main window offscreen, against the chat server of
// chat_server.h: its width, what the SQL bar carries into the prompt, two quick Generates (only
// the second shows), a failure that keeps the last SQL, hiding while generating, and Apply.
#include "shell/assistant/nl_sql_popup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/chat_server.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_exchange.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/main_loop.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/startup/session_registry.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"

namespace {

// The rules test calls two plain functions; the others build the main window with the SQL bar and
// the panel over a small CSV session and work the popup through its gadgets. A request runs from
// the prompt and endpoint through AiGenerateSqlForActiveCsv to a worker, and its outcome returns
// as a window event. The panel shows a result only after Outcomes has passed that event to its
// handler. G_CurrentAiRequest holds the one request whose result may show; a newer Generate
// cancels the older. Window, settings and popup state are global, so SetUp resets them and
// TearDown puts them back.
TEST(NlSqlPopupRules, WidthAndWhatTheSqlBarCarriesOver) {
  // The results fit the given width less 16, held between 360 and 580: 500 gives 484, 200 would
  // give 184 and is raised, 1000 would give 984 and is cut. A width of 0 gives the widest popup.
  EXPECT_EQ(NlSqlPopupWidth(200), 360);
  EXPECT_EQ(NlSqlPopupWidth(1000), 580);
  EXPECT_EQ(NlSqlPopupWidth(500), 484);
  EXPECT_EQ(NlSqlPopupWidth(0), 580);
  // Text that begins with a query word, after any spaces and in either case, is not a request and
  // carries nothing over. "show" alone does not make a query, so "show me totals" is kept.
  EXPECT_EQ(PromptFromSqlBarText(u"  select * from t"), u"");
  EXPECT_EQ(PromptFromSqlBarText(u"DESCRIBE t"), u"");
  EXPECT_EQ(PromptFromSqlBarText(u"   "), u"");
  EXPECT_EQ(PromptFromSqlBarText(u" top 5 by price "), u"top 5 by price");
  EXPECT_EQ(PromptFromSqlBarText(u"show me totals"), u"show me totals");
}

class NlSqlPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpResetShutdownForTest();
    if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
    const std::string log = QuorvexTest::TestDir() + "/requests.log";
    if (!server_.Start(QuorvexTest::TestDir(), kChatServer, {log})) GTEST_SKIP() << "python3 could not serve";
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig;
    ConfigSetDefaults();
    // A named model skips the discovery request, so each Generate makes a single POST.
    AppConfig.AI.ModelName.assign(1, u'm');
    // Both slot tables start empty, so nothing an earlier test registered is called while the
    // window is built.
    G_MainWindowSlots = MainWindowSlots{};
    G_CommandServices = CommandServiceSlots{};
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    // The window must be open by now, since the bar and the panel place their gadgets on it.
    CreateSqlBar();
    CreateNlSqlAssistantPanel();
    G_ActiveTab = &tab_;
    session_ = CreateEditorSession(&tab_);
    // The session needs CSV text, because the schema sent with a prompt is described from it.
    Document_Core::SetText(session_->text, u"name,price\nWidget,9.99\n", "", 1);
    SetActiveSession(session_, &tab_);
    // Clears the events that building the window caused, so Outcomes starts from an empty queue.
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  void TearDown() override {
    // A skipped SetUp leaves session_ null and saved_ unfilled. Going on would overwrite the
    // settings with a blank record and close a window that was not opened.
    if (!session_) return;
    // Cancel is set while the pointer is still at hand. The request is not freed here: its worker
    // still uses it, and the wait below routes its outcome.
    if (G_CurrentAiRequest) G_CurrentAiRequest->Cancel.store(1);
    G_CurrentAiRequest = nullptr;
    // Every worker reports before the window goes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (ReapFinishedWorkers() > 0 && std::chrono::steady_clock::now() < until) Outcomes(1, 50);
    // Comes after the wait, so outcome handlers that ran there still had the session and the
    // window.
    DestroyEditorSession(session_);
    G_ActiveTab = nullptr;
    Ui::CloseWindow(kMainWindow);
    G_MainMenuBar = 0;
    G_ToolbarHeightCache = 0;
    // The flag and the last SQL outlive the window; left set, the next test would start with an
    // open popup or with SQL to keep.
    G_NlSqlPopupVisible = 0;
    G_LastAiSql.clear();
    AppConfig = saved_;
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  // Changes the settings alone, so it counts for the next Generate; the tests switch modes between
  // two calls this way.
  void Endpoint(const std::string& mode) {
    AppConfig.AI.EndpointUrl = Utf8ToUtf16("http://127.0.0.1:" + std::to_string(server_.port()) + "/" + mode + "/v1");
  }
  // Routes outcome events as the main loop does until `count` arrived or the time is up.
  int Outcomes(int count, int ms) {
    int seen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen < count && std::chrono::steady_clock::now() < until) {
      // Waits at most 50 ms at a time, so the deadline is checked even on a silent queue.
      if (Ui::WaitWindowEvent(50) == Ui::Ev_None) continue;
      const Ui::UiEvent& e = Ui::CurrentEvent();
      // The data is a request only for the three outcome kinds; for other events the pointer is
      // not used.
      auto* r = reinterpret_cast<AiSqlRequest*>(e.data);
      // Each branch hands the request over for good, so r must not be used afterwards. A canceled
      // one has no handler to show it and is freed right here.
      if (e.kind == Event_AiSqlDone) OnAiSqlGenerated(r), ++seen;
      else if (e.kind == Event_AiSqlFailed) OnAiSqlRequestFailed(r), ++seen;
      else if (e.kind == Event_AiSqlCanceled) FreeAiSqlRequest(r), ++seen;
    }
    return seen;
  }
  void Prompt(const std::u16string& text) { Ui::SetGadgetText(Gadget_NlSqlPrompt, text); }
  std::u16string StatusText() { return Ui::GetGadgetText(Gadget_NlSqlStatus); }
  std::u16string Sql() { return Ui::GetGadgetText(Gadget_NlSqlResult); }

  // Declared in the fixture so that the server lives until TearDown has waited for the workers.
  QuorvexTest::LoopbackServer server_;
  TabContext tab_;
  EditorSession* session_ = nullptr;
  ConfigState saved_;
};

TEST_F(NlSqlPopup, OfTwoQuickGeneratesOnlyTheSecondShows) {
  ShowNlToSqlPopup(session_, 8, 100, 1000);
  EXPECT_EQ(G_NlSqlPopupVisible, 1);
  EXPECT_EQ(Ui::GadgetWidth(Gadget_NlSqlPanel), 580);
  Prompt(u"  ");
  // The serial number is compared after the blank prompt, which must be turned down before a
  // request is made.
  const int64_t serial = G_AiRequestSerial;
  AiGenerateSqlForActiveCsv(session_);
  EXPECT_EQ(StatusText(), u"Please enter a prompt (e.g. 'show top 5 items by price').");
  EXPECT_EQ(G_AiRequestSerial, serial) << "nothing started";

  Prompt(u"names");
  Endpoint("hang");
  AiGenerateSqlForActiveCsv(session_);
  EXPECT_EQ(StatusText(), u"Generating SQL query via AI Assistant...");
  // The button is disabled while a request runs, so the second Generate below calls the function
  // directly.
  EXPECT_FALSE(Ui::IsGadgetEnabled(Gadget_NlSqlGenerate));
  Endpoint("ok");
  AiGenerateSqlForActiveCsv(session_);
  // Two outcomes are due: canceled for the hanging request and done for the second. Had the first
  // not been stopped, its outcome would not come within the 8 seconds.
  EXPECT_EQ(Outcomes(2, 8000), 2) << "the first was canceled during its transfer";
  EXPECT_EQ(Sql(), u"SELECT name FROM current");
  EXPECT_EQ(StatusText(), u"SQL generated successfully. Click [Apply to SQL Bar] to use.");
  EXPECT_EQ(Ui::GetGadgetText(Gadget_NlSqlGenerate), u"Regenerate");
  EXPECT_TRUE(Ui::IsGadgetEnabled(Gadget_NlSqlApply));
  // The handler lets go of the finished request, so nothing is left for a later hide or Generate
  // to cancel.
  EXPECT_EQ(G_CurrentAiRequest, nullptr);

  // A failure keeps the last SQL and Apply.
  Endpoint("404");
  AiGenerateSqlForActiveCsv(session_);
  EXPECT_EQ(Outcomes(1, 8000), 1);
  EXPECT_EQ(StatusText(), u"AI Error: AI endpoint answered HTTP 404: {\"error\":\"model not loaded\"}");
  EXPECT_EQ(Sql(), u"SELECT name FROM current") << "the last SQL stays";
  // After a failure the button reads Generate again, although earlier SQL is still in the box.
  EXPECT_EQ(Ui::GetGadgetText(Gadget_NlSqlGenerate), u"Generate");
  EXPECT_TRUE(Ui::IsGadgetEnabled(Gadget_NlSqlRetry));
  EXPECT_TRUE(Ui::IsGadgetEnabled(Gadget_NlSqlApply));
  EXPECT_EQ(G_LastAiSql, u"SELECT name FROM current");

  // Apply fills the SQL bar's field, never runs it, and closes the popup.
  Ui::SetGadgetText(Gadget_NlSqlResult, u"");
  // With the result box just emptied, Apply has to fall back on G_LastAiSql.
  ApplyNlSqlToSqlBar();
  EXPECT_EQ(Ui::GetGadgetText(Gadget_SqlField), u"SELECT name FROM current") << "the last SQL when the box is empty";
  EXPECT_EQ(G_NlSqlPopupVisible, 0);
}

TEST_F(NlSqlPopup, HidingWhileGeneratingCancelsAndReturnsToIdle) {
  // Not a query, so opening the popup takes it over as the prompt.
  Ui::SetGadgetText(Gadget_SqlField, u"top items");
  ShowNlToSqlPopup(session_, 8, 100, 500);
  EXPECT_EQ(Ui::GadgetWidth(Gadget_NlSqlPanel), 484);
  EXPECT_EQ(Ui::GetGadgetText(Gadget_NlSqlPrompt), u"top items") << "a request carries over";
  Endpoint("hang");
  AiGenerateSqlForActiveCsv(session_);
  // Kept in a local because hiding lets go of the current request. It may still be read after
  // that: the request is freed when its outcome is routed, which happens in Outcomes further down.
  AiSqlRequest* running = G_CurrentAiRequest;
  ASSERT_NE(running, nullptr);
  HideNlSqlAssistantPanel();
  EXPECT_EQ(running->Cancel.load(), 1);
  EXPECT_EQ(G_NlSqlPopupVisible, 0);
  // Hiding resets the buttons at once, without waiting for the worker to notice the cancel.
  EXPECT_TRUE(Ui::IsGadgetEnabled(Gadget_NlSqlGenerate));
  EXPECT_TRUE(Ui::IsGadgetEnabled(Gadget_NlSqlRetry));
  EXPECT_EQ(StatusText(), u"Enter a request in English or Russian, then click Generate.");
  EXPECT_EQ(Outcomes(1, 8000), 1) << "the canceled outcome arrives and is freed";
  // A query gives no new prompt, and the empty result must not wipe the one already there.
  Ui::SetGadgetText(Gadget_SqlField, u"SELECT 1");
  ShowNlToSqlPopup(session_, 8, 100, 500);
  EXPECT_EQ(Ui::GetGadgetText(Gadget_NlSqlPrompt), u"top items") << "a query stays in the SQL bar";
}

TEST_F(NlSqlPopup, TheAiButtonAndDiscardReachThePopupThroughTheMainLoop) {
  // Runs the main loop until a pass returns 0, and at most 20 times, so a loop that always finds
  // work cannot hang the test.
  auto pump = [] {
    for (int i = 0; i < 20 && MainLoopPass(0) != 0; ++i) {
    }
  };
  // The click is 5 pixels inside the button and takes effect only when the loop handles it; the
  // popup functions are not called directly here.
  Ui::SimulateMouse(Gadget_SqlBarAiButton, Ui::Mouse_Click, 5, 5);
  pump();
  EXPECT_EQ(G_NlSqlPopupVisible, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_NlSqlPanel));
  Ui::SimulateMouse(Gadget_NlSqlDiscard, Ui::Mouse_Click, 5, 5);
  pump();
  EXPECT_EQ(G_NlSqlPopupVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(Gadget_NlSqlPanel));
}

}  // namespace
