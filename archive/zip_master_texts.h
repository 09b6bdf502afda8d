// The archive component's reports, in its own words. "%s" stands for a
// file or folder name, "%d" for a number; Format fills them in order.
#pragma once

#include <string>
#include <string_view>

namespace ZipMasterTexts {

inline constexpr std::string_view ArchiveMissing = "The archive %s does not exist.";
inline constexpr std::string_view ArchiveCannotOpen = "Unable to open the archive %s.";
inline constexpr std::string_view ArchiveNotZip = "%s is not a ZIP archive: it has no end of central directory record.";
inline constexpr std::string_view ArchiveDamaged = "The archive %s is damaged (%s).";
inline constexpr std::string_view ArchiveOutOfMemory = "Not enough memory to read the archive %s.";
inline constexpr std::string_view ExtraDataInFront = "The archive %s has %d bytes of extra data in front of it.";
inline constexpr std::string_view ExtraDataBehind = "The archive %s has %d bytes of extra data behind it.";

// The second %s lists every folder searched.
inline constexpr std::string_view EngineNotFound = "Unable to find the extraction engine %s in %s.";
inline constexpr std::string_view EngineLoadFailed = "Unable to load the extraction engine %s.";
inline constexpr std::string_view EntryPointMissing = "The extraction engine %s has no entry point %s.";
inline constexpr std::string_view EngineVersionUnknown =
    "The extraction engine %s has version %d, which this program does not know. Nothing was extracted.";
inline constexpr std::string_view EngineVersionMissing =
    "The extraction engine %s cannot tell its version. Nothing was extracted.";
// A library of another program under the engine's name.
inline constexpr std::string_view EngineForeign =
    "%s is not this program's extraction engine: it does not answer as the engine does. Nothing was "
    "extracted.";
inline constexpr std::string_view ExtractionFailed = "The extraction from the archive %s failed.";
// A full disk or a refused folder would otherwise end in a result that reads
// as success; the second %s is the engine's own report of the first fault.
inline constexpr std::string_view FilesNotWritten =
    "Not every file of the archive %s could be written: %s. Make room on the disk or allow writing to the "
    "folder, then start the installer again.";

// Entries skipped for a fault of the archive: the file's name, the archive,
// the engine's reason; with more than one, their number first.
inline constexpr std::string_view OneFileNotExtracted =
    "The file %s of the archive %s could not be extracted: %s. Copy the archive's folder from the package "
    "again, then start the installer again.";
inline constexpr std::string_view FilesNotExtracted =
    "%d files of the archive %s could not be extracted, the first of them %s: %s. Copy the archive's folder "
    "from the package again, then start the installer again.";

inline constexpr std::string_view PasswordPrompt = "Enter the password for %s";

// Fills each "%s" or "%d" with the next argument, as text.
template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  const std::string values[] = {std::string(args)...};
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        next < sizeof...(Args)) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace ZipMasterTexts
