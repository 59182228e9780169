// The SQL assistant's client against a chat-completions server the test starts on 127.0.0.1
// (python3): model discovery, the request's headers and body, the failure sentences, the
// worker's outcome events and cancelling; and the pure parts (base address, temperature,
// time-out, the table's description). The API key never appears in what the client reports.
#include "shell/assistant/ai_sql_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_exchange.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/session_registry.h"
#include "tests/support/chat_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"

namespace {

// Each test fills an AiSqlRequest, runs it through AiChatCompletion or StartAiSqlRequest, and
// checks the fields written back or the requests the server logged. The first path segment of the
// endpoint picks the server's behaviour, so Base("404") or Base("hang") is all a scenario needs.
// The log file links the two sides: the server writes it, and ReadLog parses it once the call has
// returned. The worker test also needs the window event queue, because outcomes arrive there as
// events carrying the request's pointer. The AiSqlRequestParts tests call plain functions and
// start no server.
constexpr char16_t kKey[] = u"sk-test-9f8e7d6c5b4a";

// Reads one JSON object per line, in the order the server wrote them. A file that cannot be opened
// gives an empty vector, so the size checks in the tests catch it; a malformed line throws out of
// parse and fails the test.
std::vector<nlohmann::json> ReadLog(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AiSqlClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before and after a test, so that a shutdown state left by one test does not reach the
    // next one's transfers.
    HttpResetShutdownForTest();
    log_ = QuorvexTest::TestDir() + "/requests.log";
    // The tests count the entries and index them from 0, so lines left from an earlier run would
    // shift both.
    std::remove(log_.c_str());
    // A skip returns from SetUp and the test body does not run, but TearDown still does.
    if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
    if (!server_.Start(QuorvexTest::TestDir(), kChatServer, {log_})) GTEST_SKIP() << "python3 could not serve";
  }
  void TearDown() override {
    // Drops the pointer without freeing the request; a test frees the requests it allocated
    // itself.
    G_CurrentAiRequest = nullptr;
    HttpResetShutdownForTest();
  }
  // The port is known only after Start has succeeded. For mode "ok" on port 5000 the result ends
  // in ":5000/ok/v1".
  std::u16string Base(const std::string& mode) const {
    return Utf8ToUtf16("http://127.0.0.1:" + std::to_string(server_.port()) + "/" + mode + "/v1");
  }
  // Looks at the two texts meant for the user; the request's own ApiKey field naturally still
  // holds the key.
  static void ExpectNoKey(const AiSqlRequest& r) {
    EXPECT_EQ(r.ErrorText.find(kKey), std::u16string::npos);
    EXPECT_EQ(r.ResultSql.find(kKey), std::u16string::npos);
  }
  QuorvexTest::LoopbackServer server_;
  std::string log_;
};

TEST_F(AiSqlClient, WithoutAModelOneDiscoveryGetPrecedesThePostWhichAloneCarriesTheKey) {
  AiSqlRequest r;
  // The upper-case host must still count as this machine, or the key would be refused over plain
  // http. The three trailing slashes must go before a path is appended, which the logged paths
  // below confirm.
  r.EndpointUrl = Utf8ToUtf16("http://LOCALHOST:" + std::to_string(server_.port()) + "/ok/v1///");  // 127.0.0.1
  r.ApiKey = kKey;
  r.Temperature = u"0.7";
  r.Prompt = u"names";
  r.Schema = u"Table: current\n";
  ASSERT_EQ(AiChatCompletion(r), 1) << Utf16ToUtf8(r.ErrorText);
  EXPECT_EQ(r.ResultSql, u"SELECT name FROM current");
  const std::vector<nlohmann::json> log = ReadLog(log_);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/ok/v1/models");
  // Discovery goes out without the key even though the request has one.
  EXPECT_FALSE(log[0]["headers"].contains("authorization"));
  EXPECT_EQ(log[1]["method"], "POST");
  EXPECT_EQ(log[1]["path"], "/ok/v1/chat/completions");
  EXPECT_EQ(log[1]["headers"]["authorization"], "Bearer " + Utf16ToUtf8(kKey));
  EXPECT_EQ(log[1]["headers"]["content-type"], "application/json");
  // The ordered variant keeps members as they were sent; plain nlohmann::json sorts its keys, and
  // the order check below would then say nothing about the body.
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(log[1]["body"].get<std::string>());
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"model", "temperature", "stream", "messages"}));
  EXPECT_EQ(body["model"], "m1");
  EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.7);
  EXPECT_EQ(body["stream"], false);
  EXPECT_EQ(body["messages"][0]["role"], "system");
  // The schema already ends in a line break, so the one added after it makes the blank line before
  // "Request:".
  EXPECT_EQ(body["messages"][1]["content"], "Schema:\nTable: current\n\nRequest: names");
  ExpectNoKey(r);
}

TEST_F(AiSqlClient, AnEmptyModelListLeavesTheModelOutAndASetModelSkipsDiscovery) {
  AiSqlRequest r;
  r.EndpointUrl = Base("none");
  ASSERT_EQ(AiChatCompletion(r), 1);
  AiSqlRequest named;
  named.EndpointUrl = Base("none");
  // The spaces around the name are trimmed before it is sent, as the last check of this test
  // shows.
  named.ModelName = u"  qwen  ";
  ASSERT_EQ(AiChatCompletion(named), 1);
  const std::vector<nlohmann::json> log = ReadLog(log_);
  // The first request makes a GET and a POST, the named one a POST alone; a discovery for it too
  // would make 4.
  ASSERT_EQ(log.size(), 3u) << "discovery once, then two posts";
  EXPECT_EQ(log[0]["path"], "/none/v1/models");
  // With no model known the member is absent, not sent as an empty string.
  EXPECT_FALSE(nlohmann::json::parse(log[1]["body"].get<std::string>()).contains("model"));
  EXPECT_FALSE(log[1]["headers"].contains("authorization")) << "no key, no header";
  EXPECT_EQ(nlohmann::json::parse(log[2]["body"].get<std::string>())["model"], "qwen");
}

TEST_F(AiSqlClient, FailuresSayWhatHappenedWithoutTheKey) {
  AiSqlRequest notFound;
  notFound.EndpointUrl = Base("404");
  // Naming a model skips discovery, so the 404 under test is the answer to the POST.
  notFound.ModelName = u"m";
  notFound.ApiKey = kKey;
  EXPECT_EQ(AiChatCompletion(notFound), 0);
  EXPECT_EQ(notFound.ErrorText, u"AI endpoint answered HTTP 404: {\"error\":\"model not loaded\"}");
  ExpectNoKey(notFound);

  AiSqlRequest garbage;
  garbage.EndpointUrl = Base("garbage");
  garbage.ModelName = u"m";
  EXPECT_EQ(AiChatCompletion(garbage), 0);
  EXPECT_EQ(garbage.ErrorText, u"AI returned an empty or unparseable response: " + std::u16string(120, u'g'));

  // A port nobody listens on: refused at once.
  int port = 0;
  {
    QuorvexTest::LoopbackServer probe;  // listens, then goes: its port is left closed
    ASSERT_TRUE(probe.Start(QuorvexTest::TestDir(), kChatServer, {log_}));
    port = probe.port();
  }
  AiSqlRequest refused;
  // The host is in capitals so that the check below can tell that the error quotes the address as
  // entered.
  refused.EndpointUrl = Utf8ToUtf16("http://LOCALHOST:" + std::to_string(port) + "/v1");
  refused.ModelName = u"m";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AiChatCompletion(refused), 0);
  // Tells a refused connection from one that waits out its limit, which is 30 seconds when the
  // setting is 0.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(refused.ErrorText, u"Cannot reach AI endpoint at http://LOCALHOST:" + Utf8ToUtf16(std::to_string(port)) +
                                   u"/v1/chat/completions - is the server running?");

  // The key never travels in clear to another machine: nothing is sent at all.
  AiSqlRequest remote;
  // The address is from a block reserved for documentation. The refusal names the chat address
  // although no model is set, and it differs from the "Cannot reach" sentence a failed connection
  // gives.
  remote.EndpointUrl = u"http://192.0.2.10:1234/v1";
  remote.ApiKey = kKey;
  EXPECT_EQ(AiChatCompletion(remote), 0);
  EXPECT_EQ(remote.ErrorText, u"The API key is sent only over https or to this machine; "
                              u"http://192.0.2.10:1234/v1/chat/completions is plain http.");
  ExpectNoKey(remote);
}

TEST_F(AiSqlClient, TheWorkerPostsOneOutcomeAndCancelAbortsAHangingTransfer) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  // Empties the queue first: an outcome left from earlier would be counted below, with a pointer
  // to a request that is not one of these two.
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  // On the heap, because the worker goes on using the request after StartAiSqlRequest has
  // returned. The test may free it once its outcome event has arrived.
  auto* done = new AiSqlRequest;
  done->EndpointUrl = Base("ok");
  done->ModelName = u"m";
  done->Window = 0;
  ASSERT_TRUE(StartAiSqlRequest(done));
  auto* hanging = new AiSqlRequest;
  hanging->EndpointUrl = Base("hang");
  hanging->ModelName = u"m";
  hanging->Window = 0;
  // Far longer than the 10 second wait below, so an outcome within that wait comes from the cancel
  // and not from the time-out.
  hanging->TimeoutSec = 60;
  ASSERT_TRUE(StartAiSqlRequest(hanging));
  // Gives the worker time to get into the transfer, so that the cancel meets it while it hangs.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  hanging->Cancel.store(1);
  std::vector<std::pair<int, intptr_t>> outcomes;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each pass waits at most 100 ms, so the deadline is looked at again even when nothing arrives.
  // Kinds below 0x10000 are ordinary window events and are passed over.
  while (outcomes.size() < 2 && std::chrono::steady_clock::now() < until)
    if (Ui::WaitWindowEvent(100) >= 0x10000) outcomes.emplace_back(Ui::CurrentEvent().kind, Ui::CurrentEvent().data);
  ASSERT_EQ(outcomes.size(), 2u) << "the canceled transfer stopped well before its time-out";
  // The two workers may report in either order, so each event is matched to its request by
  // pointer.
  for (const auto& [kind, data] : outcomes) {
    auto* r = reinterpret_cast<AiSqlRequest*>(data);
    EXPECT_EQ(kind, r == done ? Event_AiSqlDone : Event_AiSqlCanceled);
  }
  EXPECT_EQ(done->ResultSql, u"SELECT name FROM current");
  while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Makes the request the current one first, to show that freeing it also clears the global
  // pointer, which would otherwise dangle.
  G_CurrentAiRequest = hanging;
  FreeAiSqlRequest(hanging);
  EXPECT_EQ(G_CurrentAiRequest, nullptr);
  FreeAiSqlRequest(done);
}

TEST(AiSqlRequestParts, BaseAddressTemperatureAndTimeOut) {
  EXPECT_EQ(AiBaseUrl(u"  http://h:1/v1///  "), u"http://h:1/v1");
  EXPECT_EQ(AiBaseUrl(u""), u"http://localhost:1234/v1");
  // Values outside the range fall back to 0.1 and are not clamped: "5" gives 0.1, not 2.0. The
  // upper end 2 is still accepted, while 0, negative numbers and words are not.
  const struct {
    const char16_t* text;
    double value;
  } temperatures[] = {{u"0", 0.1}, {u"5", 0.1}, {u"0.7", 0.7}, {u"2", 2.0}, {u"-1", 0.1}, {u"warm", 0.1}};
  for (const auto& t : temperatures) EXPECT_DOUBLE_EQ(AiTemperatureValue(t.text), t.value);
  // Seconds become milliseconds, 45 giving 45000; 0 stands for the default of 30 seconds.
  EXPECT_EQ(AiTimeoutMs(0), 30000);
  EXPECT_EQ(AiTimeoutMs(45), 45000);
  // An empty sentence means the request may go: over https, to this machine, or with no key to
  // protect.
  EXPECT_EQ(AiKeyRefusal(u"https://api.example.com/v1", kKey), u"");
  EXPECT_EQ(AiKeyRefusal(u"http://127.0.0.1:8/v1", kKey), u"");
  EXPECT_EQ(AiKeyRefusal(u"http://api.example.com/v1", u""), u"");
  // The builder applies the same fallback, so the temperature "5" arrives in the body as 0.1.
  const nlohmann::json body = nlohmann::json::parse(Utf16ToUtf8(AiBuildSqlRequestJson(u"s", u"p", u"", u"5", u"")));
  EXPECT_FALSE(body.contains("model"));
  EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.1);
}

TEST(AiSqlRequestParts, TheSchemaNamesTheSourceTheColumnsAndShortSamples) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  s->path = "/data/prices.csv";
  Document_Core::SetText(s->text, u"name,price\nWidget,9.99\n", s->path, 1);
  // Just the file name of the path goes into the description, not its directory.
  EXPECT_EQ(AiDescribeCsvSchema(s),
            u"Table: current (source: prices.csv)\nColumns:\n  - name (e.g. \"Widget\")\n  - price (e.g. \"9.99\")\n");
  s->path.clear();
  // The two sides of the sample limit: 30 characters are shown whole, while 31 are cut to 27 plus
  // three dots, which is 30 again.
  const std::u16string thirty(30, u'a'), thirtyOne(31, u'b');
  // The empty third header is named by its position counted from 1, col_3. The data row has two
  // fields, so the last two columns get no example.
  Document_Core::SetText(s->text, u"a,b,,d\n" + thirty + u"," + thirtyOne + u"\n", "", 1);
  EXPECT_EQ(AiDescribeCsvSchema(s), u"Table: current\nColumns:\n  - a (e.g. \"" + thirty + u"\")\n  - b (e.g. \"" +
                                        std::u16string(27, u'b') + u"...\")\n  - col_3\n  - d\n");
  // No session gives an empty description instead of a crash.
  EXPECT_EQ(AiDescribeCsvSchema(nullptr), u"");
  DestroyEditorSession(s);
}

}  // namespace
