/*
 * A stream cipher whose keys start from the password and move on with each plain byte, so one
 * object serves one entry: AcceptsHeader first, then Decrypt over the data in order, in pieces of
 * any size.
 */
#include "engine/pkware_crypto.h"

#include "deflate/crc32.h"

namespace zipfmt {

TraditionalDecryptor::TraditionalDecryptor(const std::string& password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password) Update(static_cast<uint8_t>(c));
}

void TraditionalDecryptor::Update(uint8_t plain) {
  keys_[0] = flate::crc_internal::RegisterStep(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
  keys_[2] = flate::crc_internal::RegisterStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

void TraditionalDecryptor::Decrypt(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t t = (keys_[2] | 2) & 0xffff;  // unsigned: t * (t ^ 1) exceeds an int
    uint8_t plain = data[i] ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    Update(plain);
    data[i] = plain;
  }
}

bool TraditionalDecryptor::AcceptsHeader(uint8_t* header, uint8_t check_crc, int check_time) {
  // This moves the keys and overwrites the header even on a mismatch: another password needs a new
  // object and the encrypted bytes again.
  Decrypt(header, 12);
  return header[11] == check_crc || (check_time >= 0 && header[11] == check_time);
}

}  // namespace zipfmt
