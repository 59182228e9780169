// The JSON array grid; see json_array_grid.h.
#include "datagrids/json/json_array_grid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <unordered_set>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/live_tail_slots.h"
#include "tabular/state/table_state.h"
#include "core/text/json_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "datagrids/json/grid_mode_state.h"
#include "datagrids/json/grid_view_slots.h"
#include "datagrids/json/json_cell_text.h"
#include "datagrids/json/json_formatter.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"
#include "search/inspect/json_document.h"

namespace {

// Shows a saved .json file that holds an array of objects as rows of comma-separated text in the
// CSV view. ReadAndValidate loads the file as UTF-8 and records the byte span of each element,
// CollectColumns picks the column names, and JsonRecordToRowText parses one element when its row
// is asked for. ToggleJsonGridMode enters and leaves the grid, and the model hangs on the
// session's table state meanwhile. A hint keyed by file size and date remembers whether a file
// qualifies.
constexpr char16_t kReadOnlyReason[] = u"JSON Grid Mode is Read-Only.";
constexpr char16_t kEmptyArray[] = u"JSON Array is empty.";

bool FileSizeAndDate(const std::string& path, int64_t& size, int64_t& date) {
  struct stat st {};
  // On failure the outputs are left alone, so callers preset them to -1 and 0.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  size = int64_t(st.st_size);
  date = int64_t(st.st_mtime);
  return true;
}

// The file's bytes as UTF-8: a UTF-8 mark is dropped, any other encoding is decoded and
// written back as UTF-8 once.
bool ReadAsUtf8(int fd, int64_t size, std::string& out) {
  out.resize(size_t(size));
  if (size > 0 && !Platform_Files::ReadAllBytes(fd, out.data(), out.size())) return false;
  int64_t mark = 0;
  const TextEncodingId encoding =
      DetectTextEncodingFromBuffer(reinterpret_cast<const unsigned char*>(out.data()), int64_t(out.size()), &mark);
  // Both codes keep the bytes as they are apart from the mark, which spares a round trip through
  // UTF-16.
  if (encoding == 1 || encoding == 0) {
    out.erase(0, size_t(mark));
    return true;
  }
  std::u16string text;
  if (!DecodeBytesWithEncoding(encoding, std::string_view(out).substr(size_t(mark)), text)) return false;
  out = Utf16ToUtf8(text);
  return true;
}

// At most `limit` bytes of UTF-8 as text, a sequence cut at the end dropped.
std::u16string HeadText(const std::string& bytes, int64_t limit) {
  size_t n = bytes.size();
  if (int64_t(n) > limit) {
    // Byte n is the first one dropped. While it is a continuation byte the cut lies inside a
    // sequence, so n moves back to the lead byte. With a limit of 5 and a three-byte character at
    // bytes 4 to 6, n goes from 5 to 4.
    n = size_t(limit);
    while (n > 0 && Utf8IsContinuation(static_cast<unsigned char>(bytes[n]))) --n;
  }
  return Utf8ToUtf16(std::string_view(bytes).substr(0, n));
}

bool ParseElement(const JsonGrid& m, int64_t index, JsonValue& value) {
  const JsonValidate::ElementSpan& e = m.elements[size_t(index)];
  // Spans count bytes of the UTF-8 text, so the slice is taken before the conversion to UTF-16.
  return ParseJsonDocument(Utf8ToUtf16(std::string_view(m.text).substr(size_t(e.start), size_t(e.length))), value);
}

void CollectColumns(JsonGrid& m) {
  const int64_t limit = std::min<int64_t>(int64_t(m.elements.size()), kJsonGridKeyObjects);
  if (limit < 1) return;
  std::unordered_set<std::u16string> seen;
  // The scan stops after `limit` objects: the text past the last of them is never read.
  const JsonValidate::ElementSpan& last = m.elements[size_t(limit - 1)];
  // The extra 1 takes in the byte after the last object: a start of 100 and a length of 20 ask for
  // 121 bytes, unless the scan limit is lower.
  const std::u16string head = HeadText(m.text, std::min(kJsonGridKeyScanBytes, last.start + last.length + 1));
  if (!head.empty()) ScanJsonArrayKeys(&seen, head, limit, m.columns);  // a cut prefix keeps its keys
  // Names the text scan did not reach (it stops at the cut) come from the elements themselves.
  for (int64_t i = 0; i < limit; ++i) {
    JsonValue element;
    if (!ParseElement(m, i, element)) continue;
    for (const auto& member : element.members)
      if (seen.insert(member.first).second) m.columns.push_back(member.first);
  }
}

// Size and date are the hint's key: the result counts only while both still match the file. A size
// of -1, from a file that could not be examined, matches no real file.
void SetHint(EditorSession* s, int64_t result, int64_t size, int64_t date) {
  TableState& t = TableModeOf(s);
  t.jsonHintChecked = 1;
  t.jsonHintIsArrayOfObjects = result;
  t.jsonHintFileSize = size;
  t.jsonHintFileDate = date;
}

void Status(const std::u16string& text) { CallGridViewSlot(G_JsonGridViewSlots.statusMessage, text); }

}  // namespace

std::u16string JsonGridLoadMessage(JsonGridLoad r) {
  switch (r) {
    case JsonGridLoad::kLoaded: return {};
    case JsonGridLoad::kNoPath: return u"JSON Grid: file must be saved before opening as grid.";
    case JsonGridLoad::kNotFound: return u"JSON Grid: file not found.";
    case JsonGridLoad::kTooLarge: return u"File is too large for JSON Grid MVP (limit 50MB).";
    case JsonGridLoad::kParseError: return u"JSON parse error. Grid View unavailable.";
    case JsonGridLoad::kNotArrayOfObjects: return u"JSON is not an array of objects. Grid View unavailable.";
    case JsonGridLoad::kNoMemory: return u"JSON Grid: out of memory.";
  }
  return {};
}

namespace {

// The file read and checked into `m` (text and element spans), no columns yet.
JsonGridLoad ReadAndValidate(const std::string& path, JsonGrid& m) {
  if (path.empty()) return JsonGridLoad::kNoPath;
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return JsonGridLoad::kNotFound;
  struct stat st {};
  // The size comes from the open descriptor, not the path, so the limit is checked on the same
  // file that is read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || int64_t(st.st_size) > kJsonGridMaxFileBytes) {
    ::close(fd);
    // The zeroed st keeps a size of 0 when fstat fails, which selects kNotFound.
    return int64_t(st.st_size) > kJsonGridMaxFileBytes ? JsonGridLoad::kTooLarge : JsonGridLoad::kNotFound;
  }
  const bool read = ReadAsUtf8(fd, int64_t(st.st_size), m.text);
  ::close(fd);
  if (!read) return JsonGridLoad::kParseError;
  using Check = JsonValidate::Validator<char>;
  Check check(m.text.data(), m.text.size());
  switch (check.ArrayOfObjects(m.elements)) {
    case Check::ArrayShape::kMalformed: return JsonGridLoad::kParseError;
    case Check::ArrayShape::kNotArrayOfObjects: return JsonGridLoad::kNotArrayOfObjects;
    case Check::ArrayShape::kArrayOfObjects: break;
  }
  // The spans live as long as the model, so the spare capacity left from growing is given back.
  m.elements.shrink_to_fit();
  return JsonGridLoad::kLoaded;
}

}  // namespace

// On kLoaded the caller owns the model and releases it with JsonGrid_Free; on every other result
// out stays null and the partly built model is deleted here.
JsonGridLoad BuildJsonGridFromFile(const std::string& path, JsonGrid*& out) {
  out = nullptr;
  JsonGrid* m = new (std::nothrow) JsonGrid;
  if (!m) return JsonGridLoad::kNoMemory;
  try {
    const JsonGridLoad result = ReadAndValidate(path, *m);
    if (result != JsonGridLoad::kLoaded) {
      delete m;
      return result;
    }
    CollectColumns(*m);
  } catch (const std::bad_alloc&) {
    delete m;
    return JsonGridLoad::kNoMemory;
  }
  // An empty array still loads, as a grid without records; the message tells the user why.
  if (m->elements.empty()) m->message = kEmptyArray;
  out = m;
  return JsonGridLoad::kLoaded;
}

void JsonGrid_Free(JsonGrid* model) { delete model; }

// -1 means no model, as distinct from 0 for an empty array.
int64_t JsonGrid_RecordCount(const JsonGrid* m) { return m ? int64_t(m->elements.size()) : -1; }

// Row 0 is the header and row n is element n - 1, so three elements accept rows 0 to 3. Reading
// writes the header and row caches in the model, so two threads must not read one model at the
// same time.
std::u16string JsonRecordToRowText(JsonGrid* m, int64_t row) {
  if (!m || row < 0 || row > int64_t(m->elements.size())) return {};
  if (row == 0) {
    if (!m->headerBuilt) {
      m->header.clear();
      for (size_t i = 0; i < m->columns.size(); ++i) {
        if (i) m->header += u',';
        AppendGridField(m->header, m->columns[i]);
      }
      m->headerBuilt = true;
    }
    return m->header;
  }
  if (m->cachedRow == row) return m->cachedText;
  JsonValue element;
  if (!ParseElement(*m, row - 1, element) || element.kind != JsonValue::Kind::Object) return {};
  std::u16string text;
  for (size_t i = 0; i < m->columns.size(); ++i) {
    if (i) text += u',';
    // A missing member adds nothing between its commas, so later cells stay under their own
    // columns.
    if (const JsonValue* member = element.Member(m->columns[i])) AppendGridField(text, JsonValueToCellText(member, 0));
  }
  m->cachedRow = row;
  m->cachedText = text;
  return text;
}

// The reader owns a copy of the text, spans and columns, so it goes on working after the session's
// model is freed, and its caches are separate. Copies of the returned function share that one
// model and must not run concurrently. The function is empty when there is no model or no memory,
// so test it before calling.
std::function<std::u16string(int64_t)> JsonGrid_WorkerRowReader(const JsonGrid* m) {
  if (!m) return {};
  std::shared_ptr<JsonGrid> copy;
  try {
    copy = std::make_shared<JsonGrid>();
    copy->text = m->text;
    copy->elements = m->elements;
    copy->columns = m->columns;
  } catch (const std::bad_alloc&) {
    return {};
  }
  return [copy](int64_t row) { return JsonRecordToRowText(copy.get(), row); };
}

JsonGrid* SessionJsonGrid(EditorSession* s) {
  return s && TableModeOf(s).JsonGridMode ? static_cast<JsonGrid*>(TableModeOf(s).jsonGridModel) : nullptr;
}

void FreeJsonGridModel(EditorSession* s) {
  if (!s) return;
  JsonGrid_Free(static_cast<JsonGrid*>(TableModeOf(s).jsonGridModel));
  // Cleared so that a second call deletes nothing; JsonGridMode is not changed here.
  TableModeOf(s).jsonGridModel = nullptr;
}

void MarkJsonGridHintNegative(EditorSession* s) {
  if (!s) return;
  int64_t size = -1, date = 0;
  FileSizeAndDate(s->path, size, date);
  SetHint(s, 0, size, date);
}

int LoadJsonArrayAsGrid(EditorSession* s) {
  if (!s) return 0;
  FreeSessionJsonGrid(s);
  JsonGrid* model = nullptr;
  const JsonGridLoad result = BuildJsonGridFromFile(s->path, model);
  if (result != JsonGridLoad::kLoaded) {
    // Only results that concern the file's size or contents are remembered. A missing path or
    // file, or a lack of memory, may pass, so those leave the hint alone.
    if (result == JsonGridLoad::kTooLarge || result == JsonGridLoad::kParseError ||
        result == JsonGridLoad::kNotArrayOfObjects)
      MarkJsonGridHintNegative(s);
    Status(JsonGridLoadMessage(result));
    return 0;
  }
  TableModeOf(s).jsonGridModel = model;
  TableModeOf(s).JsonGridMode = 1;
  int64_t size = -1, date = 0;
  FileSizeAndDate(s->path, size, date);
  SetHint(s, 1, size, date);
  return 1;
}

void ToggleJsonGridMode(EditorSession* s) {
  if (!s) return;
  const JsonGridViewSlots& v = G_JsonGridViewSlots;
  const GridModeSaved saved = JsonGridSavedFields(s);
  if (TableModeOf(s).JsonGridMode) {
    RestoreReadOnly(s, saved);
    FreeSessionJsonGrid(s);
    RestoreTableView(s, saved);
    CallGridViewSlot(v.resetCsvView, s, false);
    CallGridViewSlot(v.refreshView, s);
    return;
  }
  if (s->path.empty() || Document_Core::LowerExtension(s->path) != "json") return CallGridViewSlot(v.statusField, u"JSON Grid: open a .json file first.");
  if (IsLiveTailOn(s))
    return CallGridViewSlot(v.statusField, u"JSON Grid: unavailable while Live Tail is active.");
  int64_t size = -1, date = 0;
  // When the file cannot be examined this test is passed over, and the load below reports the
  // failure.
  if (FileSizeAndDate(s->path, size, date) && size > kJsonGridMaxFileBytes) {
    MarkJsonGridHintNegative(s);
    return CallGridViewSlot(v.statusField,
                            u"File is too large for JSON Grid MVP (limit 50MB). Showing it in the text editor.");
  }
  CallGridViewSlot(v.leaveSplitView, s);
  if (!LoadJsonArrayAsGrid(s)) return;
  RememberTableView(s, saved);  // the load changed none of them
  // Runs after RememberTableView; the other way round the grid's own settings would be saved, and
  // leaving the grid would keep the session read-only.
  ShowAsReadOnlyGrid(s, kReadOnlyReason);
  CallGridViewSlot(v.resetCsvView, s, true);
  PlaceGridCursorAtStart(s);
  CallGridViewSlot(v.enteredGrid, s);
  CallGridViewSlot(v.refreshView, s);
  // Comes after refreshView, which updates the status bar too, so the message is set last.
  if (const JsonGrid* m = SessionJsonGrid(s); m && !m->message.empty()) CallGridViewSlot(v.statusField, m->message);
}

int IsJsonArrayOfObjectsFile(EditorSession* s) {
  if (!s || TableModeOf(s).JsonGridMode) return 0;
  if (Document_Core::LowerExtension(s->path) != "json") return 0;
  int64_t size = -1, date = 0;
  if (!FileSizeAndDate(s->path, size, date) || size > kJsonGridMaxFileBytes) return 0;
  TableState& t = TableModeOf(s);
  if (t.jsonHintChecked && t.jsonHintFileSize == size && t.jsonHintFileDate == date)
    return int(t.jsonHintIsArrayOfObjects);
  // Stored as negative before the checks, so each early exit below, bad_alloc included, leaves a
  // complete hint; only a full validation turns it to 1.
  SetHint(s, 0, size, date);
  // A no here spares reading and validating the whole file.
  if (!JsonTextIsArrayOfObjects(s->path)) return 0;
  try {
    JsonGrid check;  // read and validated only: no columns, nothing parsed
    if (ReadAndValidate(s->path, check) == JsonGridLoad::kLoaded) t.jsonHintIsArrayOfObjects = 1;
  } catch (const std::bad_alloc&) {
  }
  return int(t.jsonHintIsArrayOfObjects);
}
