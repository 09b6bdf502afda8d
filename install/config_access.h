// Access to the aircraft configuration file: the five operations the
// installer relies on (open, read a value, test a section, write a value,
// release), and the target check's reads done in one. The access object
// holds the file name and the writes not yet released, nothing that could
// go stale: every read sees the file as it is at that moment, with those
// writes in it.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "install/ini_text.h"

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
  virtual std::string ReadString(const std::string& section, const std::string& key, const std::string& def) = 0;
  // True when the section holds at least one key.
  virtual bool SectionExists(const std::string& section) = 0;
  // The whole file as it is now, with this access's writes in it, read at
  // once by the rules of ReadString and SectionExists (an unreadable file
  // reads as one without keys): for a run of reads that would otherwise
  // read the file once each. Valid until the next call on the access.
  virtual const ini::Document& ReadWholeFile() = 0;
  // Adds or replaces the key; an empty value is written as "key=". The file
  // itself changes only at UpdateFile. Throws EIniFileException when the
  // write is refused: the file is read-only (whoever runs the program),
  // cannot be written or read, or its folder takes no new file.
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  // The release: every write so far reaches the file at once, and the file
  // keeps its attributes. Throws EIniFileException when the file refuses
  // them; it is then as it was. An access dropped without its release
  // leaves the file as it was.
  virtual void UpdateFile() = 0;
  virtual const std::string& FileName() const = 0;
};

// Opens the access; touches no file.
using IniFileFactory = std::function<std::unique_ptr<TIniFile>(const std::string& file_name)>;

// The platform's access: the profile functions on Windows, ours elsewhere.
std::unique_ptr<TIniFile> OpenIniFile(const std::string& file_name);
// Our own reader and writer, on every platform (held against the profile functions).
std::unique_ptr<TIniFile> OpenPortableIniFile(const std::string& file_name);
