// A pattern of the regular-expression wrapper compiled a second time, for UTF-8 bytes: PCRE2's
// 8-bit library of the same version, in UTF mode with Unicode properties and the JIT, so that a
// big UTF-8 file can be searched without decoding every line to UTF-16.
//
// Over well-formed UTF-8 both builds see the same characters and give the same matches (the
// find engine's tests run random patterns through both); offsets here are bytes. Only subjects
// that are well-formed UTF-8 may be given (Utf8FirstInvalid says so): they are matched without a
// check of their own. Patterns that would not agree are refused: \C (one code unit, which is a
// byte here and a UTF-16 unit there), patterns the 8-bit build does not compile or cannot JIT.
//
// Threads: a compiled ByteRegex is read-only and may be used by many threads at once; every
// thread has its own match data, JIT stack and limits (the wrapper's program-wide limits, read
// at each match). A match error (match, depth or heap limit) is answered -1 without a message:
// callers redo that subject with the wrapper, which gives the error text as the program always has.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class ByteRegex {
 public:
  ByteRegex();
  ~ByteRegex();
  ByteRegex(const ByteRegex&) = delete;
  ByteRegex& operator=(const ByteRegex&) = delete;

  // Compiles `pattern` with the wrapper's option bits; with `lineBlocks` also a multi-line form
  // (CR, LF and CR LF end lines) for skipping blocks of lines in which no line can match (see
  // MatchBlock). False when the pattern is not to be run on bytes.
  bool Compile(std::u16string_view pattern, uint32_t flags, bool lineBlocks);
  bool HasBlockForm() const;

  // One match in subject[0, length) from byte `start`: 1 with [*s, *e), 0 when none, -1 on a
  // match error.
  int Match(const unsigned char* subject, int64_t length, int64_t start, int64_t* s, int64_t* e) const;
  // The same with the multi-line form over a block of whole lines.
  int MatchBlock(const unsigned char* subject, int64_t length, int64_t start, int64_t* s, int64_t* e) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

// Whether a pattern can be given to ByteRegex at all (no \C).
bool PatternFitsByteRegex(std::u16string_view pattern);
