// The chat-completion reply of the SQL assistant turned into plain SQL: the first choice's
// message content, without code fences and trailing semicolons.
#pragma once

#include <string>
#include <string_view>

// The content string of choices[0].message of the JSON reply, trimmed of spaces; a leading code
// fence goes with its first line (the language tag), a closing fence at the end goes too; then
// trailing semicolons (and the spaces around them) go. "" when the reply is not JSON or has no
// string at that place. Only spaces are trimmed; line breaks stay.
std::u16string ParseAiChatResponse(std::u16string_view replyText);
