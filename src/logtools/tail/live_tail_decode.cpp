// Decoding appended bytes without splitting a character; see live_tail.h.
#include "logtools/tail/live_tail.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/document/editor_session.h"
#include "core/text/text_decoding.h"
#include "core/text/text_utf.h"

namespace {
// Turns appended bytes into UTF-16 while holding back a character cut off at the end of a chunk.
// The session's carried array keeps the held bytes in slots 0 to 3 and their count in slot 4, so
// calls must come in file order.
constexpr int64_t kCarryMax = 4;
}  // namespace

std::u16string DecodeLiveTailBytes(EditorSession* s, const unsigned char* bytes, int64_t count) {
  if (!s || !bytes || count < 1) return {};
  int64_t* carry = s->liveTail.carried;
  const int64_t carried = std::clamp<int64_t>(carry[kCarryMax], 0, kCarryMax);
  std::string joined;
  joined.reserve(size_t(carried + count));
  for (int64_t i = 0; i < carried; ++i) joined.push_back(char(carry[i] & 0xFF));
  joined.append(reinterpret_cast<const char*>(bytes), size_t(count));
  const int64_t total = int64_t(joined.size());
  // If the joined bytes are 41 C3, complete is 1 and C3 is carried; a next chunk starting with A9
  // then yields é.
  const int64_t complete =
      std::clamp<int64_t>(Utf8CompletePrefixLength(reinterpret_cast<const unsigned char*>(joined.data()), total), 0, total);
  const int64_t tail = std::clamp<int64_t>(total - complete, 0, kCarryMax);
  std::fill(carry, carry + kCarryMax + 1, 0);
  for (int64_t i = 0; i < tail; ++i) carry[i] = int64_t(static_cast<unsigned char>(joined[size_t(complete + i)]));
  carry[kCarryMax] = tail;
  if (complete == 0) return {};
  return Utf8ToUtf16(std::string_view(joined.data(), size_t(complete)));
}
