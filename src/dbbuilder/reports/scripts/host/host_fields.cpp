// The field and record callbacks; see host_fields.h.
#include "dbbuilder/reports/scripts/host/host_fields.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/host/host_app_callbacks.h"
#include "dbbuilder/reports/scripts/host/host_records.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

DbbScriptHost* H(void* host) { return static_cast<DbbScriptHost*>(host); }

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != text.npos; }

// Leading sign and digits, saturating as strtoll does; 0 without digits.
int64_t LeadingInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint64_t value = 0;
  // The digits are gathered as an unsigned magnitude, because the negative side reaches one
  // further: 9223372036854775808 is allowed after a minus but not without one.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const uint64_t d = uint64_t(text[i] - u'0');
    // The test comes before the multiplication, so nothing can wrap. With the positive limit and
    // 922337203685477580 read so far, a next digit 7 gives exactly the limit, while an 8 fails the
    // test and saturates. Once at the limit the value stays there for all further digits.
    value = value > (limit - d) / 10 ? limit : value * 10 + d;
  }
  if (!negative) return int64_t(value);
  // The largest negative magnitude has no positive int64_t to negate, so it is answered as the
  // minimum directly.
  return value == limit ? std::numeric_limits<int64_t>::min() : -int64_t(value);
}

// The longest leading number, as strtod reads one (without locale); 0 without one.
double LeadingReal(std::u16string_view text) {
  std::string ascii;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (i < text.size() && text[i] == u'+') ++i;
  // A number is plain ASCII, so copying can stop at the first other character.
  for (; i < text.size() && text[i] < 0x80; ++i) ascii.push_back(char(text[i]));
  // from_chars leaves this untouched when it finds no number, which gives the 0 for text such as
  // "abc".
  double value = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as an infinity, too small as zero, as strtod reads them.
    const std::string_view number(ascii.data(), size_t(end - ascii.data()));
    // from_chars reports too large and too small with the same error and stores no value, so the
    // sign of the exponent decides: "1e-999" gives 0 and "-1e999" gives minus infinity, which
    // RealJson then turns into null.
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != number.npos && e + 1 < number.size() && number[e + 1] == '-';
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return !ascii.empty() && ascii[0] == '-' ? -magnitude : magnitude;
  }
  return value;
}

std::string RealJson(double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no infinities
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

DbbColumn ColumnOf(DbbTableSource* ts, int64_t column) {
  DbbColumn c;
  ts->DbbTableSource_GetColumn(column, &c);
  return c;
}

// Stages the value when the field accepts it; a refused value leaves the cell as it was and its
// reason becomes the run's last error. 1 staged, 0 refused.
int Stage(DbbScriptHost* h, int64_t row, int64_t column, const std::u16string& value) {
  DbbTableSource* ts = h->tableSource;
  std::u16string message;
  // Validation runs first and SetCell only when it passes. Both write their reason into the same
  // message, and a general sentence stands in when neither gives one.
  if (!DbbTableSource_ValidateValue(ts, column, value, ts->DbbTableSource_RowIdAt(row), u"exit", &message) ||
      !ts->DbbTableSource_SetCell(row, column, value, &message))
    return DbbHostFailed(h, message.empty() ? u"The value was refused." : message);
  DbbHostSucceeded(h);
  return 1;
}

// Shows a staged value where the run shows it; the widget's index in a form run, else -1.
int64_t ShowStaged(DbbScriptHost* h, int64_t column, const std::u16string& value) {
  if (h->form) return G_DbbFormScript.formShowFieldValue ? G_DbbFormScript.formShowFieldValue(h->form, column, value) : -1;
  // A view has no single widget to update, so it is redrawn whole; the -1 tells db.setField that
  // there is no widget trigger to run.
  if (h->view && G_DbbFormScript.viewDraw) G_DbbFormScript.viewDraw(h->view);
  return -1;
}

}  // namespace

std::string DbbFieldValueJson(std::u16string_view raw, std::u16string_view fieldKind, std::u16string_view declType) {
  const std::u16string k = AsciiLowerCopy(fieldKind);
  const std::u16string d = AsciiLowerCopy(declType);
  if (raw.empty() && Contains(d, u"null")) return "null";
  // The tests run in order and either the kind or the declared type is enough, so a checkbox over
  // an integer column answers true or false, not a number. Text other than 1 or "true" in any case
  // is false, the empty cell included.
  if (k == u"boolean" || k == u"bool" || k == u"checkbox" || d == u"boolean" || d == u"bool")
    return raw == u"1" || AsciiLowerCopy(raw) == u"true" ? "true" : "false";
  // An empty cell is null, but text without digits is 0; "12.7" answers 12.
  if (k == u"number_int" || k == u"integer" || d == u"integer")
    return raw.empty() ? "null" : std::to_string(LeadingInteger(raw));
  // The text is read and written anew, so "2.50" answers 2.5.
  if (k == u"number_real" || k == u"real" || k == u"currency" || d == u"real" || d == u"numeric")
    return raw.empty() ? "null" : RealJson(LeadingReal(raw));
  // Everything else is a string. Invalid UTF-8 is replaced, because the default handler would
  // throw.
  return nlohmann::json(Utf16ToUtf8(raw)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int DbbHostDbSetField(void* host, const char* field, const char* value) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  const std::u16string name = DbbHostText(field);
  const int64_t column = DbbColumnNamed(h->tableSource, name);
  // The name is looked up exactly as given, so "[Name]" does not find Name here, though record.get
  // and record.set would find it.
  if (column < 0) return DbbHostFailed(h, u"Field not found: '" + name + u"'.");
  const std::u16string text = DbbHostText(value);
  if (!Stage(h, DbbHostCurrentRow(h), column, text)) return 0;
  const int64_t widget = ShowStaged(h, column, text);
  // The trigger runs after the value is staged and shown, so code it starts already meets the new
  // value. Its result does not change the answer.
  if (widget >= 0 && G_DbbFormScript.formRunWidgetTrigger) G_DbbFormScript.formRunWidgetTrigger(h->form, widget, 3, -1);
  return 1;
}

int DbbHostDbClearField(void* host, const char* field) {
  if (!host || !field) return 0;
  // Clearing is setting the empty text, so it passes the same validation, can be refused, and runs
  // the same trigger.
  return DbbHostDbSetField(host, field, "");
}

const char* DbbHostRecordGet(void* host, const char* field) {
  static std::string answer;
  DbbScriptHost* h = H(host);
  // The lines below use the handle and its table source without testing them, so this check must
  // stay first.
  if (!DbbHostIsLive(h)) return answer.assign("__STALE_CONTEXT__").c_str();
  const int64_t column = field ? DbbHostFindColumn(h, DbbHostText(field)) : -1;
  if (column < 0) return answer.assign("__FIELD_NOT_FOUND__").c_str();
  const DbbColumn c = ColumnOf(h->tableSource, column);
  const std::u16string raw = h->tableSource->DbbTableSource_CellValue(DbbHostCurrentRow(h), column);
  return answer.assign(DbbFieldValueJson(raw, c.FieldType, c.DeclType)).c_str();
}

int DbbHostRecordSet(void* host, const char* field, const char* value, const char* /*typeName*/) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  const int64_t column = field ? DbbHostFindColumn(h, DbbHostText(field)) : -1;
  if (column < 0) return -1;
  const std::u16string text = DbbHostText(value);
  if (!Stage(h, DbbHostCurrentRow(h), column, text)) return 0;
  ShowStaged(h, column, text);  // no on-modify trigger: that is db.setField's
  return 1;
}

int DbbHostRecordIsDirty(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  return h->tableSource->DbbTableSource_IsRowDirty(DbbHostCurrentRow(h)) ? 1 : 0;
}

int DbbHostRecordCommit(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  // A commit can run code that calls back into this function; the flag makes such a nested call
  // answer -3 instead of starting a second commit.
  if (h->commitInProgress) return -3;
  h->commitInProgress = 1;
  std::u16string error;
  int ok = 0;
  // A run with a form commits through the form, otherwise the table source commits the current row
  // itself. No return may be added before the flag is cleared below, or every later commit of the
  // run would answer -3.
  if (h->form)
    ok = G_DbbFormScript.formCommitRecord ? G_DbbFormScript.formCommitRecord(h->form, &error, 0) : 0;
  else
    ok = h->tableSource->DbbTableSource_Commit(DbbHostCurrentRow(h), &error, 0, 0, 0, 0) ? 1 : 0;
  h->commitInProgress = 0;
  if (!ok) {
    // The reason is taken from the commit itself, then from the table source's last error, then
    // from a general sentence, so the script never finds an empty one.
    if (error.empty()) error = h->tableSource->DbbTableSource_LastErrorText();
    return DbbHostFailed(h, error.empty() ? u"The record could not be saved." : error);
  }
  DbbHostSucceeded(h);
  return 1;
}

int DbbHostRecordRevert(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  if (h->form) {
    if (G_DbbFormScript.formRevertRecord) G_DbbFormScript.formRevertRecord(h->form);
    // The form is loaded again after the revert so that its widgets stop showing the dropped
    // values; the current row is asked for at that point, not before.
    if (G_DbbFormScript.formLoadRecord) G_DbbFormScript.formLoadRecord(h->form, DbbHostCurrentRow(h));
  } else {
    h->tableSource->DbbTableSource_DiscardRow(DbbHostCurrentRow(h));
  }
  DbbHostSucceeded(h);
  return 1;
}

int64_t DbbHostRecordGetId(void* host) {
  DbbScriptHost* h = H(host);
  if (!DbbHostIsLive(h)) return -2;
  // A row that exists only as staged edits can answer -1 here, which differs from the -2 of a dead
  // handle.
  return h->tableSource->DbbTableSource_RowIdAt(DbbHostCurrentRow(h));
}

const char* DbbHostDbLastError(void* host) {
  static std::string answer;
  DbbScriptHost* h = H(host);
  // Only a null host is tested, not a live handle, so the last reason can still be read after
  // form.close.
  return answer.assign(h ? Utf16ToUtf8(h->lastError) : std::string()).c_str();
}

}  // namespace Dbb
