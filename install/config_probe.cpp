/*
 * Reads the file once and returns the first verdict that fits its bytes.
 */
#include "install/config_probe.h"

#include <string_view>

#include "install/ini_encoding.h"
#include "install/ini_file_io.h"

ConfigFileProbe ProbeConfigFile(const std::string& file_name) {
  const ini::FileBytes file = ini::ReadFileBytes(file_name);
  // A missing file ends here too, as Unreadable.
  if (file.status != ini::FileBytes::Ok) return ConfigFileProbe::Unreadable;
  const std::string_view bytes(file.bytes);
  const ini::Encoding encoding = ini::EncodingOf(bytes);
  if (encoding == ini::Encoding::Utf8Bom) return ConfigFileProbe::Utf8Marked;
  // UTF-16 text is exempt because its plain letters contain zero bytes: A is stored as 41 00.
  if (encoding != ini::Encoding::Utf16LeBom && bytes.find('\0') != std::string_view::npos)
    return ConfigFileProbe::NulBytes;
  return ConfigFileProbe::Readable;
}
