// The archive component's reports, in its own words. Each takes the names
// and numbers it shows, so a call cannot leave one out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zip_master_texts {

inline std::string ArchiveMissing(std::string_view archive) {
  return "The archive " + std::string(archive) + " does not exist.";
}
inline std::string ArchiveCannotOpen(std::string_view archive) {
  return "Unable to open the archive " + std::string(archive) + ".";
}
inline std::string ArchiveNotZip(std::string_view archive) {
  return std::string(archive) + " is not a ZIP archive: it has no end of central directory record.";
}
inline std::string ArchiveDamaged(std::string_view archive, std::string_view why) {
  return "The archive " + std::string(archive) + " is damaged (" + std::string(why) + ").";
}
inline std::string ArchiveOutOfMemory(std::string_view archive) {
  return "Not enough memory to read the archive " + std::string(archive) + ".";
}
inline std::string ExtraDataInFront(std::string_view archive, uint64_t bytes) {
  return "The archive " + std::string(archive) + " has " + std::to_string(bytes) +
         " bytes of extra data in front of it.";
}
inline std::string ExtraDataBehind(std::string_view archive, uint64_t bytes) {
  return "The archive " + std::string(archive) + " has " + std::to_string(bytes) + " bytes of extra data behind it.";
}

// searched lists every folder searched.
inline std::string EngineNotFound(std::string_view engine, std::string_view searched) {
  return "Unable to find the extraction engine " + std::string(engine) + " in " + std::string(searched) + ".";
}
inline std::string EngineLoadFailed(std::string_view engine) {
  return "Unable to load the extraction engine " + std::string(engine) + ".";
}
inline std::string EntryPointMissing(std::string_view engine, std::string_view entry_point) {
  return "The extraction engine " + std::string(engine) + " has no entry point " + std::string(entry_point) + ".";
}
inline std::string EngineVersionUnknown(std::string_view engine, int32_t version) {
  return "The extraction engine " + std::string(engine) + " has version " + std::to_string(version) +
         ", which this program does not know. Nothing was extracted.";
}
inline std::string EngineVersionMissing(std::string_view engine) {
  return "The extraction engine " + std::string(engine) + " cannot tell its version. Nothing was extracted.";
}
// A library of another program under the engine's name.
inline std::string EngineForeign(std::string_view engine) {
  return std::string(engine) +
         " is not this program's extraction engine: it does not answer as the engine does. Nothing was extracted.";
}
inline std::string ExtractionFailed(std::string_view archive) {
  return "The extraction from the archive " + std::string(archive) + " failed.";
}
// A full disk or a refused folder would otherwise end in a result that reads
// as success; fault is the engine's own report of the first one.
inline std::string FilesNotWritten(std::string_view archive, std::string_view fault) {
  return "Not every file of the archive " + std::string(archive) + " could be written: " + std::string(fault) +
         ". Make room on the disk or allow writing to the folder, then start the installer again.";
}

// Entries skipped for a fault of the archive: the first one's name and the
// engine's reason; with more than one, their number first.
inline std::string OneFileNotExtracted(std::string_view file, std::string_view archive, std::string_view reason) {
  return "The file " + std::string(file) + " of the archive " + std::string(archive) +
         " could not be extracted: " + std::string(reason) +
         ". Copy the archive's folder from the package again, then start the installer again.";
}
inline std::string FilesNotExtracted(int count, std::string_view archive, std::string_view first,
                                     std::string_view reason) {
  return std::to_string(count) + " files of the archive " + std::string(archive) +
         " could not be extracted, the first of them " + std::string(first) + ": " + std::string(reason) +
         ". Copy the archive's folder from the package again, then start the installer again.";
}

inline std::string PasswordPrompt(std::string_view entry) { return "Enter the password for " + std::string(entry); }

}  // namespace zip_master_texts
