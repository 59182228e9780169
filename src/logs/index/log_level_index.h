// The index a log document gets in the background: one record per session, published under the
// session's index mutex and shared by reference (the session holds one reference while it is
// published). The level, time and template jobs each build a record of the content generation
// they started on; MergeLevelIndex publishes it, sharing what a published record of the same
// generation has and the new one lacks (a reader of the old record keeps all of it).
//
//   LevelMap / LevelLines     the level job: a level flag per line, the lines of each level
//   Gap* / timestamps         the time job
//   Templates / TopTemplate*  the template job (log_template_index.h): the grouping of lines by
//                             message template and the three most frequent templates
//   RecordBlock               the multi-line record grouping (no job fills it yet)
//
// Memory: a block that was counted against the session's index memory budget carries the bytes
// it holds; they go back when the last published record holding the block leaves the session.
//
// Threads: records are built on the GUI thread or on the index workers and published on the
// GUI thread; a published record is never changed, readers hold a reference.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct EditorSession;

// Ascending line numbers, four bytes each while every one fits (a document of fewer than 2^32
// lines: the lists of a log where every line has a level take half the memory), else eight.
class LineNumberList {
 public:
  LineNumberList() = default;
  explicit LineNumberList(std::vector<uint32_t>&& narrow) : narrow_(std::move(narrow)) {}
  explicit LineNumberList(std::vector<int64_t>&& lines);  // kept narrow when they fit
  int64_t size() const { return int64_t(wide_.empty() ? narrow_.size() : wide_.size()); }
  bool empty() const { return size() == 0; }
  int64_t operator[](int64_t i) const { return wide_.empty() ? int64_t(narrow_[size_t(i)]) : wide_[size_t(i)]; }
  int64_t front() const { return (*this)[0]; }
  int64_t back() const { return (*this)[size() - 1]; }
  // The number of entries below `line` (lower bound) and at or below it (upper bound).
  int64_t CountBelow(int64_t line) const;
  int64_t CountUpTo(int64_t line) const;
  std::vector<int64_t> ToVector() const;

 private:
  std::vector<uint32_t> narrow_;
  std::vector<int64_t> wide_;
};

// The lines of one level, ascending, exactly Count long; shared by the records that hold it.
struct LevelLineList {
  int64_t Count = 0;
  std::shared_ptr<const LineNumberList> Lines;
  const LineNumberList& lines() const {
    static const LineNumberList kNone;
    return Lines ? *Lines : kNone;
  }
};
inline LevelLineList MakeLevelLineList(std::vector<int64_t> lines) {
  auto list = std::make_shared<const LineNumberList>(std::move(lines));
  return LevelLineList{list->size(), std::move(list)};
}
inline LevelLineList MakeNarrowLevelLineList(std::vector<uint32_t>&& lines) {
  auto list = std::make_shared<const LineNumberList>(std::move(lines));
  return LevelLineList{list->size(), std::move(list)};
}
// Whether line numbers below `lineCount` fit a narrow list.
inline bool LineNumbersFitNarrow(int64_t lineCount) { return lineCount <= int64_t(UINT32_MAX) + 1; }

// A block of a published index, shared by the records that hold it, with the index memory it
// keeps reserved (0 when it was never counted).
template <class T>
struct IndexBlock {
  std::shared_ptr<const T> data;
  int64_t reservedBytes = 0;
  explicit operator bool() const { return data != nullptr; }
  const T& operator*() const { return *data; }
  const T* operator->() const { return data.get(); }
};
using ByteBlock = IndexBlock<std::vector<uint8_t>>;
using LineBlock = IndexBlock<std::vector<int64_t>>;

template <class T>
IndexBlock<T> MakeIndexBlock(T&& value, int64_t reservedBytes = 0) {
  return IndexBlock<T>{std::make_shared<const T>(std::move(value)), reservedBytes};
}

// Lines grouped by template: template n's first line, and per line its template's first line
// and (at a first line) the number of lines of that template.
struct TemplateTable {
  int64_t templateCount = 0;
  std::vector<int64_t> firstLineByNumber;  // templateCount entries
  std::vector<int64_t> countByFirstLine;   // one per line
  std::vector<int64_t> templateOfLine;     // one per line
  int64_t reservedBytes = 0;               // the index memory the table holds
};

// The multi-line record grouping: record heads and, per line, the record size at a head line
// and the head of every line (a head is its own head).
struct LogRecordBlock {
  int64_t recordCount = 0;
  std::vector<int64_t> heads;
  std::vector<int64_t> sizeAtHead;
  std::vector<int64_t> headOfLine;
};

struct LogLevelIndex {
  int64_t Generation = 0;  // the content generation its job started on
  std::shared_ptr<const LogRecordBlock> RecordBlock;
  ByteBlock GapFlags;      // 1 where a time gap starts; null without gaps
  LineBlock GapLines;      // exactly GapCount entries
  int64_t GapCount = 0;
  ByteBlock LevelMap;      // the level flag of every line it was built for
  LevelLineList LevelLines[6];
  int64_t ErrorHistogram[48] = {};
  int64_t FirstTimestamp = 0, LastTimestamp = 0, SpanMinutes = 0, BucketCount = 0;
  int64_t LargestRecordHeads[3] = {-1, -1, -1};
  int64_t LargestRecordSizes[3] = {0, 0, 0};
  std::shared_ptr<const TemplateTable> Templates;
  int64_t TopTemplateLines[3] = {-1, -1, -1};  // first lines, best first (-1 none)
  int64_t TopTemplateCounts[3] = {0, 0, 0};
};

// Job flags of SessionLogLevels::logIndexJobFlags.
inline constexpr int64_t kTemplateJobRunning = 1;
inline constexpr int64_t kTimeJobRunning = 2;
inline constexpr int64_t kLevelJobRunning = 4;

// The generation a record is built for and compared by: the content serial of the session's
// document, new at every load, reload and reset (the session's own serials stay through a load).
int64_t SessionContentGeneration(const EditorSession* session);

// 1 when published; 0 when refused (a null session or index, a newer generation published, or
// a record built for a document the session no longer holds).
int MergeLevelIndex(EditorSession* session, std::shared_ptr<LogLevelIndex> index);
// The index memory a record holds (its counted blocks), and what of it `other` does not share.
int64_t IndexReservedBytes(const LogLevelIndex& index);
int64_t IndexReservedBytesNotIn(const LogLevelIndex& index, const LogLevelIndex* other);
// The session's index mutex, locked (nothing is locked for a session without one).
std::unique_lock<std::mutex> LockLogIndex(EditorSession* session);
// Sets or clears a job flag under the session's index mutex; SetLogIndexJobFlag answers 0
// (setting nothing) when the flag was set already.
int SetLogIndexJobFlag(EditorSession* session, int64_t flag);
void ClearLogIndexJobFlag(EditorSession* session, int64_t flag);
