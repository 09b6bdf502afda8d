/*
 * Builds a ZIP archive in memory, with nothing in it taken from the clock or the machine. WriteZip
 * makes one pass over the entries: each adds a local header, its name and its body to the archive
 * and, at the same time, a matching record to a second string, the central directory, which is put
 * behind the last body and followed by the end record. SortedWithFolders prepares a list of
 * entries for it. WriteZip itself neither sorts nor adds folders, so a caller who wants either
 * runs that first.
 */
#include "packer/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>

#include "packer/little_endian.h"

namespace {

// Signatures and fixed values of the application note.
constexpr uint32_t kLocalHeader = 0x04034b50;    // 4.3.7
constexpr uint32_t kCentralHeader = 0x02014b50;  // 4.3.12
constexpr uint32_t kEndRecord = 0x06054b50;      // 4.3.16
constexpr uint16_t kVersion = 20;                // 2.0: deflate and folders (4.4.3)
constexpr uint16_t kMadeByMsDos = kVersion;      // upper byte 0: MS-DOS attributes (4.4.2)
constexpr uint16_t kStored = 0, kDeflated = 8;
constexpr uint16_t kUtf8Names = 1 << 11;  // general purpose bit 11 (4.4.4)
constexpr uint32_t kAttributeArchive = 0x20, kAttributeDirectory = 0x10;
// The package's date, 1 December 2026 12:00:00, in MS-DOS form (4.4.6): a
// time stamp of the packing machine would change every package.
constexpr uint16_t kDosTime = (12 << 11) | (0 << 5) | (0 / 2);
// Seven bits of years since 1980, four of month, five of day: 46 * 512 + 12 * 32 + 1 = 23937, or
// 0x5D81.
constexpr uint16_t kDosDate = ((2026 - 1980) << 9) | (12 << 5) | 1;

using little_endian::Put16;
using little_endian::Put32;

// Goes by the end of the name alone, in either case of the ASCII letters, and never looks at the
// data: "A.PNG" is stored, a PNG named "a.bin" is deflated.
bool IsStoredFormat(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* suffix : {".jpg", ".jpeg", ".png", ".zip"}) {
    const std::string s = suffix;
    // The length is compared first because the subtraction would wrap for a name shorter than the
    // suffix.
    if (lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

// Raw deflate (no zlib header), as 4.4.5 method 8 wants it, at zlib's
// default level, that of Python's zipfile for an entry without a level of its own.
std::string Deflate(const std::string& data) {
  z_stream z{};
  // The minus sign is what asks zlib for a stream without header and checksum; 15 stands for a
  // window of 32 KB.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib");
  // Frees zlib's state on both ways out, the return and the throw below. It is declared after
  // deflateInit2 has succeeded, so a stream that was never set up is not ended.
  struct End {
    z_stream* z;
    ~End() { deflateEnd(z); }
  } end{&z};
  // deflateBound gives the worst case for this size, so one call with Z_FINISH has room for the
  // whole stream; the surplus is cut off at the end. Empty data still gives a stream of two bytes.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  out.resize(z.total_out);
  return out;
}

// The cast matters where char is signed: the byte 0xC3 would be negative there and pass as smaller
// than 0x80.
bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string WriteZip(const std::vector<ZipEntry>& entries) {
  // The end record counts the entries in 16 bits.
  if (entries.size() > 0xFFFF)
    throw std::runtime_error("the archive would list more than 65535 files, which needs ZIP64");
  std::string archive, central;
  for (const ZipEntry& e : entries) {
    // The name is tested for emptiness first, since back() of an empty string is undefined.
    const bool folder = !e.name.empty() && e.name.back() == '/';
    const uint16_t method = folder || IsStoredFormat(e.name) ? kStored : kDeflated;
    const std::string body = method == kDeflated ? Deflate(e.data) : e.data;
    // The CRC is that of the data before compression, whichever method is used.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const uint16_t flags = IsAscii(e.name) ? 0 : kUtf8Names;
    // Has to come before the narrowing below, which would silently cut an offset beyond 4 GiB down
    // to its lower 32 bits.
    if (archive.size() > 0xFFFFFFFFu - body.size() - 1024) throw std::runtime_error("the archive would need ZIP64");
    const uint32_t offset = static_cast<uint32_t>(archive.size());

    // The 26 bytes that the local and the central header share. Writing both through one function
    // keeps them equal, as readers may compare them.
    auto common = [&](std::string& out) {
      Put16(out, kVersion);
      Put16(out, flags);
      Put16(out, method);
      Put16(out, kDosTime);
      Put16(out, kDosDate);
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(body.size()));
      Put32(out, static_cast<uint32_t>(e.data.size()));
      Put16(out, static_cast<uint16_t>(e.name.size()));
      Put16(out, 0);  // no extra field
    };
    Put32(archive, kLocalHeader);
    common(archive);
    archive += e.name;
    archive += body;

    Put32(central, kCentralHeader);
    Put16(central, kMadeByMsDos);
    common(central);
    Put16(central, 0);  // no comment
    Put16(central, 0);  // disk 0
    Put16(central, 0);  // internal attributes
    Put32(central, folder ? kAttributeDirectory : kAttributeArchive);
    // Where this entry's local header begins, taken before that header was appended.
    Put32(central, offset);
    central += e.name;
  }
  // Must be read before the directory is appended, as the end record names the directory's start.
  const uint32_t central_offset = static_cast<uint32_t>(archive.size());
  archive += central;
  Put32(archive, kEndRecord);
  Put16(archive, 0);  // this disk
  Put16(archive, 0);  // the disk of the central directory
  // Written twice: the entries on this disk and the entries in all, the same for an archive in one
  // piece.
  Put16(archive, static_cast<uint16_t>(entries.size()));
  Put16(archive, static_cast<uint16_t>(entries.size()));
  Put32(archive, static_cast<uint32_t>(central.size()));
  Put32(archive, central_offset);
  Put16(archive, 0);  // no comment
  return archive;
}

// Each '/' in a name yields the folder up to and including it: "a/b/c.txt" gives "a/" and "a/b/".
// The set keeps a folder shared by several files from being added once per file.
std::vector<ZipEntry> SortedWithFolders(std::vector<ZipEntry> files) {
  std::set<std::string> folders;
  for (const ZipEntry& f : files)
    for (size_t slash = f.name.find('/'); slash != std::string::npos; slash = f.name.find('/', slash + 1))
      folders.insert(f.name.substr(0, slash + 1));
  for (const std::string& folder : folders) files.push_back({folder, ""});
  // Compares byte by byte, not by the rules of a language. A folder comes before its content,
  // being a prefix of it, and "a.txt" comes before "a/", as '.' is one less than '/'.
  std::sort(files.begin(), files.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return files;
}
