// The format the next save writes; see save_format.h.
#include "core/document/io/save_format.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/slot_call.h"

namespace Document_Core {
namespace {

// The choice applied: shown, ticked, and savable when the bytes of a save change with it.
void ApplyChoice(EditorSession* s, TextEncodingId encoding) {
  SessionEncodingState& e = s->encoding;
  const int64_t mark = WritesByteOrderMark(e, encoding) ? 1 : 0;
  // Compared before the fields below are overwritten; afterwards nothing would differ and the
  // session would never be marked modified.
  const bool changed = e.saveEncoding != encoding || e.decodedEncoding != encoding || e.hadByteOrderMark != mark;
  e.saveEncoding = e.decodedEncoding = encoding;
  e.hadByteOrderMark = mark;
  if (changed && !IsSessionReadOnly(s)) SetSessionModified(1, s);
  // Runs even when nothing changed, since a toggled flag may belong to an encoding other than the
  // current one.
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, s);
  CallSlot(G_SessionHooks.refreshStatusLine);
}

}  // namespace

int64_t WritesByteOrderMark(const SessionEncodingState& e, TextEncodingId encoding) {
  if (encoding == 1) return e.writeUtf8Bom;
  // Other encodings count as unmarked here, while SaveMarkChoice answers -1 for them.
  return encoding == 2 || encoding == 3 ? e.writeUtf16Bom : 0;
}

int SaveMarkChoice(const SessionEncodingState& e, TextEncodingId encoding) {
  if (encoding == 1) return e.writeUtf8Bom ? 1 : 0;
  if (encoding == 2 || encoding == 3) return e.writeUtf16Bom ? 1 : 0;
  return -1;
}

TextEncodingId SaveEncodingOf(const SessionEncodingState& e) { return NormalizeEncodingId(e.saveEncoding, 0); }

void TakeReadFormat(SessionEncodingState& e, TextEncodingId decoded, int mark) {
  e.decodedEncoding = NormalizeEncodingId(decoded, 0);
  e.hadByteOrderMark = mark ? 1 : 0;
  e.saveEncoding = e.decodedEncoding;
  // Only the flag of the encoding just read is replaced: UTF-16 LE with a mark sets writeUtf16Bom
  // to 1 and leaves writeUtf8Bom alone.
  if (e.decodedEncoding == 1) e.writeUtf8Bom = e.hadByteOrderMark;
  if (e.decodedEncoding == 2 || e.decodedEncoding == 3) e.writeUtf16Bom = e.hadByteOrderMark;
}

void ChooseSaveEncoding(EditorSession* s, TextEncodingId encoding) {
  if (s) ApplyChoice(s, encoding);
}

void ToggleSaveByteOrderMark(EditorSession* s, int utf16) {
  if (!s) return;
  // A reference, so the flip lands in the session before ApplyChoice reads the flags. With
  // saveEncoding 1, flipping the UTF-16 flag leaves the computed mark as it was, so that flip
  // alone doesn't mark the session modified.
  int64_t& flag = utf16 ? s->encoding.writeUtf16Bom : s->encoding.writeUtf8Bom;
  flag = flag ? 0 : 1;
  ApplyChoice(s, TextEncodingId(s->encoding.saveEncoding));
}

}  // namespace Document_Core
