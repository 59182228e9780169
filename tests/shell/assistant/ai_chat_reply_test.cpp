// The chat-completion reply parser: where the answer is read, and what is cleaned off it.
#include "shell/assistant/ai_chat_reply.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

namespace {

std::string Reply(const std::string& contentJson) {
  return R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":)" + contentJson + "}}]}";
}

std::string Parsed(const std::string& reply) { return Utf16ToUtf8(ParseAiChatResponse(Utf8ToUtf16(reply))); }

TEST(AiChatReply, CleansFencesSemicolonsAndSpaces) {
  struct Case {
    const char* content;  // the JSON string literal of the content
    const char* answer;
  };
  const Case cases[] = {
      {R"("SELECT 1")", "SELECT 1"},
      {R"("  SELECT 1  ")", "SELECT 1"},
      {R"("SELECT 1;;  ")", "SELECT 1"},
      {R"("SELECT 1 ; ; ")", "SELECT 1"},
      {R"("```sql\nSELECT * FROM current\n```")", "SELECT * FROM current\n"},
      {R"("```sql\nSELECT 1;\n```")", "SELECT 1;\n"},  // the semicolon before the line break stays
      {R"("```SELECT 2```")", "SELECT 2"},
      {R"("```")", ""},
      {R"("\tSELECT 3\n")", "\tSELECT 3\n"},  // only spaces are trimmed
      {R"("SELECT 'привет'")", "SELECT 'привет'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Parsed(Reply(c.content)), c.answer);
  }
}

TEST(AiChatReply, AnswersEmptyWhenTheContentIsMissing) {
  for (const std::string& reply :
       {std::string(R"({"choices":[]})"), Reply("null"), Reply("42"), std::string(R"({"error":"model not loaded"})"),
        std::string(R"({"choices":{"message":{"content":"x"}}})"), std::string(R"({"choices":[{"message":"x"}]})"),
        std::string(R"([{"message":{"content":"x"}}])"), std::string("not json"), std::string(""),
        Reply(R"("unterminated)"), Reply(R"(["SELECT 1"])")}) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(Parsed(reply), "");
  }
}

}  // namespace
