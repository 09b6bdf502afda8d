/*
 * Writes ZIP archives for tests, sound ones and ones that are wrong on purpose, as each entry's
 * spec asks. WriteZip appends header, body and, if wanted, a descriptor entry by entry and keeps
 * the values it wrote in a Written; the central records are made from those once all bodies are in
 * place, and the end record closes the archive. Deflate drives zlib in the steps its shape sets,
 * so the same data can come out as many different streams.
 */
#include "testkit/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace reference {
namespace {

// Lowest byte first. It takes 32 bits so that callers need not narrow; whatever lies above bit 15
// is dropped.
void Put16(Bytes& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// 1 January 2024, 12:00: any valid MS-DOS time.
constexpr uint16_t kDosTime = 12 << 11;
// 44 is 2024 less 1980, so the value is 44 * 512 + 32 + 1 = 22561, or 0x5821.
constexpr uint16_t kDosDate = (44 << 9) | (1 << 5) | 1;

// What the first pass learns about an entry and its central record has to repeat later. The CRC
// here is the one written, so it may be wrong on purpose.
struct Written {
  uint32_t crc = 0;
  uint32_t compressed = 0;
  uint32_t offset = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
};

// From "version needed" to the extra field's length: the same in the local
// and the central header, but for the zeros that bit 3 puts locally.
void PutEntryFields(Bytes& out, const Written& w, const EntrySpec& e, bool zero_sizes) {
  Put16(out, 20);
  Put16(out, w.flags);
  Put16(out, w.method);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, zero_sizes ? 0 : w.crc);
  Put32(out, zero_sizes ? 0 : w.compressed);
  Put32(out, zero_sizes ? 0 : static_cast<uint32_t>(e.data.size()));
  Put16(out, static_cast<uint32_t>(e.name.size()));
  Put16(out, 0);  // extra
}

void PutCentralRecord(Bytes& zip, const Written& w, const EntrySpec& e) {
  Put32(zip, 0x02014b50);  // 4.3.12
  Put16(zip, 20);          // made by
  // Always the real values, also for an entry with a descriptor: a reader finds the sizes here
  // without going through the body.
  PutEntryFields(zip, w, e, false);
  Put16(zip, 0);  // comment
  Put16(zip, 0);  // disk
  Put16(zip, 0);  // internal attributes
  Put32(zip, 0);  // external attributes
  Put32(zip, w.offset);
  zip += e.name;
}

}  // namespace

Bytes Deflate(const Bytes& data, const DeflateShape& shape) {
  z_stream z = {};
  // The negated window size asks for raw deflate, as a ZIP body has no zlib header.
  if (deflateInit2(&z, shape.level, Z_DEFLATED, -shape.window_bits, shape.mem_level, shape.strategy) != Z_OK)
    throw std::runtime_error("deflateInit2 refused the shape");
  // Sorted in a copy, so a shape may give its cuts in any order.
  std::vector<size_t> cuts = shape.flush_points;
  std::sort(cuts.begin(), cuts.end());
  Bytes out;
  // At least one byte of room: with none, deflate could never put anything out.
  std::vector<unsigned char> buffer(std::max<size_t>(shape.out_step, 1));
  size_t at = 0, next_cut = 0;
  // Calls deflate until it has no more to give. A full buffer means that more may be waiting; when
  // finishing, only Z_STREAM_END counts as done.
  auto pump = [&](int flush) {
    int ret;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      ret = deflate(&z, flush);
      // Z_BUF_ERROR is let through: it only says that a call had nothing to do, as happens when
      // the output before it filled the buffer exactly.
      if (ret == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
  };
  // Each turn hands over in_step bytes, or fewer up to the next cut. For 10 bytes, in_step 4 and a
  // cut at 6, the pieces are 0 to 4, 4 to 6 with the flush, and 6 to 10. Cuts at 0, repeated cuts
  // and cuts beyond the data have no effect.
  while (at < data.size()) {
    while (next_cut < cuts.size() && cuts[next_cut] <= at) ++next_cut;
    size_t end = std::min(data.size(), at + std::max<size_t>(shape.in_step, 1));
    int flush = Z_NO_FLUSH;
    if (next_cut < cuts.size() && cuts[next_cut] <= end) {
      end = cuts[next_cut];
      flush = shape.flush_kind;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
    z.avail_in = static_cast<uInt>(end - at);
    pump(flush);
    at = end;
  }
  // Empty data comes straight here, and this call alone writes its stream.
  z.next_in = nullptr;
  z.avail_in = 0;
  pump(Z_FINISH);
  deflateEnd(&z);
  return out;
}

Bytes WriteZip(const std::vector<EntrySpec>& entries, size_t extra_first_records) {
  Bytes zip;
  std::vector<Written> written;
  for (const EntrySpec& e : entries) {
    Written w;
    w.offset = static_cast<uint32_t>(zip.size());
    w.crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size()));
    w.method = e.deflated ? 8 : 0;
    w.flags = (e.descriptor ? 0x0008 : 0) | (e.encrypt ? 0x0001 : 0);
    // A stream made by hand counts only for a deflated entry; a stored one ignores it.
    Bytes body = !e.deflated ? e.data : !e.stream.empty() ? e.stream : Deflate(e.data, e.shape);
    // Encryption comes after compression and gets the true CRC. The bit is flipped only
    // afterwards, so what encrypt derives from the CRC stays right and just the recorded value is
    // wrong.
    if (e.encrypt) body = e.encrypt(body, w.crc);
    if (e.wrong_crc) w.crc ^= 1;
    // Measured after encryption, so any bytes that encrypt adds are counted.
    w.compressed = static_cast<uint32_t>(body.size());
    // 4.3.7: with bit 3 the local header's CRC and sizes are zero.
    Put32(zip, 0x04034b50);
    PutEntryFields(zip, w, e, e.descriptor);
    zip += e.name;
    zip += body;
    if (e.descriptor) {  // 4.3.9, with its optional signature
      Put32(zip, 0x08074b50);
      Put32(zip, w.crc);
      Put32(zip, w.compressed);
      Put32(zip, static_cast<uint32_t>(e.data.size()));
    }
    written.push_back(w);
  }
  uint32_t directory = static_cast<uint32_t>(zip.size());
  size_t records = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The repeated records all point to the first entry's one local header. Three entries with 2
    // extra records give 3 + 1 + 1 = 5 records in the end record's count.
    const size_t copies = i == 0 ? 1 + extra_first_records : 1;
    for (size_t copy = 0; copy < copies; ++copy) PutCentralRecord(zip, written[i], entries[i]);
    records += copies;
  }
  // Taken after all the records, so the extra copies are part of the directory's size.
  uint32_t directory_size = static_cast<uint32_t>(zip.size()) - directory;
  Put32(zip, 0x06054b50);  // 4.3.16
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(records));
  Put16(zip, static_cast<uint32_t>(records));
  Put32(zip, directory_size);
  Put32(zip, directory);
  Put16(zip, 0);
  return zip;
}

}  // namespace reference
