// Writing an output file on a worker thread (see output_file_writer.h).
#include "core/files/output_file_writer.h"

namespace {

// Blocks in flight at most: enough to ride out a write that waits on the disk for a while.
constexpr size_t kPoolBlocks = 4;

}  // namespace

OutputFileWriter::OutputFileWriter(OutputFile& out, size_t blockBytes) : out_(out), blockBytes_(blockBytes) {
  block_.reserve(blockBytes_);
  blocks_ = 1;
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (...) {
  }
}

// Without Finish, blocks already submitted are still written, since Run empties the queue before
// it heeds `done_`. What is left in `block_` is not.
OutputFileWriter::~OutputFileWriter() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool OutputFileWriter::Submit() {
  if (block_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
  }
  // With no worker there is no second thread, so `failed_` needs no lock here.
  if (!worker_.joinable()) {
    if (!failed_ && !OutputFileWrite(out_, block_)) failed_ = true;
    block_.clear();
    return !failed_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (failed_) {
    block_.clear();
    return false;
  }
  queued_.push_back(std::move(block_));
  block_ = std::string();
  changed_.notify_all();
  // Grows the pool only when no block is free. If nothing has been written yet, the first three
  // calls raise `blocks_` from 1 to 4 and the fourth waits.
  if (free_.empty() && blocks_ < kPoolBlocks) {
    ++blocks_;
    lock.unlock();
    block_.reserve(blockBytes_);
    return true;
  }
  // This wait ends because Run gives back every block it takes, even one it skips after a failure.
  changed_.wait(lock, [this] { return !free_.empty() || failed_; });
  if (failed_) return false;
  block_ = std::move(free_.back());
  free_.pop_back();
  return true;
}

bool OutputFileWriter::Finish() {
  if (finished_) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
  }
  finished_ = true;
  // The answer can be ignored: `failed_` is read after the join and also covers the blocks still
  // queued now.
  Submit();
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  return !failed_;
}

void OutputFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queued_.empty() || done_; });
    if (queued_.empty()) return;
    std::string block = std::move(queued_.front());
    queued_.pop_front();
    const bool skip = failed_;
    // Writing happens unlocked so that the producer can keep submitting. The block was moved out
    // of the queue first, so nobody else touches it.
    lock.unlock();
    const bool written = skip || OutputFileWrite(out_, block);
    block.clear();
    lock.lock();
    if (!written) failed_ = true;
    free_.push_back(std::move(block));
    changed_.notify_all();
  }
}
