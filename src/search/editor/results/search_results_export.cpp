// Export of a result set; see search_results_export.h.
#include "search/editor/results/search_results_export.h"

#include "core/buffer/clipboard_slot.h"
#include "core/files/output_file.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "search/editor/results/search_results.h"

namespace {

// Turns the matches of a result set into text lines, for the clipboard or for a file written
// through a buffered UTF-8 sink. It walks the groups, not the projected rows, so filter and
// collapsed flags do not limit what is exported. A file is begun, filled, flushed, and then either
// committed or aborted. CSV text fields are quoted with inner quotes doubled: a"b becomes "a""b".
void AppendQuoted(std::u16string& out, const std::u16string& field) {
  out += u'"';
  for (char16_t c : field) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

// One line of a match, without its line end.
void BuildLine(std::u16string& out, int format, const SearchFileGroup& g, const SearchMatch& m) {
  if (format == kExportCsv) {
    AppendQuoted(out, g.displayName);
    out += u',' + FormatIntU16(m.line + 1) + u',' + FormatIntU16(m.column + 1) + u',';
    AppendQuoted(out, m.preview);
  } else {
    out += g.displayName + u':' + FormatIntU16(m.line + 1) + u':' + FormatIntU16(m.column + 1) + u": " + m.preview;
  }
}

// A buffered writer over the output's descriptor.
struct LineSink {
  int fd = -1;
  std::string buffer;
  // Once false it stays false, and later flushes write nothing.
  bool ok = true;
  bool Flush() {
    size_t done = 0;
    while (ok && done < buffer.size()) {
      const ssize_t n = Platform_Files::FileWrite(fd, buffer.data() + done, buffer.size() - done);
      // A write may take only part of the buffer, so the loop goes on from `done`. Zero counts as
      // failure, or the loop might never end.
      if (n <= 0) ok = false;
      else done += size_t(n);
    }
    buffer.clear();
    return ok;
  }
  void Add(std::u16string_view line) {
    AppendUtf16AsUtf8(buffer, line);
    buffer += "\r\n";
    if (buffer.size() >= 65536) Flush();
  }
};

}  // namespace

std::u16string BuildSearchResultsClipboardText(int set) {
  const SearchResultSet& s = SearchPanel_Set(set);
  std::u16string text, line;
  for (const SearchFileGroup& g : s.groups)
    for (const SearchMatch& m : g.matches) {
      // Tested before a line is added, so the text can pass the limit by its last line but is
      // never cut inside one.
      if (text.size() >= kClipboardExportLimit) return text;
      line.clear();
      BuildLine(line, kExportClipboard, g, m);
      text += line;
      text += u"\r\n";
    }
  return text;
}

int ExportSearchResultsCsv(int set, const std::string& path, int format) {
  const SearchResultSet& s = SearchPanel_Set(set);
  // Nothing to export counts as success; neither the clipboard nor a file is touched.
  if (s.matchCount <= 0) return 1;
  if (format == kExportClipboard) {
    std::u16string text = BuildSearchResultsClipboardText(set);
    if (!Document_Core::G_SetClipboardText) return 0;
    return Document_Core::G_SetClipboardText(std::move(text)) ? 1 : 0;
  }
  OutputFile out;
  if (!OutputFileBegin(out, path)) return 0;
  LineSink sink;
  sink.fd = out.fd;
  if (format == kExportCsv) sink.Add(u"File,Line,Column,Preview");
  std::u16string line;
  for (const SearchFileGroup& g : s.groups)
    for (const SearchMatch& m : g.matches) {
      line.clear();
      BuildLine(line, format, g, m);
      sink.Add(line);
      if (!sink.ok) break;
    }
  // Writes the remainder below 65536 bytes and also reports a failure from any earlier flush.
  const bool written = sink.Flush();
  if (!written) {
    OutputFileAbort(out);
    return 0;
  }
  return OutputFileCommit(out, true) ? 1 : 0;
}
