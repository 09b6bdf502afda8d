/*
 * Builds test entries for the ZIP writer, optionally with an encryption step, and finds a wrong
 * password that slips past the header check. For a password, Entry stores a callback; when run
 * with the entry's body and CRC it puts a 12-byte header in front and encrypts both under fresh
 * keys. The search encrypts such a header alone and decrypts it under one candidate after another.
 * Nothing here is random, so the same input gives the same bytes.
 */
#include "tests/engine/written_entries.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace {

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
  // The stream byte has to be taken before Update changes the keys. Both directions feed the plain
  // byte to Update, which is what keeps Decrypt in step with Encrypt.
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
  static uint32_t CrcStep(uint32_t crc, uint8_t b) { return ~static_cast<uint32_t>(crc32(~crc & 0xffffffffu, &b, 1)); }
  uint8_t Stream() const {
    // With t masked to 16 bits the product stays below 2^32, so the multiplication cannot wrap.
    uint32_t t = (k_[2] | 2) & 0xffff;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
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
  // Header and payload go through one run of the keys, so the payload's key stream depends on the
  // header bytes before it.
  for (char c : PlainHeader(crc) + payload) out += static_cast<char>(keys.Encrypt(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace

reference::EntrySpec Entry(const std::string& name, const Bytes& data, bool deflate, const std::string& password) {
  reference::EntrySpec entry{name, data, deflate};
  entry.shape.level = 9;
  if (!password.empty())
    entry.encrypt = [password](const Bytes& body, uint32_t crc) { return Encrypt(password, crc, body); };
  return entry;
}

std::string WrongPasswordPassingTheHeaderCheck(const Bytes& data, const std::string& right) {
  uint32_t crc = Crc(data);
  Bytes header = Encrypt(right, crc, "");
  for (int n = 0; n < 100000; ++n) {
    std::string candidate = "wrong" + std::to_string(n);
    Keys keys(candidate);
    uint8_t last = 0;
    // All 12 bytes must be decrypted although only the last is compared: the keys at that point
    // depend on every plain byte before it.
    for (char c : header) last = keys.Decrypt(static_cast<uint8_t>(c));
    if (last == static_cast<uint8_t>(crc >> 24)) return candidate;
  }
  throw std::runtime_error("no wrong password passes the header check");
}
