#include "engine/entry_reader.h"

#include <memory>
#include <new>
#include <string_view>

#include "engine/block_writer.h"
#include "deflate/crc32.h"
#include "engine/decode_workers.h"
#include "deflate/deflate_decoder.h"
#include "engine/engine_texts.h"
#include "engine/entry_records.h"
#include "zip/zip_format.h"

namespace zipfmt {
namespace {

using flate::Crc32;
using flate::DeflateDecoder;

constexpr size_t kChunk = 64 * 1024;
// A stored entry's bytes go from the read straight on to the CRC and the
// write: larger reads make fewer calls, and still stay in the core's cache.
constexpr size_t kStoredChunk = 512 * 1024;
constexpr uint64_t kProgressStep = 1024 * 1024;
// From this size on, an entry's CRC and write run beside its inflate when a
// second core is there (block_writer.h); its blocks are large, so that the
// hand-over costs nothing beside them.
constexpr uint64_t kOverlapFrom = 8 * 1024 * 1024;
constexpr size_t kOverlapBlock = 1024 * 1024;

// Feeds the entry's compressed bytes, decrypted, one chunk at a time; never
// more than the declared compressed size.
class CompressedInput {
 public:
  // Sized to the entry: with many small entries, a whole chunk for each cost
  // more than decoding it.
  CompressedInput(const ByteSource& source, uint64_t offset, uint64_t length, TraditionalDecryptor* decryptor,
                  EntryScratch& scratch, size_t chunk)
      : source_(source),
        offset_(offset),
        remaining_(length),
        decryptor_(decryptor),
        chunk_(chunk),
        buffer_(scratch.Input(static_cast<size_t>(length < chunk ? (length ? length : 1) : chunk))) {}
  uint64_t remaining() const { return remaining_; }
  // The next chunk, or 0 bytes at the end; false when the file cannot be read.
  bool Next(const uint8_t*& data, size_t& n) {
    n = static_cast<size_t>(remaining_ < chunk_ ? remaining_ : chunk_);
    data = buffer_;
    if (n == 0) return true;
    if (!source_.ReadAt(offset_, buffer_, n)) return false;
    if (decryptor_) decryptor_->Decrypt(buffer_, n);
    offset_ += n;
    remaining_ -= n;
    return true;
  }

 private:
  const ByteSource& source_;
  uint64_t offset_;
  uint64_t remaining_;
  TraditionalDecryptor* decryptor_;
  size_t chunk_;
  uint8_t* buffer_;
};

// Counts, checks and forwards the output: more bytes than declared are a
// fault at once, not after the disk has filled (Go's checksumReader).
class VerifyingOutput {
 public:
  VerifyingOutput(const DirectoryEntry& entry, EntrySink& sink, const std::function<void(uint64_t)>& progress)
      : entry_(entry), sink_(sink), progress_(progress) {}

  EntryResult Put(const uint8_t* data, size_t n) {
    // Whether the stream or the declared size is wrong would take the rest
    // of the stream to tell, which may be large: the size is named.
    if (n > entry_.uncompressed_size - written_) return Fault(EntryFault::Damaged, engine_texts::MoreThanDeclared);
    crc_ = Crc32(crc_, data, n);
    if (!sink_.Write(data, n)) return Fault(EntryFault::Write, engine_texts::NotWritten);
    written_ += n;
    // The whole size is reported by the caller once the checks have held.
    if (written_ - reported_ >= kProgressStep && written_ < entry_.uncompressed_size && report_ && progress_) {
      reported_ = written_;
      progress_(written_);
    }
    return {};
  }

  uint64_t expected() const { return entry_.uncompressed_size; }
  // Progress is then reported by the caller of Put's caller.
  void Quiet() { report_ = false; }

  // Size first, then CRC. input_left: the stream ended before the last of
  // the entry's compressed bytes.
  EntryResult Finish(bool input_left = false) const {
    if (written_ != entry_.uncompressed_size) {
      // With the declared CRC, the data is whole and the declared size
      // wrong; with another, the stream is damaged, as when a bit of a
      // match's length or of a block's end has changed.
      if (!Deflated() || crc_ == entry_.crc32) return Fault(EntryFault::Damaged, engine_texts::LessThanDeclared);
      return Fault(EntryFault::Damaged, engine_texts::CompressedDamagedBy(input_left ? engine_texts::EndsBeforeItsData
                                                                                     : engine_texts::DecodesShorter));
    }
    EntryResult result;
    result.crc_found = crc_;
    if (result.crc_found != entry_.crc32) {
      result.fault = EntryFault::Checksum;
      result.detail = engine_texts::CrcMismatch;
    }
    return result;
  }

  static EntryResult Fault(EntryFault fault, std::string_view detail) {
    EntryResult result;
    result.fault = fault;
    result.detail = detail;
    return result;
  }

 private:
  bool Deflated() const { return entry_.method == kMethodDeflated; }

  const DirectoryEntry& entry_;
  EntrySink& sink_;
  const std::function<void(uint64_t)>& progress_;
  uint64_t written_ = 0;
  uint64_t reported_ = 0;
  bool report_ = true;
  uint32_t crc_ = 0;
};

EntryResult CopyStored(CompressedInput& in, VerifyingOutput& out) {
  while (in.remaining() > 0) {
    const uint8_t* data;
    size_t n;
    if (!in.Next(data, n)) return VerifyingOutput::Fault(EntryFault::Damaged, engine_texts::Unreadable);
    EntryResult r = out.Put(data, n);
    if (r.fault != EntryFault::None) return r;
  }
  return out.Finish();
}

// The part of the last chunk the decoder has not taken yet.
struct PendingInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
  void Take(size_t n) {
    data += n;
    size -= n;
  }
};

// The decoder needs more input: false, with why in fault, when there is none
// to be had.
bool Refill(CompressedInput& in, PendingInput& pending, EntryResult& fault) {
  if (in.remaining() == 0) {
    fault = VerifyingOutput::Fault(EntryFault::Damaged, engine_texts::CutShort);
    return false;
  }
  if (!in.Next(pending.data, pending.size)) {
    fault = VerifyingOutput::Fault(EntryFault::Damaged, engine_texts::Unreadable);
    return false;
  }
  return true;
}

std::string_view Found(DeflateDecoder::Fault fault) {
  using F = DeflateDecoder::Fault;
  switch (fault) {
    case F::BlockType:
      return engine_texts::InvalidBlockType;
    case F::StoredLength:
      return engine_texts::StoredLengthCheck;
    case F::CodeLengths:
      return engine_texts::InvalidCodeLengths;
    case F::CodeNotInTable:
      return engine_texts::CodeNotInTable;
    case F::DistanceTooFar:
      return engine_texts::DistanceTooFar;
    case F::None:
      break;
  }
  return engine_texts::UnknownFault;
}

// Decodes into block[at, size) until it is full or the stream ends: false,
// with why in fault, when the stream is damaged or cut short.
bool DecodeInto(DeflateDecoder& decoder, CompressedInput& in, PendingInput& pending, uint8_t* block, size_t size,
                size_t& at, bool& ended, EntryResult& fault) {
  ended = false;
  while (at < size) {
    size_t used;
    DeflateDecoder::Status status = decoder.Decode(pending.data, pending.size, used, block, size, at);
    pending.Take(used);
    if (status == DeflateDecoder::Status::End) {
      ended = true;
      return true;
    }
    if (status == DeflateDecoder::Status::Damaged) {
      fault = VerifyingOutput::Fault(EntryFault::Damaged, engine_texts::CompressedDamagedBy(Found(decoder.fault())));
      return false;
    }
    if (status == DeflateDecoder::Status::NeedInput && !Refill(in, pending, fault)) return false;
  }
  return true;
}

EntryResult InflateHere(CompressedInput& in, DeflateDecoder& decoder, VerifyingOutput& out, EntryScratch& scratch) {
  const uint64_t expected = out.expected();
  // As the input's, sized to the entry and not zero-filled; one byte more, so
  // that a stream longer than declared shows it in the first call, and room
  // for the decoder's fast loop to reach the stream's end.
  const size_t size = static_cast<size_t>(expected < kChunk ? expected + 1 + DeflateDecoder::kFastOutput : kChunk);
  uint8_t* buffer = scratch.Output(size);
  PendingInput pending;
  EntryResult fault;
  bool ended = false;
  while (!ended) {
    size_t at = 0;
    if (!DecodeInto(decoder, in, pending, buffer, size, at, ended, fault)) return fault;
    EntryResult r = out.Put(buffer, at);
    if (r.fault != EntryFault::None) return r;
  }
  return out.Finish(pending.size > 0 || in.remaining() > 0);
}

// Inflates block after block while the writer's thread checks and writes the
// one before. Progress comes from this thread, as the bytes come through.
EntryResult InflateOverlapped(CompressedInput& in, DeflateDecoder& decoder, VerifyingOutput& out,
                              const std::function<void(uint64_t)>& progress, EntryScratch& scratch) {
  EntryResult written;  // the writer's fault; read once it has ended
  BlockWriter writer([&](const uint8_t* data, size_t n) {
    written = out.Put(data, n);
    return written.fault == EntryFault::None;
  });
  if (!writer.Start(kOverlapBlock)) return InflateHere(in, decoder, out, scratch);
  out.Quiet();  // its Put runs on the writer's thread
  uint64_t reported = 0;
  PendingInput pending;
  EntryResult fault;
  bool ended = false;
  while (!ended) {
    uint8_t* block = writer.Free();
    if (!block) break;
    size_t at = 0;
    if (!DecodeInto(decoder, in, pending, block, writer.block_size(), at, ended, fault)) return fault;
    writer.Hand(at);
    uint64_t done = writer.done();
    if (done - reported >= kProgressStep && done < out.expected() && progress) {
      reported = done;
      progress(done);
    }
  }
  if (!writer.Finish()) return written;
  return out.Finish(pending.size > 0 || in.remaining() > 0);
}

EntryResult Inflate(CompressedInput& in, VerifyingOutput& out, const std::function<void(uint64_t)>& progress,
                    EntryScratch& scratch) {
  DeflateDecoder& decoder = scratch.FreshDecoder();
  if (out.expected() >= kOverlapFrom && UsableCores() > 1)
    return InflateOverlapped(in, decoder, out, progress, scratch);
  return InflateHere(in, decoder, out, scratch);
}

}  // namespace

EntryScratch::EntryScratch() = default;
EntryScratch::~EntryScratch() = default;

uint8_t* EntryScratch::Grown(std::unique_ptr<uint8_t[]>& buffer, size_t& size, size_t n, bool read_into) {
  if (n > size) {
    buffer.reset();  // the old one goes first: the peak stays one buffer
    size = 0;
    buffer = read_into ? NewReadBuffer(n) : std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    size = n;
  }
  return buffer.get();
}

DeflateDecoder& EntryScratch::FreshDecoder() {
  // Its tables and window are too large for a worker's stack.
  if (!decoder_)
    decoder_.reset(new DeflateDecoder);
  else
    decoder_->Reset();
  return *decoder_;
}

uint8_t CrcCheckByte(const DirectoryEntry& entry) { return static_cast<uint8_t>(entry.crc32 >> 24); }

int TimeCheckByte(const DirectoryEntry& entry) {
  return (entry.flags & kFlagDataDescriptor) ? (entry.dos_time >> 8) : -1;
}

EntryResult DecodeEntry(const ByteSource& source, const DirectoryEntry& entry, const EntryData& data,
                        TraditionalDecryptor* decryptor, EntrySink& sink, const std::function<void(uint64_t)>& progress,
                        EntryScratch* scratch) {
  try {
    std::unique_ptr<EntryScratch> own;
    if (!scratch) {
      own.reset(new EntryScratch);
      scratch = own.get();
    }
    uint64_t skip = decryptor ? kEncryptionHeaderLength : 0;
    CompressedInput in(source, data.offset + skip, data.length - skip, decryptor, *scratch,
                       entry.method == kMethodStored ? kStoredChunk : kChunk);
    VerifyingOutput out(entry, sink, progress);
    EntryResult result;
    if (entry.method == kMethodStored) {
      result = CopyStored(in, out);
    } else if (entry.method == kMethodDeflated) {
      result = Inflate(in, out, progress, *scratch);
    } else {
      return VerifyingOutput::Fault(EntryFault::Damaged, engine_texts::MethodUnsupported);
    }
    if (result.fault == EntryFault::None && (entry.flags & kFlagDataDescriptor)) {
      std::string problem = CheckDataDescriptor(source, entry, data);
      if (!problem.empty()) {
        result.fault = EntryFault::Damaged;
        result.detail = problem;
      }
    }
    return result;
  } catch (const std::bad_alloc&) {
    return VerifyingOutput::Fault(EntryFault::Memory, engine_texts::NoMemory);
  }
}

}  // namespace zipfmt
