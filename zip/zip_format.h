// Signatures and fixed lengths of the ZIP format (PKWARE application note,
// section 4.3), in one place.
#pragma once

#include <cstdint>

namespace zipfmt {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;     // 4.3.7
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;   // 4.3.12
constexpr uint32_t kEndSignature = 0x06054b50;             // 4.3.16
constexpr uint32_t kZip64EndSignature = 0x06064b50;        // 4.3.14
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;    // 4.3.15
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;  // 4.3.9.3, optional

constexpr uint32_t kLocalHeaderLength = 30;
constexpr uint32_t kCentralHeaderLength = 46;
constexpr uint32_t kEndLength = 22;
constexpr uint32_t kZip64EndLength = 56;  // without the extensible data
constexpr uint32_t kZip64LocatorLength = 20;
constexpr uint32_t kMaxCommentLength = 0xffff;

constexpr uint16_t kZip64ExtraId = 0x0001;         // 4.5.3
constexpr uint16_t kExtendedTimeExtraId = 0x5455;  // "UT", Info-ZIP, modification time in UTC

constexpr uint16_t kFlagEncrypted = 0x0001;         // bit 0
constexpr uint16_t kFlagDataDescriptor = 0x0008;    // bit 3: sizes and CRC follow the data
constexpr uint16_t kFlagStrongEncryption = 0x0040;  // bit 6
constexpr uint16_t kFlagUtf8 = 0x0800;              // bit 11: name and comment are UTF-8

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodAes = 99;  // WinZip AES, an encryption marker rather than a method

// Traditional PKWARE encryption: the header in front of the data (6.1.3).
constexpr uint32_t kEncryptionHeaderLength = 12;

constexpr uint32_t kMax32 = 0xffffffff;

// A readable name of a compression method for messages (4.4.5).
const char* MethodName(uint16_t method);

}  // namespace zipfmt
