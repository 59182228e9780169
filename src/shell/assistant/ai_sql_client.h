// The SQL assistant's client: one request of a plain-language question about the active table
// to a chat-completions endpoint of the OpenAI kind ("/models", "/chat/completions"), answered
// with one SQL query.
//
// A request record carries copies of the settings it needs, so the worker reads nothing else.
// The worker (StartAiSqlRequest) posts exactly one outcome to the record's window with the
// record as data: Event_AiSqlDone (ResultSql set), Event_AiSqlFailed (ErrorText set) or
// Event_AiSqlCanceled (Cancel was raised). The GUI thread handles it and frees the record.
// Cancel is checked during the transfer, which it aborts. The API key goes out only in the
// Authorization header of the chat request, and only over https or to this machine; it is
// never logged, shown or written anywhere by this module.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;

struct AiSqlRequest {
  std::u16string EndpointUrl;
  std::u16string ModelName;
  std::u16string ApiKey;
  int64_t TimeoutSec = 0;
  std::u16string Temperature;
  std::u16string Prompt;
  std::u16string Schema;
  std::u16string ResultSql;
  std::u16string ErrorText;
  std::atomic<int> Cancel{0};
  int Window = 1;
  int64_t Serial = 0;
};

// The request started last (null when none), the serial of the newest request, and the SQL of
// the last success. GUI thread.
inline AiSqlRequest* G_CurrentAiRequest = nullptr;
inline int64_t G_AiRequestSerial = 0;
inline std::u16string G_LastAiSql;

// The base address of an endpoint setting: trimmed, the local default when empty, every
// trailing "/" removed.
std::u16string AiBaseUrl(std::u16string_view endpoint);
// The temperature a setting text stands for: its decimal value, 0.1 when not above 0 or above 2.
double AiTemperatureValue(std::u16string_view text);
// The chat request's time-out: TimeoutSec seconds, 30 s when that is not above 0.
int64_t AiTimeoutMs(int64_t timeoutSec);
// The sentence that stops a request whose key would travel in clear to another machine; "" when
// the key may go (no key, https, or this machine).
std::u16string AiKeyRefusal(std::u16string_view url, std::u16string_view apiKey);

// The chat request's body, compact JSON: "model" (left out when empty), "temperature",
// "stream" false, "messages" (system, then user with the schema and the request).
std::u16string AiBuildSqlRequestJson(std::u16string_view schema, std::u16string_view prompt,
                                     std::u16string_view model, std::u16string_view temperature,
                                     std::u16string_view systemPrompt);
// The table's description for the request: the source file, then one line per column with a
// sample from the first data row; "" without a session.
std::u16string AiDescribeCsvSchema(EditorSession* session);

enum class AiOutcome { Done, Failed, Canceled };
// One exchange on the calling thread: model discovery when no model is set, then the chat
// request. Sets ResultSql or ErrorText.
AiOutcome RunAiSqlExchange(AiSqlRequest& request);
// The synchronous twin of the worker (the self-check): 1 with ResultSql, 0 with ErrorText.
int AiChatCompletion(AiSqlRequest& request);
// Runs the exchange on a worker and posts its outcome; false when no worker could start (the
// record is then the caller's).
bool StartAiSqlRequest(AiSqlRequest* request);
// Frees an outcome's record, clearing G_CurrentAiRequest when it is that record.
void FreeAiSqlRequest(AiSqlRequest* request);

// Fills the main loop's slot that frees a canceled request's record.
void RegisterAiSqlClient();
