/*
 * Passes filled blocks from one thread to another through a ring, with the shared counts under
 * mutex_ and both sides waiting on changed_. The filling thread calls Start, then Free and Hand in
 * turn, and Finish last. The writer calls put_ with the lock released, so one block can be filled
 * while another is put.
 */
#include "engine/block_writer.h"

#include <new>
#include <system_error>

namespace zipfmt {

BlockWriter::~BlockWriter() { Stop(); }

bool BlockWriter::Start(size_t block_size) {
  try {
    for (auto& block : blocks_) block.reset(new uint8_t[block_size]);
    block_size_ = block_size;
    writer_ = Thread([this] { Write(); });
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  return false;
}

uint8_t* BlockWriter::Free() {
  std::unique_lock<Mutex> lock(mutex_);
  changed_.wait(lock, [this] { return full_ < kBlocks || failed_; });
  return failed_ ? nullptr : blocks_[fill_].get();
}

void BlockWriter::Hand(size_t n) {
  {
    std::lock_guard<Mutex> lock(mutex_);
    sizes_[fill_] = n;
    fill_ = (fill_ + 1) % kBlocks;
    ++full_;
  }
  changed_.notify_all();
}

uint64_t BlockWriter::done() {
  std::lock_guard<Mutex> lock(mutex_);
  return done_;
}

bool BlockWriter::Finish() {
  Stop();
  // Read without the lock: Stop has joined the writer, so nothing changes failed_ any more.
  return !failed_;
}

void BlockWriter::Stop() {
  {
    std::lock_guard<Mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void BlockWriter::Write() {
  std::unique_lock<Mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return full_ > 0 || ending_; });
    if (full_ == 0) return;
    // The oldest block handed over: fill_ 1 and full_ 2 give (1 + 2 - 2) % 2, block 1.
    size_t at = (fill_ + kBlocks - full_) % kBlocks;
    size_t n = sizes_[at];
    bool skip = failed_;
    lock.unlock();
    bool put = skip || put_(blocks_[at].get(), n);  // after a failure the rest is only drained
    lock.lock();
    if (!put) failed_ = true;
    if (!skip && put) done_ += n;
    --full_;
    changed_.notify_all();
  }
}

}  // namespace zipfmt
