// The operation dialogs' texts; see fm_texts.h.
#include "filemanager/ops/fm_texts.h"

#include <ctime>
#include <string_view>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/files/trash.h"

namespace {

// Turns the engine's UTF-8 paths, counts and results into the UTF-16 texts of the operation
// dialogs, from the first question through progress to the summary and the recovery notice. The
// functions keep no state between calls; they build on each other, with FormatByteSize and
// ComputeTransferProgress feeding the progress labels and FmDialogItemName supplying the names.
// FmEditedFieldBytes goes the other way, from an edited field back to the bytes of a path.
std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
std::u16string N(int64_t v) { return FormatIntU16(v); }

// Pads to at least two digits and never cuts, so 5 gives "05" and 123 hours stay "123".
std::u16string TwoDigits(int64_t v) {
  std::u16string s = N(v);
  while (s.size() < 2) s.insert(s.begin(), u'0');
  return s;
}

}  // namespace

// Units step at powers of 1024: 1023 stays in bytes, and 1536 is divided to 1.5 KB. Negative sizes
// read as "0 B".
std::u16string FormatByteSize(int64_t n) {
  if (n < 0) return u"0 B";
  if (n < 1024) return N(n) + u" B";
  if (n < 1048576) return FormatDoubleU16(double(float(n) / 1024.0f), 1) + u" KB";
  if (n < 1073741824) return FormatDoubleU16(double(float(n) / 1048576.0f), 1) + u" MB";
  return FormatDoubleU16(double(float(n) / 1073741824.0f), 2) + u" GB";
}

// Fills all three outputs on every path. An unknown total (below 1) gives 0 percent, the plain
// byte count and no estimate.
void ComputeTransferProgress(int64_t done, int64_t total, int64_t elapsedMs, int64_t& percent,
                             std::u16string& byteText, std::u16string& etaText) {
  percent = total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 0;
  byteText = total < 1 ? FormatByteSize(done)
                       : FormatByteSize(done) + u" / " + FormatByteSize(total) + u" (" + N(percent) + u"%)";
  // Tested before the elapsed time, so a transfer that finishes at once shows "00:00" and not
  // "--:--".
  if (total >= 1 && done >= total) {
    etaText = u"00:00";
    return;
  }
  if (elapsedMs < 1 || done < 1 || total < 1) {
    etaText = u"--:--";
    return;
  }
  const int64_t rate = done * 1000 / elapsedMs;
  // Integer division can give 0, as with 1 byte in 2000 ms; stopping here keeps the division below
  // from dividing by zero.
  if (rate < 1) {
    etaText = u"--:--";
    return;
  }
  // Assumes the average rate so far. With 1000 of 3726000 bytes done in 1000 ms, the rate is 1000
  // and 3725 seconds remain, shown as "01:02:05".
  int64_t seconds = std::max<int64_t>(0, total - done) / rate;
  int64_t minutes = seconds / 60;
  seconds %= 60;
  if (minutes < 60) {
    etaText = TwoDigits(minutes) + u":" + TwoDigits(seconds);
    return;
  }
  const int64_t hours = minutes / 60;
  minutes %= 60;
  etaText = TwoDigits(hours) + u":" + TwoDigits(minutes) + u":" + TwoDigits(seconds);
}

std::u16string FmDialogItemName(const std::string& path) { return U(FmNameOf(path)); }

// Every kind other than kFmMove reads "Copy". The name is quoted only for a count below 2; without
// a name, the count is shown instead.
std::u16string CopyMoveTargetPrompt(int64_t kind, int64_t count, const std::u16string& firstName) {
  const std::u16string verb = kind == kFmMove ? u"Move" : u"Copy";
  if (count < 2 && !firstName.empty()) return verb + u" '" + firstName + u"' to:";
  if (count == 1) return verb + u" 1 item to:";
  return verb + u" " + N(count) + u" items to:";
}

std::u16string DeleteQuestionText(int64_t count, bool permanent, const std::u16string& firstName, bool ftp) {
  const bool single = count < 2 && !firstName.empty();
  const std::u16string what = single ? u"'" + firstName + u"'" : count == 1 ? u"1 item" : N(count) + u" items";
  // The server question comes first because it holds whatever `permanent` says.
  if (ftp) return u"Delete " + what + u" permanently from the server? This cannot be undone.";
  if (permanent) return u"Delete " + what + u" PERMANENTLY? This cannot be undone.";
  return u"Delete " + what + u" to the Trash?";
}

std::u16string DeleteItemListText(const std::vector<std::string>& paths) {
  std::u16string out;
  for (size_t i = 0; i < paths.size() && i < 10; ++i) {
    if (i) out += u"\r\n";
    out += FmDialogItemName(paths[i]);
  }
  // Twelve paths give ten names and "... and 2 more".
  if (paths.size() > 10) out += u"\r\n... and " + N(int64_t(paths.size()) - 10) + u" more";
  return out;
}

// Counts the paths that CanMoveToTrash refuses, asked with their normalized form; no length is
// measured here.
int64_t CountOverlongPaths(const std::vector<std::string>& paths) {
  int64_t n = 0;
  for (const std::string& p : paths)
    if (!Platform_Trash::CanMoveToTrash(FM_NormalizePath(p))) ++n;
  return n;
}

std::u16string DeleteTrashWarningText(int64_t count) {
  return N(count) + u" item(s) cannot be moved to the Trash and will be deleted permanently.";
}

// `preferred` wins unless it is blank, although it is the second argument. A non-empty answer ends
// in "/"; two blank inputs give "".
std::u16string ResolveTargetFolder(const std::u16string& fallback, const std::u16string& preferred) {
  std::u16string t(TrimSpacesAndTabs(preferred));
  if (t.empty()) t = std::u16string(TrimSpacesAndTabs(fallback));
  if (!t.empty() && t.back() != u'/') t.push_back(u'/');
  return t;
}

// File names need not be valid UTF-8, so converting the whole edited text back could change bytes
// the user never touched. The unchanged start and end are therefore copied from `shown`, and only
// the text between them is converted. Editing "abc.txt" to "abXc.txt" keeps "ab" and "c.txt" and
// converts just "X".
std::string FmEditedFieldBytes(const std::string& shown, const std::u16string& edited) {
  // Where each character of `shown` ends, in its bytes and in its decoded UTF-16 units.
  std::vector<size_t> byteEnd, unitEnd;
  std::u16string decoded;
  const auto* bytes = reinterpret_cast<const unsigned char*>(shown.data());
  for (size_t i = 0; i < shown.size();) {
    // The loop advances by this length, so it must be at least 1 even for a malformed byte.
    const size_t len = size_t(Utf8SequenceLength(bytes, int64_t(i), int64_t(shown.size())));
    AppendUtf8AsUtf16(decoded, std::string_view(shown).substr(i, len));
    i += len;
    byteEnd.push_back(i);
    unitEnd.push_back(decoded.size());
  }
  const size_t chars = byteEnd.size();
  auto unitsBefore = [&](size_t c) { return c ? unitEnd[c - 1] : size_t(0); };
  auto bytesBefore = [&](size_t c) { return c ? byteEnd[c - 1] : size_t(0); };
  // `d` views `decoded`, which must not change from here on.
  const std::u16string_view d(decoded), e(edited);
  // Whole characters alike at the start, then at the end (not reaching into the start's).
  auto same = [&](size_t c, size_t at) {  // character c of `shown` stands at unit `at` of `edited`
    // Compares a whole character, which may be two UTF-16 units, so a surrogate pair is never
    // split between a kept part and the converted one.
    const size_t from = unitsBefore(c), n = unitEnd[c] - from;
    return at + n <= e.size() && d.substr(from, n) == e.substr(at, n);
  };
  size_t head = 0;
  while (head < chars && same(head, unitsBefore(head))) ++head;
  size_t tailStart = chars;  // the first character of the tail
  while (tailStart > head) {
    const size_t c = tailStart - 1, units = d.size() - unitsBefore(c);
    // The tail may not claim units the head already used. For "aa" edited to "a", the head takes
    // the only unit and the tail stays empty; otherwise that "a" would count twice. The size test
    // must also come first, as it keeps e.size() - units from wrapping below zero.
    if (units > e.size() - unitsBefore(head) || !same(c, e.size() - units)) break;
    --tailStart;
  }
  const size_t headUnits = unitsBefore(head), tailUnits = d.size() - unitsBefore(tailStart);
  std::string out = shown.substr(0, bytesBefore(head));
  out += Utf16ToUtf8(e.substr(headUnits, e.size() - headUnits - tailUnits));
  out += shown.substr(bytesBefore(tailStart));
  return out;
}

std::u16string FmProgressTitle(int64_t kind, const std::u16string& name) {
  std::u16string title = kind == kFmCopy     ? u"Copying..."
                         : kind == kFmMove   ? u"Moving..."
                         : kind == kFmDelete ? u"Deleting..."
                         : kind == kFmRename ? u"Renaming..."
                                             : u"File Operation Progress";
  if (!name.empty()) title += u" [" + name + u"]";
  return title;
}

FmProgressLabels FmProgressLabelTexts(const FmProgress& p, const std::u16string& context, int64_t elapsedMs) {
  FmProgressLabels out;
  std::u16string name = FmDialogItemName(p.CurrentPath);
  // A path such as "/" has no last component, so the path itself is shown.
  if (name.empty()) name = U(p.CurrentPath);
  if (!name.empty()) out.item = u"Item: " + name + (context.empty() ? u"" : u" (" + context + u")");
  if (p.ItemsTotal > 0) out.files = u"Files: " + N(p.ItemsDone) + u" of " + N(p.ItemsTotal);
  const int64_t elapsed = std::max<int64_t>(0, elapsedMs);
  std::u16string eta;
  ComputeTransferProgress(p.BytesDone, p.BytesTotal, elapsed, out.percent, out.bytes, eta);
  // The speed appears only after half a second, when the average has some time behind it: 3000000
  // bytes in 2000 ms make 1500000 bytes per second.
  if (elapsed > 500 && p.BytesDone > 0) out.bytes += u" (" + FormatByteSize(p.BytesDone * 1000 / elapsed) + u"/s)";
  out.eta = u"ETA: " + eta;
  return out;
}

// A negative size or a time below 1 leaves its part out, while a size of 0 is still shown as "(0
// B)".
std::u16string FmConflictLine(const std::u16string& label, const std::string& path, int64_t size, int64_t time) {
  std::u16string line = label + U(path);
  if (size >= 0) line += u" (" + FormatByteSize(size) + u")";
  if (time > 0) {
    // A calendar value counts local time as if it were UTC: its fields read back with gmtime.
    const time_t t = time_t(time);
    struct tm f {};
    gmtime_r(&t, &f);
    // The tm fields count years from 1900 and months from 0, hence the additions.
    line += u" [" + N(f.tm_year + 1900) + u"-" + TwoDigits(f.tm_mon + 1) + u"-" + TwoDigits(f.tm_mday) + u" " +
            TwoDigits(f.tm_hour) + u":" + TwoDigits(f.tm_min) + u":" + TwoDigits(f.tm_sec) + u"]";
  }
  return line;
}

std::u16string FmSummaryHeading(const FmResult& result) {
  int64_t failed = 0;
  std::string first;
  for (const FmItemResult& item : result.Items) {
    if (item.Ok) continue;
    if (failed++ == 0) first = item.Message;
  }
  // A run can end without failed items, as after FM_SetError, which records only a message; that
  // message then stands in.
  if (failed == 0) first = result.Message;
  std::u16string heading = u"Operation finished with errors.";
  if (failed > 0) heading += u" " + N(failed) + u" item(s) failed:";
  if (!first.empty()) heading += u" " + U(first);
  return heading;
}

std::u16string FmSummaryLines(const FmResult& result) {
  std::u16string out;
  int64_t failed = 0;
  for (const FmItemResult& item : result.Items) {
    if (item.Ok) continue;
    // Goes on counting past the tenth failure without listing it, so that 13 failures end with
    // "... and 3 more failed items."
    if (++failed > 10) continue;
    if (!out.empty()) out += u"\r\n";
    std::u16string name = FmDialogItemName(item.Src);
    if (name.empty()) name = U(item.Src);
    out += name + u": " + U(item.Message);
  }
  if (failed > 10) out += u"\r\n... and " + N(failed - 10) + u" more failed items.";
  if (failed == 0 && !result.Message.empty()) out = U(result.Message);
  return out;
}

// `remote` stays empty when there are no remote targets. Otherwise it holds the list as given,
// below a heading line.
FmRecoveryNotice FmRecoveryNoticeTexts(int64_t count, const std::string& remoteTargets) {
  FmRecoveryNotice out;
  if (remoteTargets.empty()) {
    out.label = u"Quorvex recovered from a previous interrupted operation.\nCleaned up " + N(count) +
                u" incomplete target file(s).\nSource files were left intact.";
    return out;
  }
  out.label = u"Quorvex recovered from an interrupted operation. Cleaned up " + N(count) +
              u" incomplete local target file(s).";
  out.remote = u"Remote partial upload targets detected (check on the server):\r\n" + U(remoteTargets);
  return out;
}
