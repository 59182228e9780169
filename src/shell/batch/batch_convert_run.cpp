// The batch conversion's runs; see batch_convert_run.h.
#include "shell/batch/batch_convert_run.h"

#include <sys/stat.h>

#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "view/open/session_text_range.h"

namespace {

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// Gives the text after the last slash, or the whole path when it has none: "/a/b.txt" gives
// "b.txt".
std::u16string FilePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

// An empty path or a failed stat answers false. stat follows symbolic links, so a link to a folder
// counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Item 0 is the list's fixed first entry, so the encodings start at item 1. Item 0 and items past
// the end give 0, which means keep for the target and auto-detect for the source.
TextEncodingId ItemEncoding(int item) {
  const auto& ids = BatchEncodingIds();
  return item >= 1 && item <= int(ids.size()) ? ids[size_t(item - 1)] : 0;
}

}  // namespace

// Built once, on first use. It holds 1 to 4 and then 10 to 37, 32 ids in all, so item 5 is id 10
// and item 32 is id 37. The window fills its lists from this same vector, which keeps item numbers
// and ids in step.
const std::vector<TextEncodingId>& BatchEncodingIds() {
  static const std::vector<TextEncodingId> ids = [] {
    std::vector<TextEncodingId> v = {1, 2, 3, 4};
    for (TextEncodingId id = 10; id <= 37; ++id) v.push_back(id);
    return v;
  }();
  return ids;
}

// The checks run in a fixed order and the first that fails sets the warning, with options still
// null and openTabs still 0. The caller must therefore look at the warning first, then at
// openTabs, and only then use options.
BatchRunPlan PlanBatchRun(const BatchDialogChoices& c) {
  BatchRunPlan p;
  p.targetEncoding = ItemEncoding(c.targetItem);
  p.sourceEncoding = ItemEncoding(c.sourceItem);
  p.targetLineEnding = c.lineEndingItem >= 0 && c.lineEndingItem <= 3 ? c.lineEndingItem : 0;
  p.allowLossy = c.allowLossy ? 1 : 0;
  // A real run needs both the start button and a cleared dry-run box. With the box ticked, "Start
  // Conversion" only simulates.
  p.realRun = c.startConversion && !c.dryRunBox ? 1 : 0;
  if (p.targetEncoding == 0 && p.targetLineEnding == 0) {
    p.warning = u"Please select a Target Encoding or Target EOL (or both) to perform conversion.";
    return p;
  }
  if (c.scope == 0 && c.files.empty()) {
    p.warning = u"No specific files selected. Please add files on Tab 1.";
    return p;
  }
  if (c.scope == 2 && !IsFolder(c.directory)) {
    p.warning = u"Please specify a valid folder on Tab 1.";
    return p;
  }
  // Open tabs need no worker, so options stays null for them.
  if (c.scope == 1) {
    p.openTabs = 1;
    return p;
  }
  auto o = std::make_unique<BatchConvertOptions>();
  o->sourceEncoding = p.sourceEncoding;
  o->targetEncoding = p.targetEncoding;
  o->targetLineEnding = p.targetLineEnding;
  o->allowLossy = p.allowLossy;
  o->dryRun = p.realRun ? 0 : 1;
  if (c.scope == 0) {
    o->files = c.files;
  } else {
    o->folder = Utf8ToUtf16(c.directory);
    o->maskText = c.mask;
    o->recursive = c.recursive ? 1 : 0;
  }
  p.options = std::move(o);
  return p;
}

// The order of the cells must match the columns that BuildRunTab gives the result list. The last
// cell joins warnings and error with a space.
BatchResultRow WorkerResultRow(const BatchConvertFileResult& r) {
  return {FilePart(r.path),
          Utf8ToUtf16(r.status),
          EncodingDisplayName(r.sourceEncoding),
          EncodingDisplayName(r.targetEncoding),
          LineEndingChoiceLabel(r.targetLineEnding),
          Dec(r.lostCharsCount),
          r.warnings + u" " + r.error};
}

// In a dry run, converted counts the files that would change, so that text says "Would Convert"
// and also gives the scanned total.
std::u16string WorkerRunSummary(const BatchConvertTotals& t) {
  if (t.dryRun)
    return u"Dry run completed in " + Dec(t.elapsedMs) + u" ms. Scanned: " + Dec(t.scanned) + u", Would Convert: " +
           Dec(t.converted) + u", Unchanged: " + Dec(t.unchanged) + u", Failed/Lossy: " + Dec(t.failed);
  return u"Conversion finished in " + Dec(t.elapsedMs) + u" ms. Converted: " + Dec(t.converted) + u", Unchanged: " +
         Dec(t.unchanged) + u", Failed: " + Dec(t.failed);
}

OpenTabsOutcome ConvertOpenTabs(const BatchRunPlan& plan) {
  OpenTabsOutcome out;
  const int64_t start = G_ElapsedMsClock();
  // The loop walks a copy of the list, so a change to G_SessionList during a save cannot
  // invalidate the iteration.
  for (EditorSession* s : std::vector<EditorSession*>(G_SessionList)) {
    if (!s) continue;
    const std::u16string name = s->path.empty() ? u"[Untitled Tab]" : FilePart(s->path);
    // Encoding and line ending are read before the save, so the row shows what the tab had before
    // the run.
    const TextEncodingId own = s->encoding.saveEncoding;
    const int64_t ownKind = Document_Core::GetLineEndingKind(s->text);
    std::string status = "OK";
    if (plan.realRun) {
      if (Document_Core::SaveSessionWithOutcome(s, plan.targetEncoding, plan.targetLineEnding, 1, plan.allowLossy, &status))
        ++out.converted;
      else
        ++out.failed;
    } else if ((plan.targetEncoding == 0 || plan.targetEncoding == own) &&
               (plan.targetLineEnding == 0 || plan.targetLineEnding == ownKind)) {
      status = "UNCHANGED";
      ++out.unchanged;
    } else if (plan.targetEncoding != 0 && plan.targetEncoding > 3) {
      std::string bytes;
      int lossy = 0;
      EncodeTextToCodePage(EncodingCodePage(plan.targetEncoding), GetSessionTextRange(s, 0, GetSessionTextLength(s)), &bytes, &lossy);
      if (lossy && !plan.allowLossy) {
        status = "FAILED_LOSSY";
        ++out.failed;
      } else {
        ++out.converted;
      }
    } else {
      ++out.converted;
    }
    out.rows.push_back({name, Utf8ToUtf16(status), EncodingDisplayName(own),
                        EncodingDisplayName(plan.targetEncoding ? plan.targetEncoding : own),
                        LineEndingChoiceLabel(plan.targetLineEnding ? plan.targetLineEnding : ownKind), u"0",
                        u"In-memory open tab session"});
  }
  const int64_t ms = G_ElapsedMsClock() - start;
  out.summary = plan.realRun ? u"Open tabs converted in " + Dec(ms) + u" ms. Converted: " + Dec(out.converted) +
                                   u", Failed: " + Dec(out.failed)
                             : u"Open tabs dry-run preview: " + Dec(out.converted) + u" would convert, " +
                                   Dec(out.unchanged) + u" unchanged, " + Dec(out.failed) + u" lossy/failed.";
  return out;
}
