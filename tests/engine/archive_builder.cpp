/*
 * Builds ZIP archives in memory, with chosen oddities where a test wants them. BuildArchive
 * appends a local header, name and payload per entry while gathering the central directory aside,
 * then writes that directory and the end record behind them. Payloads are deflated first and
 * encrypted second. The search for a wrong password goes through the same Encrypt, so it works on
 * the header bytes the archive would hold.
 */
#include "tests/engine/archive_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Low byte first, whatever the host's order; bits above 16 are dropped, so 0x12345 goes out as 45
// 23.
void Put16(Bytes& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

uint32_t Crc(const Bytes& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Traditional PKWARE encryption, application note 6.1.5, written from the
// note; one step of the CRC through zlib's crc32 (which inverts around it).
class Keys {
 public:
  explicit Keys(const std::string& password) {
    for (char c : password) Update(static_cast<uint8_t>(c));
  }
  uint8_t Encrypt(uint8_t plain) {
    uint8_t cipher = plain ^ Stream();
    Update(plain);
    return cipher;
  }
  uint8_t Decrypt(uint8_t cipher) {
    uint8_t plain = cipher ^ Stream();
    Update(plain);
    return plain;
  }

 private:
  static uint32_t CrcStep(uint32_t crc, uint8_t b) {
    return ~static_cast<uint32_t>(crc32(~crc & 0xffffffffu, &b, 1));
  }
  // Only reads the keys; Update moves them on. With t kept to 16 bits the product fits in 32.
  uint8_t Stream() const {
    uint32_t t = (k_[2] | 2) & 0xffff;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  // Each key takes in the new value of the one before, so the order matters. Both directions pass
  // the plain byte, which keeps encryption and decryption in step.
  void Update(uint8_t plain) {
    k_[0] = CrcStep(k_[0], plain);
    k_[1] = (k_[1] + (k_[0] & 0xff)) * 134775813u + 1;
    k_[2] = CrcStep(k_[2], static_cast<uint8_t>(k_[1] >> 24));
  }
  uint32_t k_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// The 12 plain header bytes: 11 of filler, then the CRC's high byte (6.1.6).
Bytes PlainHeader(uint32_t crc) {
  Bytes header;
  for (int i = 0; i < 11; ++i) header += static_cast<char>(0x5a ^ (i * 37));
  header += static_cast<char>(crc >> 24);
  return header;
}

Bytes Encrypt(const std::string& password, uint32_t crc, const Bytes& payload) {
  Keys keys(password);
  Bytes out;
  for (char c : PlainHeader(crc) + payload) out += static_cast<char>(keys.Encrypt(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace

Bytes RawDeflate(const Bytes& data, int level) {
  z_stream z = {};
  // Negative window bits give raw deflate, without the zlib header and trailer, as ZIP method 8
  // expects.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int ret = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (ret != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

BuiltArchive BuildArchive(const std::vector<BuiltEntry>& entries, size_t extra_records, const Bytes& comment) {
  BuiltArchive archive;
  Bytes central;
  size_t records = 0;
  for (const BuiltEntry& e : entries) {
    uint32_t crc = Crc(e.data);
    Bytes payload = e.deflate ? RawDeflate(e.data, 9) : e.data;
    if (!e.password.empty()) payload = Encrypt(e.password, crc, payload);
    // Flipped only after encryption, so the right password still passes the header check and the
    // mismatch appears when the data's CRC is compared.
    if (e.flip_crc) crc ^= 1;
    uint16_t flags = e.password.empty() ? 0 : 1;
    uint16_t method = e.deflate ? 8 : 0;
    auto common = [&](Bytes& out) {
      Put16(out, 20);              // version needed
      Put16(out, flags);
      Put16(out, method);
      Put16(out, (10 << 11) | (30 << 5) | 22);        // 10:30:44
      Put16(out, ((2024 - 1980) << 9) | (5 << 5) | 17);  // 2024-05-17
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(payload.size()));
      Put32(out, static_cast<uint32_t>(e.data.size()));
      Put16(out, static_cast<uint32_t>(e.name.size()));
      Put16(out, 0);               // extra field length
    };
    // Taken before the local header is appended, since the central record must point at its start.
    // A stored 10-byte entry with a 5-byte name takes 30 + 5 + 10 = 45 bytes, 57 when encrypted.
    size_t offset = archive.bytes.size();
    archive.local_offsets.push_back(offset);
    Put32(archive.bytes, 0x04034b50);
    common(archive.bytes);
    archive.bytes += e.name + payload;

    Bytes record;
    Put32(record, 0x02014b50);
    Put16(record, 20);             // version made by
    common(record);
    Put16(record, 0);              // comment length
    Put16(record, 0);              // disk
    Put16(record, 0);              // internal attributes
    Put32(record, 0);              // external attributes
    Put32(record, static_cast<uint32_t>(offset));
    record += e.name;
    // Only the first entry is repeated: extra_records of 2 gives three identical records for one
    // local header.
    size_t copies = records == 0 ? 1 + extra_records : 1;
    for (size_t i = 0; i < copies; ++i) central += record;
    records += copies;
  }
  size_t directory_offset = archive.bytes.size();
  archive.bytes += central;
  Put32(archive.bytes, 0x06054b50);
  Put16(archive.bytes, 0);
  Put16(archive.bytes, 0);
  // The field has 16 bits, so 65537 records are written as 1, while the directory size still
  // covers them all.
  Put16(archive.bytes, static_cast<uint32_t>(records & 0xffff));
  Put16(archive.bytes, static_cast<uint32_t>(records & 0xffff));
  Put32(archive.bytes, static_cast<uint32_t>(central.size()));
  Put32(archive.bytes, static_cast<uint32_t>(directory_offset));
  Put16(archive.bytes, static_cast<uint32_t>(comment.size()));
  archive.bytes += comment;
  return archive;
}

std::string WrongPasswordPassingTheHeaderCheck(const Bytes& data, const std::string& right) {
  uint32_t crc = Crc(data);
  Bytes header = Encrypt(right, crc, "");
  // One byte is compared, so about one candidate in 256 passes by chance.
  for (int n = 0; n < 100000; ++n) {
    std::string candidate = "wrong" + std::to_string(n);
    Keys keys(candidate);
    uint8_t last = 0;
    // All 12 bytes go through in order, because each one moves the keys.
    for (char c : header) last = keys.Decrypt(static_cast<uint8_t>(c));
    if (last == static_cast<uint8_t>(crc >> 24)) return candidate;
  }
  throw std::runtime_error("no wrong password passes the header check");
}
