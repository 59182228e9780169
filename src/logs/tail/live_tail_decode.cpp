// Decoding appended bytes without splitting a character; see live_tail.h.
#include "logs/tail/live_tail.h"

#include <algorithm>
#include <string_view>

#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "logs/state/live_tail_state.h"

namespace {

constexpr int64_t kCarryMax = 4;

void SetCarry(int64_t* carry, const unsigned char* bytes, int64_t count) {
  count = std::clamp<int64_t>(count, 0, kCarryMax);
  std::fill(carry, carry + kCarryMax + 1, 0);
  for (int64_t i = 0; i < count; ++i) carry[i] = int64_t(bytes[i]);
  carry[kCarryMax] = count;
}

void AppendUtf8(std::u16string& out, const unsigned char* bytes, int64_t count) {
  if (count > 0) AppendUtf8AsUtf16(out, std::string_view(reinterpret_cast<const char*>(bytes), size_t(count)));
}

}  // namespace

void AppendLiveTailBytes(EditorSession* s, const unsigned char* bytes, int64_t count, std::u16string& out) {
  if (!s || !bytes || count < 1) return;
  int64_t* carry = LiveTailOf(s).carried;
  const int64_t carried = std::clamp<int64_t>(carry[kCarryMax], 0, kCarryMax);
  int64_t used = 0;
  if (carried > 0) {
    // The carried bytes with the few new ones that can complete their character; only this joins
    // in a copy, the rest is decoded where it was read.
    unsigned char joined[2 * kCarryMax];
    for (int64_t i = 0; i < carried; ++i) joined[i] = static_cast<unsigned char>(carry[i] & 0xFF);
    const int64_t taken = std::min(count, kCarryMax);
    std::copy(bytes, bytes + taken, joined + carried);
    const int64_t size = carried + taken;
    const int64_t whole = std::clamp<int64_t>(Utf8CompletePrefixLength(joined, size), 0, size);
    AppendUtf8(out, joined, whole);
    if (whole < carried) {  // not complete yet: all of it waits (a sequence is never longer than 4)
      SetCarry(carry, joined + whole, size - whole);
      return;
    }
    used = whole - carried;  // a character boundary inside `bytes`
  }
  const int64_t rest = count - used;
  const int64_t complete = std::clamp<int64_t>(Utf8CompletePrefixLength(bytes + used, rest), 0, rest);
  AppendUtf8(out, bytes + used, complete);
  SetCarry(carry, bytes + used + complete, rest - complete);
}

std::u16string DecodeLiveTailBytes(EditorSession* s, const unsigned char* bytes, int64_t count) {
  std::u16string out;
  AppendLiveTailBytes(s, bytes, count, out);
  return out;
}
