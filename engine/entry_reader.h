// One entry's data, once located (entry_records.h): raw inflate or a copy,
// verified against the declared size and CRC, then the data descriptor.
// Each entry is read on its own in bounded memory, so entries are decoded
// side by side (decode_workers.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/entry_records.h"
#include "engine/pkware_crypto.h"
#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace flate {
class DeflateDecoder;
}  // namespace flate

namespace zipfmt {

enum class EntryFault {
  None,
  Damaged,   // headers disagree, stream error, more or fewer bytes than declared
  Checksum,  // all bytes there but the CRC differs
  Write,     // the sink refused bytes
  Memory,
};

struct EntryResult {
  EntryFault fault = EntryFault::None;
  std::string detail;  // a short English description of the fault
  uint32_t crc_found = 0;
};

// The buffers and the decoder one thread decodes its entries with, kept from
// one entry to the next and grown to the largest need: under Wine a freed
// block of 128 KiB or more goes back to the system and faults in again on
// the next allocation. Released with the owner, at the request's end.
class EntryScratch {
 public:
  EntryScratch();
  ~EntryScratch();
  EntryScratch(const EntryScratch&) = delete;
  EntryScratch& operator=(const EntryScratch&) = delete;

  // At least n bytes, not zero-filled: they may hold an earlier entry's.
  uint8_t* Input(size_t n) { return Grown(input_, input_size_, n, true); }
  uint8_t* Output(size_t n) { return Grown(output_, output_size_, n, false); }
  // A decoder as newly made, for a new stream.
  flate::DeflateDecoder& FreshDecoder();

 private:
  // read_into: reads fill it (zip/byte_source.h).
  static uint8_t* Grown(std::unique_ptr<uint8_t[]>& buffer, size_t& size, size_t n, bool read_into);
  std::unique_ptr<uint8_t[]> input_, output_;
  size_t input_size_ = 0, output_size_ = 0;
  std::unique_ptr<flate::DeflateDecoder> decoder_;
};

class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual bool Write(const uint8_t* data, size_t n) = 0;
};

// The values the decrypted header's last byte may hold for this entry.
uint8_t CrcCheckByte(const DirectoryEntry& entry);
int TimeCheckByte(const DirectoryEntry& entry);  // -1 when the entry has no data descriptor

// Decodes the entry into sink. With a decryptor, the encryption header has
// already gone through it and is skipped here. progress sees the bytes
// written so far, now and then. Without scratch, the entry gets its own.
EntryResult DecodeEntry(const ByteSource& source, const DirectoryEntry& entry, const EntryData& data,
                        TraditionalDecryptor* decryptor, EntrySink& sink, const std::function<void(uint64_t)>& progress,
                        EntryScratch* scratch = nullptr);

}  // namespace zipfmt
