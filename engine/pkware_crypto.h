// Traditional PKWARE encryption (application note 6.1): three keys stirred
// by every plain byte; weak, but it is what archives of this kind carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zipfmt {

class TraditionalDecryptor {
 public:
  explicit TraditionalDecryptor(const std::string& password);
  // Decrypts the 12-byte header in place and tells whether its last byte
  // matches one of the two check values (6.1.6): the CRC's high byte, or
  // with a data descriptor the high byte of the modification time.
  bool AcceptsHeader(uint8_t* header, uint8_t check_crc, int check_time);
  void Decrypt(uint8_t* data, size_t n);

 private:
  void Update(uint8_t plain);
  uint32_t keys_[3];
};

}  // namespace zipfmt
