// A streaming decoder of raw deflate data (RFC 1951). Input comes in chunks
// of any size and output goes into buffers of any size; the last 32 KiB of
// output are kept for the matches that reach back past the current buffer.
// As strict as zlib's inflate: it refuses what zlib refuses, for the same
// reason, after the same output (the inflate fuzzer holds it to that).
#pragma once

#include <cstddef>
#include <cstdint>

#include "deflate/huffman_table.h"
#include "deflate/window.h"

namespace flate {

class DeflateDecoder {
 public:
  enum class Status {
    NeedInput,   // every byte given is taken; the stream goes on
    OutputFull,  // the output buffer is full; what input is left is not taken
    End,         // the final block has ended; the bytes behind it are not taken
    Damaged,     // not a valid deflate stream: fault() says why
  };
  // What a damaged stream was found to hold.
  enum class Fault {
    None,
    BlockType,       // a block of type 3
    StoredLength,    // a stored block's length and its complement disagree
    CodeLengths,     // a dynamic block's code lengths make no valid code
    CodeNotInTable,  // a code its block's table leaves unassigned
    DistanceTooFar,  // a match reaching before the stream's first byte
  };

  // The fast loop's room, which buffers leave beyond the data to decode at
  // full speed to its end: the most it reads past where the room was checked
  // (a refill on entry and those of one step, each moving on up to a word
  // less one byte: one step refills once in 64 bits and up to three times
  // in 32) and writes (a match of 258 and the slack of its word copies);
  // deflate_fast.cpp derives both.
  static constexpr size_t kFastInput = 16;
  static constexpr size_t kFastOutput = 258 + 16;

  // Which inner loop decodes: the fastest this processor has, or the portable
  // one, which the tests hold to the same results.
  enum class Loop { Fastest, Portable };

  explicit DeflateDecoder(Loop loop = Loop::Fastest);
  DeflateDecoder(const DeflateDecoder&) = delete;
  DeflateDecoder& operator=(const DeflateDecoder&) = delete;

  // Forgets the stream, for the next one to start afresh.
  void Reset();

  // Decodes from in[0, in_size) into out[out_at, out_size), and moves out_at
  // past what it wrote; in_used says how much input it took. Input not taken
  // must come again. out[0, out_at) must hold this stream's latest output,
  // as this decoder wrote it: matches copy from there directly.
  Status Decode(const uint8_t* in, size_t in_size, size_t& in_used, uint8_t* out, size_t out_size, size_t& out_at);
  // Why Decode said Damaged; None before.
  Fault fault() const { return fault_; }

  // Whether this processor has a loop faster than the portable one.
  static bool HasFastestLoop();

 private:
  enum class Mode {
    Header,
    StoredLength,
    StoredCopy,
    TableSizes,
    CodeLengthLengths,
    CodeLengths,
    Codes,
    Distance,
    DistanceExtra,
    Copy,
    Done,
    Bad,
  };
  // One call's input and output.
  struct Cursor {
    const uint8_t* in_begin;  // where this call's input starts
    const uint8_t* in;
    const uint8_t* in_end;
    uint8_t* out;
    uint8_t* out_end;
    uint8_t* out_begin;  // where this call's output starts: the window ends there
    uint8_t* history;    // the first byte of the buffer, the stream's output from there on
    size_t in_left() const { return static_cast<size_t>(in_end - in); }
    size_t out_left() const { return static_cast<size_t>(out_end - out); }
    size_t made() const { return static_cast<size_t>(out - out_begin); }
  };

  Status Run(Cursor& c);
  bool ReadTables(Cursor& c);
  void FastCodes(Cursor& c);
  bool CopyMatch(Cursor& c, size_t length, size_t distance);
  void Fail(Fault fault) {
    mode_ = Mode::Bad;
    fault_ = fault;
  }

  Loop loop_;
  Mode mode_ = Mode::Header;
  Fault fault_ = Fault::None;
  bool final_ = false;
  size_t bit_buffer_ = 0;
  unsigned bit_count_ = 0;
  // The block being decoded: its tables, and the state of a dynamic header
  // or of a match that did not fit.
  const uint32_t* literals_ = nullptr;
  const uint32_t* distances_ = nullptr;
  size_t stored_left_ = 0;
  unsigned literal_count_ = 0, distance_count_ = 0, length_count_ = 0, lengths_read_ = 0;
  size_t match_length_ = 0, match_distance_ = 0;
  unsigned distance_extra_ = 0;
  uint8_t lengths_[kDynamicLiteralLengthSymbols + kDynamicDistanceSymbols] = {};
  uint32_t literal_table_[kLiteralTableSize];
  uint32_t distance_table_[kDistanceTableSize];
  uint32_t code_length_table_[kCodeLengthTableSize];
  Window window_;
};

}  // namespace flate
