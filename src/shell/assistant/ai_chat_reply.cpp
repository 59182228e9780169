// The chat-completion reply parser; see ai_chat_reply.h.
#include "shell/assistant/ai_chat_reply.h"

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"

namespace {

// Turns a chat-completion reply into bare SQL: the JSON is walked to one string with a type check
// at each step, and that string is then stripped from both ends. An empty result is the only sign
// of failure, so callers have to test for it.
void TrimSpaces(std::u16string& s) {
  const size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    s.clear();
    return;
  }
  s.erase(s.find_last_not_of(u' ') + 1);
  s.erase(0, first);
}

// The content string of the first choice, or "".
std::u16string FirstChoiceContent(std::u16string_view replyText) {
  // With exceptions off, bad JSON gives a discarded value, which the is_object test turns into "".
  const nlohmann::json root = nlohmann::json::parse(Utf16ToUtf8(replyText), nullptr, false);
  if (!root.is_object()) return {};
  const auto choices = root.find("choices");
  if (choices == root.end() || !choices->is_array() || choices->empty()) return {};
  const nlohmann::json& first = (*choices)[0];
  if (!first.is_object()) return {};
  const auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return {};
  const auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return {};
  return Utf8ToUtf16(content->get_ref<const std::string&>());
}

}  // namespace

std::u16string ParseAiChatResponse(std::u16string_view replyText) {
  std::u16string answer = FirstChoiceContent(replyText);
  TrimSpaces(answer);
  if (answer.starts_with(u"```")) {
    const size_t lineFeed = answer.find(u'\n');
    // Without a line feed only the backticks go: "```SELECT 1```" becomes "SELECT 1".
    answer.erase(0, lineFeed == std::u16string::npos ? 3 : lineFeed + 1);
    if (answer.ends_with(u"```")) answer.erase(answer.size() - 3);
    TrimSpaces(answer);
  }
  // "SELECT 1 ; ;" takes two rounds to become "SELECT 1".
  while (answer.ends_with(u';')) {
    answer.pop_back();
    TrimSpaces(answer);
  }
  return answer;
}
