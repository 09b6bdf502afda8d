// Access to the aircraft configuration file: the five operations the
// installer relies on (open, read a value, test a section, write a value,
// release). The access object holds the file name and nothing that could go
// stale: every call sees the file as it is at that moment.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// A write that the system refused. Its text is "Unable to write to <file>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniFile {
 public:
  virtual ~TIniFile() = default;
  // The key's value, at most 2047 characters; def when the file, the
  // section or the key is missing.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) = 0;
  // True when the section holds at least one key.
  virtual bool SectionExists(const std::string& section) = 0;
  // Adds or replaces the key; an empty value is written as "key=". Throws
  // EIniFileException when the write is refused.
  virtual void WriteString(const std::string& section, const std::string& key,
                           const std::string& value) = 0;
  // Asks the system to write out what it caches for the file; the result is ignored.
  virtual void UpdateFile() = 0;
  virtual const std::string& FileName() const = 0;
};

// Opens the access; touches no file.
using IniFileFactory = std::function<std::unique_ptr<TIniFile>(const std::string& file_name)>;

// The platform's access: the profile functions on Windows, ours elsewhere.
std::unique_ptr<TIniFile> OpenIniFile(const std::string& file_name);
// Our own reader and writer, on every platform (held against the profile functions).
std::unique_ptr<TIniFile> OpenPortableIniFile(const std::string& file_name);
#ifdef _WIN32
// The profile functions GetPrivateProfileStringA and WritePrivateProfileStringA.
std::unique_ptr<TIniFile> OpenProfileIniFile(const std::string& file_name);
#endif

// What a first look at the file finds, before any profile function is used.
enum class ConfigFileProbe {
  Readable,
  // Held by another program without sharing, or access denied: the profile
  // functions would read it as empty and report no error.
  Unreadable,
  // Begins with the UTF-8 byte-order mark, which Windows' profile functions
  // take for part of the first line, hiding a section header there.
  Utf8Marked,
  // Holds NUL bytes outside a UTF-16 text: the profile functions cut a line
  // at its first NUL and, rewriting the file, lose the rest of that line.
  NulBytes,
};
ConfigFileProbe ProbeConfigFile(const std::string& file_name);
