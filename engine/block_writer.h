// One thread fills blocks while another takes them: a large entry is
// inflated on the calling thread while its CRC and its write run on a
// thread of their own. One deflate stream cannot be split, but what follows
// the inflate need not wait for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/thread_sync.h"

namespace zipfmt {

class BlockWriter {
 public:
  // Takes one block's bytes on the writer's thread; false stops the writer.
  using Put = std::function<bool(const uint8_t* data, size_t n)>;

  explicit BlockWriter(Put put) : put_(std::move(put)) {}
  ~BlockWriter();  // waits for the writer
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // False when the blocks or the thread cannot be had.
  bool Start(size_t block_size);
  size_t block_size() const { return block_size_; }
  // The next block to fill, once the writer has given it back; null after
  // put returned false.
  uint8_t* Free();
  // Hands the first n bytes of the block from Free() to the writer.
  void Hand(size_t n);
  // The bytes put so far.
  uint64_t done();
  // Waits until every block handed over is put; false when put failed.
  bool Finish();

 private:
  static constexpr size_t kBlocks = 2;
  void Write();
  void Stop();

  Put put_;
  size_t block_size_ = 0;
  std::unique_ptr<uint8_t[]> blocks_[kBlocks];
  size_t sizes_[kBlocks] = {};
  size_t fill_ = 0;  // the block filled next
  size_t full_ = 0;  // blocks handed over and not yet put
  uint64_t done_ = 0;
  bool ending_ = false;
  bool failed_ = false;
  Mutex mutex_;
  CondVar changed_;
  Thread writer_;
};

}  // namespace zipfmt
