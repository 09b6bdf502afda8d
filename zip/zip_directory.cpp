// The end-of-central-directory search and the central directory
// (application note 4.3.12 to 4.3.16), every offset checked against the file.
#include "zip/zip_directory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zip/archive_file.h"
#include "zip/byte_cursor.h"
#include "zip/byte_source.h"
#include "zip/text_encoding.h"
#include "zip/zip_format.h"
#include "zip/zip_texts.h"

namespace zipfmt {
namespace {

struct EndRecord {
  uint64_t position = 0;  // where the end records start: the ZIP64 one when present
  uint64_t entry_count = 0;
  uint64_t directory_size = 0;
  uint64_t directory_offset = 0;  // as stored, not yet corrected for a prefix
  bool zip64 = false;
};

class ReadFailure {
 public:
  ReadFailure(DirectoryError kind, std::string detail) : kind(kind), detail(std::move(detail)) {}
  DirectoryError kind;
  std::string detail;
};

[[noreturn]] void Fail(DirectoryError kind, const std::string& detail) { throw ReadFailure(kind, detail); }

std::vector<uint8_t> ReadBytes(const ByteSource& source, uint64_t offset, uint64_t n) {
  // A 32-bit process cannot hold a directory of gigabytes; say so rather than
  // cut the size short or let the vector throw.
  if (n > SIZE_MAX / 2) Fail(DirectoryError::OutOfMemory, std::string(zip_texts::DirectoryTooLarge));
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  if (!source.ReadAt(offset, bytes.data(), bytes.size()))
    Fail(DirectoryError::CannotOpen, std::string(zip_texts::CannotRead));
  return bytes;
}

bool SignatureAt(const ByteSource& source, uint64_t offset, uint32_t signature) {
  uint8_t b[4];
  if (!source.ReadAt(offset, b, 4)) return false;
  return ByteCursor(b, 4).uint32() == signature;
}

// The ZIP64 end record named by the locator in front of the end record, if
// any. The locator's offset does not count data in front of the archive, so
// the record is also looked for right before the locator, where writers put it.
void ReadZip64End(const ByteSource& source, uint64_t end_position, EndRecord& end) {
  if (end_position < kZip64LocatorLength) return;
  uint64_t locator_position = end_position - kZip64LocatorLength;
  std::vector<uint8_t> locator_bytes = ReadBytes(source, locator_position, kZip64LocatorLength);
  ByteCursor locator(locator_bytes.data(), locator_bytes.size());
  if (locator.uint32() != kZip64LocatorSignature) return;
  locator.uint32();  // disk holding the record
  uint64_t stored = locator.uint64();

  uint64_t record_position;
  // Compared without the sum, which a stored offset near 2^64 would wrap.
  if (stored <= locator_position && locator_position - stored >= kZip64EndLength &&
      SignatureAt(source, stored, kZip64EndSignature)) {
    record_position = stored;
  } else if (locator_position >= kZip64EndLength &&
             SignatureAt(source, locator_position - kZip64EndLength, kZip64EndSignature)) {
    record_position = locator_position - kZip64EndLength;
  } else {
    Fail(DirectoryError::Damaged, std::string(zip_texts::Zip64EndMissing));
  }
  std::vector<uint8_t> record_bytes = ReadBytes(source, record_position, kZip64EndLength);
  ByteCursor record(record_bytes.data(), record_bytes.size());
  record.skip(4 + 8 + 2 + 2 + 4 + 4 + 8);  // signature, record size, versions, disks, entries on this disk
  end.entry_count = record.uint64();
  end.directory_size = record.uint64();
  end.directory_offset = record.uint64();
  end.position = record_position;
  end.zip64 = true;
}

// Whether the central directory an end record names is where it says.
bool DirectoryChecksOut(const ByteSource& source, EndRecord& end) {
  try {
    ReadZip64End(source, end.position, end);
  } catch (const ReadFailure&) {
    return false;
  }
  if (end.directory_size > end.position || end.directory_offset > end.position - end.directory_size) return false;
  return end.directory_size == 0 || SignatureAt(source, end.position - end.directory_size, kCentralHeaderSignature);
}

// Searches the last 64 KiB (the longest comment) for the end record whose
// comment fits inside the file; bytes behind that comment are trailing data.
// A record whose comment runs past the file (a copy cut short) is taken
// when its directory checks out, as Python, unzip and 7zz take it.
EndRecord FindEnd(const ByteSource& source, Directory& dir) {
  uint64_t size = source.Size();
  if (size < kEndLength) Fail(DirectoryError::NoEndRecord, std::string(zip_texts::TooShort));
  uint64_t window = std::min<uint64_t>(size, kEndLength + kMaxCommentLength);
  std::vector<uint8_t> tail = ReadBytes(source, size - window, window);
  for (size_t i = tail.size() - kEndLength + 1; i-- > 0;) {
    ByteCursor c(tail.data() + i, tail.size() - i);
    if (c.uint32() != kEndSignature) continue;
    c.skip(2 + 2 + 2);  // this disk, directory disk, entries on this disk
    EndRecord end;
    end.entry_count = c.uint16();
    end.directory_size = c.uint32();
    end.directory_offset = c.uint32();
    uint16_t comment_length = c.uint16();
    end.position = size - window + i;
    if (c.remaining() < comment_length) {
      if (!DirectoryChecksOut(source, end)) continue;  // a signature inside a comment or stray data
      dir.comment = c.bytes(c.remaining());
      return end;
    }
    dir.comment = c.bytes(comment_length);
    dir.trailing_bytes = size - (end.position + kEndLength + comment_length);
    ReadZip64End(source, end.position, end);
    return end;
  }
  Fail(DirectoryError::NoEndRecord, std::string(zip_texts::NoEndRecord));
}

// The ZIP64 field (4.5.3) holds only the values whose 32-bit fields are all ones, in this order.
bool ReadZip64Field(ByteCursor field, DirectoryEntry& e, bool& need_usize, bool& need_csize, bool& need_offset) {
  if (need_usize) {
    e.uncompressed_size = field.uint64();
    need_usize = field.failed();
  }
  if (need_csize) {
    e.compressed_size = field.uint64();
    need_csize = field.failed();
  }
  if (need_offset) {
    e.local_header_offset = field.uint64();
    need_offset = field.failed();
  }
  return !field.failed();
}

void ReadExtra(ByteCursor extra, DirectoryEntry& e, size_t index) {
  bool need_usize = e.uncompressed_size == kMax32;
  bool need_csize = e.compressed_size == kMax32;
  bool need_offset = e.local_header_offset == kMax32;
  while (extra.remaining() >= 4) {
    uint16_t id = extra.uint16();
    uint16_t length = extra.uint16();
    ByteCursor field = extra.sub(length);
    if (field.failed()) break;  // a damaged extra field ends the list; what it held is unknown
    if (id == kZip64ExtraId) {
      e.zip64 = true;
      ReadZip64Field(field, e, need_usize, need_csize, need_offset);
    } else if (id == kExtendedTimeExtraId) {
      uint8_t which = field.uint8();
      int32_t mtime = static_cast<int32_t>(field.uint32());
      if ((which & 1) && !field.failed() && mtime > 0) e.modified_utc = static_cast<uint32_t>(mtime);
    }
  }
  // A size of exactly 4 GiB - 1 without a ZIP64 field is plausible, an
  // offset or compressed size of all ones is not (as Go's reader decides).
  if (need_csize || need_offset) Fail(DirectoryError::Damaged, zip_texts::LacksZip64Sizes(index + 1));
}

constexpr size_t kDefaultChunkBytes = 64 * 1024;

// The central directory's bytes a chunk at a time: an archive of many
// entries never has its whole directory in memory beside the entries read
// from it, only the records not yet taken.
class ChunkedRecords {
 public:
  ChunkedRecords(const ByteSource& source, uint64_t start, uint64_t size, size_t chunk)
      : source_(source), start_(start), size_(size), chunk_(chunk == 0 ? 1 : chunk) {}

  uint64_t remaining() const { return size_ - taken_; }

  // The next n bytes of the directory, or null when it holds fewer.
  const uint8_t* Peek(size_t n) {
    if (n > remaining()) return nullptr;
    if (end_ - pos_ < n) Refill(n);
    return buffer_.data() + pos_;
  }

  void Take(size_t n) {
    pos_ += n;
    taken_ += n;
  }

 private:
  // Keeps the bytes not yet taken and reads behind them; a record longer
  // than a chunk widens the buffer to hold it whole.
  void Refill(size_t n) {
    const size_t kept = end_ - pos_;
    if (kept != 0) std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    const auto want = static_cast<size_t>(std::min<uint64_t>(std::max(n, chunk_), remaining()));
    if (buffer_.size() < want) buffer_.resize(want);
    const auto fill = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - kept, remaining() - kept));
    if (!source_.ReadAt(start_ + taken_ + kept, buffer_.data() + kept, fill))
      Fail(DirectoryError::CannotOpen, std::string(zip_texts::CannotRead));
    end_ = kept + fill;
  }

  const ByteSource& source_;
  const uint64_t start_;
  const uint64_t size_;
  const size_t chunk_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;      // the first byte not taken
  size_t end_ = 0;      // behind the last byte read
  uint64_t taken_ = 0;  // of the directory, from its start
};

// The name once in the pool when converting leaves it as stored (ASCII
// above all), else the converted and the stored bytes.
void KeepName(std::string_view raw, DirectoryEntry& e, NamePool& names) {
  if (IsAscii(raw)) {
    e.name = names.Add(raw);
    return;
  }
  std::string converted = (e.flags & kFlagUtf8) ? SanitizeUtf8(raw) : Cp437ToUtf8(raw);
  e.raw_name_apart = converted != raw;
  e.raw_name_size = static_cast<uint16_t>(raw.size());
  e.name = names.Add(converted, e.raw_name_apart ? raw : std::string_view());
}

void ReadEntries(ChunkedRecords& records, const EndRecord& end, uint64_t prefix, Directory& dir) {
  dir.entries.reserve(
      static_cast<size_t>(std::min<uint64_t>(end.entry_count, end.directory_size / kCentralHeaderLength)));
  while (records.remaining() >= 4) {
    size_t index = dir.entries.size();
    const uint8_t* fixed = records.Peek(4);
    if (ByteCursor(fixed, 4).uint32() != kCentralHeaderSignature) break;
    fixed = records.Peek(kCentralHeaderLength);
    if (!fixed) Fail(DirectoryError::Damaged, zip_texts::RecordCutShort(index + 1));
    ByteCursor lengths(fixed + 28, 6);
    uint16_t name_length = lengths.uint16();
    uint16_t extra_length = lengths.uint16();
    uint16_t comment_length = lengths.uint16();
    const size_t record_length = size_t{kCentralHeaderLength} + name_length + extra_length + comment_length;
    const uint8_t* record = records.Peek(record_length);
    if (!record) Fail(DirectoryError::Damaged, zip_texts::RecordCutShort(index + 1));

    ByteCursor c(record, record_length);
    DirectoryEntry e;
    c.skip(4 + 2 + 2);  // signature, versions made by and needed to extract
    e.flags = c.uint16();
    e.method = c.uint16();
    e.dos_time = c.uint16();
    e.dos_date = c.uint16();
    e.crc32 = c.uint32();
    e.compressed_size = c.uint32();
    e.uncompressed_size = c.uint32();
    c.skip(2 + 2 + 2);  // the lengths, read above
    c.skip(2 + 2 + 4);  // disk number start, internal and external attributes
    e.local_header_offset = c.uint32();
    std::string_view raw_name = c.chars(name_length);
    ByteCursor extra = c.sub(extra_length);
    ReadExtra(extra, e, index);
    if (e.local_header_offset > UINT64_MAX - prefix)
      Fail(DirectoryError::Damaged, zip_texts::ImpossibleOffset(index + 1));
    e.local_header_offset += prefix;
    KeepName(raw_name, e, dir.names);
    e.is_directory = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
    dir.entries.push_back(e);
    records.Take(record_length);
  }
  // Without ZIP64 the count holds only its low 16 bits for large archives.
  uint64_t found = dir.entries.size();
  if (end.zip64 ? found != end.entry_count : (found & 0xffff) != end.entry_count)
    Fail(DirectoryError::Damaged, zip_texts::CountDisagrees(found, end.entry_count));
}

void Read(const ByteSource& source, size_t chunk, Directory& dir) {
  EndRecord end = FindEnd(source, dir);
  // The directory ends where the end records start; any difference to the
  // stored offset is data in front of the archive (4.3.6).
  if (end.directory_size > end.position || end.directory_offset > end.position - end.directory_size)
    Fail(DirectoryError::Damaged, std::string(zip_texts::DirectoryOutside));
  // A 32-bit process cannot hold the entries of a directory of gigabytes;
  // say so rather than cut the size short.
  if (end.directory_size > SIZE_MAX / 2) Fail(DirectoryError::OutOfMemory, std::string(zip_texts::DirectoryTooLarge));
  uint64_t start = end.position - end.directory_size;
  dir.prefix_bytes = start - end.directory_offset;
  dir.directory_offset = start;
  ChunkedRecords records(source, start, end.directory_size, chunk);
  ReadEntries(records, end, dir.prefix_bytes, dir);
}

}  // namespace

const char* MethodName(uint16_t method) {
  switch (method) {
    case 0:
      return "stored";
    case 1:
      return "shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduced";
    case 6:
      return "imploded";
    case 8:
      return "deflated";
    case 9:
      return "Deflate64";
    case 10:
      return "PKWARE DCL imploded";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 18:
      return "IBM TERSE";
    case 19:
      return "IBM LZ77";
    case 20:
    case 93:
      return "Zstandard";
    case 95:
      return "xz";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES-encrypted";
    default:
      return "unknown";
  }
}

Directory ReadDirectory(const ByteSource& source) { return ReadDirectory(source, kDefaultChunkBytes); }

Directory ReadDirectory(const ByteSource& source, size_t chunk_bytes) {
  Directory dir;
  try {
    Read(source, chunk_bytes, dir);
  } catch (const ReadFailure& failure) {
    dir.error = failure.kind;
    dir.error_detail = failure.detail;
    // An archive that cannot be read lists nothing, even when a chunk of
    // its directory came in before the fault.
    if (failure.kind == DirectoryError::CannotOpen) dir.entries.clear();
  } catch (const std::bad_alloc&) {
    dir.error = DirectoryError::OutOfMemory;
    dir.error_detail = zip_texts::OutOfMemory;
  }
  return dir;
}

Directory ReadDirectory(const std::string& path) {
  std::unique_ptr<InputFile> file = InputFile::Open(path);
  if (!file) {
    Directory dir;
    dir.error = DirectoryError::CannotOpen;
    dir.error_detail = zip_texts::CannotOpen;
    return dir;
  }
  return ReadDirectory(*file);
}

}  // namespace zipfmt
