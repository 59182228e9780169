// Shared pieces of the export writers (see export_rows.h).
#include "tabular/export/export_rows.h"

#include "core/text/number_text.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_scan.h"
#include "tabular/export/export_job.h"
#include "tabular/writers/export_sanitizer.h"

namespace {

std::u16string ColumnFallbackName(int64_t index) { return u"col_" + FormatIntU16(index + 1); }

}  // namespace

// Jumps from one delimiter or quote to the next in a single pass. The spans point into the text
// behind `row`, which must stay alive and unchanged while they are used. With a comma as
// delimiter, `a,"b,c",d` gives three fields, the middle one being `b,c` with quoted set.
int64_t SplitLineToFieldSpans(std::u16string_view row, char16_t delimiter, std::vector<FieldSpan>& spans) {
  size_t count = 0;
  auto add = [&](const char16_t* from, const char16_t* to) {
    FieldSpan s{from, to - from, 0};
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (s.length >= 2 && from[0] == u'"' && to[-1] == u'"') s = {from + 1, s.length - 2, 1};
    // The vector never shrinks: entries past the returned count are left from a longer row, so
    // callers must go by the count and not by spans.size().
    if (count == spans.size()) spans.push_back(s);
    else spans[count] = s;
    ++count;
  };
  const char16_t* p = row.data();
  const char16_t* const end = p + row.size();
  const char16_t* fieldStart = p;
  bool inQuotes = false;
  while (p < end) {
    if (inQuotes) {
      p = CsvScan::FindOne(p, end, u'"');
      if (p == end) break;
      if (p + 1 < end && p[1] == u'"') {
        p += 2;
      } else {
        inQuotes = false;
        ++p;
      }
      continue;
    }
    p = CsvScan::FindEither(p, end, delimiter, u'"');
    if (p == end) break;
    if (*p == u'"') {
      inQuotes = true;  // wherever it stands
    } else {
      add(fieldStart, p);
      fieldStart = p + 1;
    }
    ++p;
  }
  // The last field has no delimiter after it and is added here: an empty row gives one empty
  // field, `a,` gives two, and an unclosed quote takes in the rest of the row.
  add(fieldStart, end);
  return int64_t(count);
}

std::u16string FieldSpanText(const FieldSpan& span) {
  if (span.length <= 0 || !span.text) return {};
  if (!span.quoted) return std::u16string(span.text, size_t(span.length));
  std::u16string out;
  out.reserve(size_t(span.length));
  for (int64_t i = 0; i < span.length; ++i) {
    out.push_back(span.text[i]);
    // Steps over the second quote of a pair, so `a""b` comes out as `a"b`.
    if (span.text[i] == u'"' && i + 1 < span.length && span.text[i + 1] == u'"') ++i;
  }
  return out;
}

void ParseExportHeaderNames(std::u16string_view headerLine, std::u16string_view delimiter, int64_t columnCount,
                            const int32_t* columnMap, int columnMapPresent, std::vector<std::u16string>& names) {
  names.clear();
  std::vector<std::u16string> split;
  CsvSplitLine(headerLine, delimiter, split);
  if (columnMapPresent && columnMap && columnCount >= 1) {
    for (int64_t i = 0; i < columnCount; ++i) {
      const int64_t source = columnMap[i];
      // A mapped column outside the header is named by its output position, not its source: at i =
      // 2 it becomes "col_3".
      names.push_back(source >= 0 && source < int64_t(split.size()) ? split[size_t(source)] : ColumnFallbackName(i));
    }
    return;
  }
  names = std::move(split);
  // Two names with a columnCount of 4 gain "col_3" and "col_4"; names beyond columnCount stay in
  // the list.
  for (int64_t n = int64_t(names.size()) + 1; n <= columnCount; ++n) names.push_back(u"col_" + FormatIntU16(n));
}

char16_t ExportDelimiter(const ExportJob* job) { return CsvDelimiterChar(job->delimiter); }

ExportColumns PrepareExportColumns(const ExportJob* job) {
  ExportColumns c;
  std::vector<std::u16string> header;
  if (!job->headerLine.empty())
    ParseExportHeaderNames(job->headerLine, job->delimiter, job->columnCount, job->columnMap,
                           job->columnMap != nullptr, header);
  // Without a column count the header decides how many columns there are, and with neither there
  // is one.
  c.count = job->columnCount >= 1 ? job->columnCount : int64_t(header.size());
  if (c.count < 1) c.count = 1;
  for (int64_t i = 0; i < c.count; ++i)
    c.names.push_back(size_t(i) < header.size() ? header[size_t(i)] : ColumnFallbackName(i));

  c.salt = job->salt.empty() ? GenerateExportSalt() : job->salt;
  c.codes.assign(size_t(c.count), 0);
  // Ready-made codes win over the rules text, which is then not parsed; columns past ruleCodeCount
  // keep code 0.
  if (job->ruleCodes && job->ruleCodeCount >= 1) {
    for (int64_t i = 0; i < c.count && i < job->ruleCodeCount; ++i) c.codes[size_t(i)] = job->ruleCodes[i];
  } else if (!job->sanitizeRules.empty()) {
    SanitizerContext sanitizer;
    InitSanitizerWithSalt(&sanitizer, c.salt);
    ParseSanitizeRules(job->sanitizeRules, &sanitizer);
    // An error does not end the preparation, so the caller has to look at `error` before it writes
    // anything.
    c.error = CheckSanitizeRules(sanitizer, c.count, c.names);
    MapSanitizeRulesToColumns(&sanitizer, c.count, c.names);
    for (int64_t i = 0; i < c.count && i < int64_t(sanitizer.ruleCodes.size()); ++i)
      c.codes[size_t(i)] = sanitizer.ruleCodes[size_t(i)];
    FreeSanitizer(&sanitizer);
  }
  for (int32_t code : c.codes) c.sanitizing = c.sanitizing || code != 0;
  return c;
}

void MapExportRow(const ExportJob* job, const ExportColumns& columns, const std::vector<FieldSpan>& fields,
                  int64_t fieldCount, std::vector<FieldSpan>& out, std::vector<std::u16string>& sanitized) {
  out.resize(size_t(columns.count));
  for (int64_t i = 0; i < columns.count; ++i) {
    const int64_t source = job->columnMap ? int64_t(job->columnMap[i]) : i;
    // The bound is fieldCount and not fields.size(), because `fields` may still hold spans of an
    // earlier row.
    out[size_t(i)] = source >= 0 && source < fieldCount ? fields[size_t(source)] : FieldSpan{};
  }
  if (!columns.sanitizing) return;
  // Sized before any span is taken: growing the vector later could move its strings and leave
  // spans in `out` dangling. For the same reason `sanitized` must outlive the use of `out`.
  sanitized.resize(size_t(columns.count));
  for (int64_t i = 0; i < columns.count; ++i) {
    const int32_t code = columns.codes[size_t(i)];
    if (code == 0) continue;
    sanitized[size_t(i)] = SanitizeValue(FieldSpanText(out[size_t(i)]), code, columns.salt);
    // quoted is 0 because FieldSpanText has already collapsed the doubled quotes; a quote in the
    // new value stands for itself.
    out[size_t(i)] = {sanitized[size_t(i)].data(), int64_t(sanitized[size_t(i)].size()), 0};
  }
}

bool OpenExportTarget(const std::string& path, ExportTarget& target) {
  Platform_Files::StopWritebackAhead(target.ahead);
  target.open = Platform_Files::BeginReplacement(path, target.pending, 0644, ".qv_export_tmp").ok;
  if (target.open) target.ahead = Platform_Files::StartWritebackAhead(target.pending.fd);
  return target.open;
}

bool CommitExportTarget(ExportTarget& target) {
  Platform_Files::StopWritebackAhead(target.ahead);
  if (!target.open) return false;
  // Cleared before the commit, so that a later AbandonExportTarget does nothing, whether or not
  // the commit succeeded.
  target.open = false;
  return Platform_Files::CommitReplacement(target.pending).ok;
}

int CommitExportTargetUnlessCanceled(const ExportJob* job, ExportTarget& target) {
  // A null job has no cancel state to ask, so its target goes straight to the commit.
  if (job && ExportCanceled(job)) {
    AbandonExportTarget(target);
    return 2;
  }
  return CommitExportTarget(target) ? 1 : 0;
}

void AbandonExportTarget(ExportTarget& target) {
  Platform_Files::StopWritebackAhead(target.ahead);
  // A second call, or one after a commit, ends here.
  if (!target.open) return;
  target.open = false;
  Platform_Files::AbortReplacement(target.pending);
}
