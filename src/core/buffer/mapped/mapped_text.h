// Counting and reading UTF-8 text in place: the rules every reader of a mapped original shares.
//
// Positions in mapped text count UTF-16 code units, exactly as decoding the bytes would
// (Utf8SequenceLength decides what one sequence is; a 4-byte sequence is two units, every other
// sequence and every ill-formed byte one unit, NUL included). So a position counted here is the
// position in the decoded text, and GetText of n units always yields n units.
//
// Line starts of a scan: 0, and the unit after every LF and after every CR that no LF follows.
//
// Checkpoints: entry k is the byte offset (from the text start) of unit k x kCheckpointUnits.
// When that unit is the second half of a surrogate pair it has no byte boundary of its own; the
// checkpoint is then the pair's lead byte + 2, a position inside the 4-byte sequence where no
// sequence can begin (its bytes after the lead are continuation bytes), so readers can tell the
// two cases apart without a second table: see LocateMappedUnit.
//
// MappedTextScan is incremental: a time-sliced opener feeds it one slice at a time and gets the
// same tables as a single pass. All reads of view bytes happen inside the SIGBUS guard of
// platform/os/mapped_file.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Document_Core {

inline constexpr int64_t kCheckpointUnits = 4096;

struct MappedTextScan {
  // Input: the text (view address + text start) and its length in bytes.
  const unsigned char* text = nullptr;
  int64_t byteCount = 0;
  // Progress.
  int64_t bytePos = 0;            // bytes consumed so far
  int64_t units = 0;              // UTF-16 units counted so far
  int64_t nextCheckpoint = 0;     // unit of the next checkpoint to record
  // Units between two checkpoints: kCheckpointUnits for a document's tables; a scan of one part
  // of a text takes them closer (core/buffer/mapped/mapped_scan_parts.h).
  int64_t checkpointUnits = kCheckpointUnits;
  bool sawLineBreak = false;
  bool readError = false;         // the view's pages went away (file truncated under us)
  int chunkKinds = 0;             // what the vector road's chunks have met (mapped_scan_body.inc)
  // A byte >= 0x80 began no well-formed sequence: until then a walk may count units the quick
  // way (WellFormedCheckpointByte).
  bool illFormed = false;
  // Output.
  std::vector<int64_t> lineStarts{0};  // unit offsets
  std::vector<int64_t> checkpoints;    // byte offsets, see above
  int64_t lineEndingKind = 1;          // the first line break's: 2 CR LF, 3 a lone CR, else 1
  int64_t isAscii = 1;                 // no byte >= 0x80
  bool Done() const { return readError || bytePos >= byteCount; }
};

// Whether the scan may use the processor's widest vector road (AVX-512BW), and the AVX2 road
// (tests turn them off to check the narrower ones give the same tables).
inline bool G_MappedScanWide = true;
inline bool G_MappedScanAvx2 = true;
// Whether those roads take well-formed runs of lines by their chunk road (tests turn it off to
// check the block road gives the same tables).
inline bool G_MappedScanWholeChunks = true;

void BeginMappedScan(MappedTextScan& scan, const unsigned char* text, int64_t byteCount);
// Scans at least `maxBytes` further bytes (fewer at the end); answers true when the scan is
// complete (or failed: see readError).
bool StepMappedScan(MappedTextScan& scan, int64_t maxBytes);

// The checkpoint byte (a sequence start, or the lead + 2 of the pair whose second half it is) of
// the unit `units` units after the sequence start at `fromByte`, read 64 bytes a step while the
// blocks are well formed. Unguarded: the caller guards the read.
int64_t MappedCheckpointByte(const unsigned char* text, int64_t byteCount, int64_t fromByte, int64_t units);
// The same for bytes known to be well formed (a scan that left illFormed unset): a
// block's units are then its bytes less its continuation bytes, plus one for each lead of four.
int64_t WellFormedCheckpointByte(const unsigned char* text, int64_t byteCount, int64_t fromByte, int64_t units);

// Where unit `unit` lies: `byte` is the offset of the sequence that holds it, `second` is 1 when
// the unit is the second half of the surrogate pair that begins at `byte`. A unit at or past the
// end gives byteCount. Reads the bytes (call it inside the guard).
struct MappedUnitPos {
  int64_t byte = 0;
  int second = 0;
};
// The last sequence boundary a lookup reached ({unit, byte}); a later lookup a little further on
// (the next line, the next chunk) walks from there instead of from its checkpoint. Reset it
// whenever the text or its checkpoints change.
struct MappedLocateCache {
  int64_t unit = -1;
  int64_t byte = 0;
};
MappedUnitPos LocateMappedUnit(const unsigned char* text, int64_t byteCount, const std::vector<int64_t>& checkpoints,
                               bool isAscii, int64_t unit, MappedLocateCache* cache = nullptr);

// Unit offsets of byte offsets, for searches that work on the bytes: each answer walks from the
// previous one when that is nearer than the checkpoint before the byte, so answers in ascending
// order cost one pass over the bytes at most. `byte` must be a sequence boundary. Reads the bytes
// (call it inside the guard).
struct MappedUnitCounter {
  const unsigned char* text = nullptr;
  int64_t byteCount = 0;
  const std::vector<int64_t>* checkpoints = nullptr;
  bool isAscii = false;
  int64_t lastByte = -1, lastUnit = 0;  // the previous answer
  int64_t UnitAt(int64_t byte);
};

// Appends the decoded units [a, z) of the mapped text to `out` (exactly z - a units, halves of
// surrogate pairs included). False when the pages went away; `out` then holds U+FFFD for the
// units it could not read, so lengths still agree.
bool AppendMappedUnits(std::u16string& out, const unsigned char* text, int64_t byteCount,
                       const std::vector<int64_t>& checkpoints, bool isAscii, int64_t a, int64_t z,
                       MappedLocateCache* cache = nullptr);

}  // namespace Document_Core
