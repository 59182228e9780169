// An output file (output_file.h) written on a worker thread: the producer fills one block while
// the worker copies the ones before it into the file and hands them to the disk's writeback, so
// neither waits for the other (a write that blocks on a busy disk no longer stops the producer,
// and the disk starts on the output while it is still being made). The blocks go round a small
// pool, so their memory is touched once.
//
//   OutputFileWriter w(out);          // out begun (OutputFileBegin)
//   w.Block() += ...;                 // fill
//   if (!w.Submit()) ...              // hand it over; Block() is then an empty one
//   if (!w.Finish()) ...              // every block written (or the first failure); then commit
//
// The bytes reach the file in the order they were submitted. After a failed write the rest are
// dropped and Submit and Finish answer false; the caller aborts the output. One producer thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/files/output_file.h"

class OutputFileWriter {
 public:
  // Writes into `out`, which must outlive Finish; `blockBytes` is the size the producer aims at.
  explicit OutputFileWriter(OutputFile& out, size_t blockBytes = size_t(1) << 20);
  ~OutputFileWriter();  // waits for the worker (Finish when it was not called)
  OutputFileWriter(const OutputFileWriter&) = delete;
  OutputFileWriter& operator=(const OutputFileWriter&) = delete;

  std::string& Block() { return block_; }
  // Hands the block to the worker (nothing when it is empty); false once a write failed.
  bool Submit();
  // Submits the last block and waits until every block is in the file; true when all were written.
  bool Finish();

 private:
  void Run();

  OutputFile& out_;
  const size_t blockBytes_;
  std::string block_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;  // filled blocks, oldest first
  std::vector<std::string> free_;   // written blocks, emptied, for reuse
  size_t blocks_ = 0;               // blocks made so far (the pool's size)
  bool done_ = false, failed_ = false, finished_ = false;
  std::thread worker_;              // not joinable when it could not start: the writes are then inline
};
