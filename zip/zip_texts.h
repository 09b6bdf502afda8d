// Why the ZIP reading refuses an archive's directory, in its own words; the
// engine and the archive component put them after their own messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zip_texts {

// Fixed reasons are views of string literals, which last as long as the program; reasons that
// carry a number, name or character are built as a new string on each call. The directory reader
// stores its reasons in error_detail, beside the DirectoryError that gives the kind of fault.
inline constexpr std::string_view DirectoryTooLarge = "the central directory is too large";
inline constexpr std::string_view CannotRead = "the archive cannot be read";
inline constexpr std::string_view CannotOpen = "the archive cannot be opened";
inline constexpr std::string_view OutOfMemory = "out of memory while reading the central directory";
// Used when a locator is present but the record's signature is neither at the stored offset nor
// directly before the locator.
inline constexpr std::string_view Zip64EndMissing = "the ZIP64 end record is missing";
inline constexpr std::string_view TooShort = "the file is too short for a ZIP archive";
inline constexpr std::string_view NoEndRecord = "no end-of-central-directory record: not a ZIP archive";
inline constexpr std::string_view DirectoryOutside = "the central directory lies outside the file";

// Entries are counted from 1, as a user counts them.
inline std::string LacksZip64Sizes(uint64_t entry) {
  // The caller passes index + 1, so nothing is added here. A missing 64-bit offset also ends in
  // this text.
  return "entry " + std::to_string(entry) + " lacks its ZIP64 sizes";
}
inline std::string RecordCutShort(uint64_t entry) {
  return "entry " + std::to_string(entry) + " of the central directory is cut short";
}
inline std::string ImpossibleOffset(uint64_t entry) {
  return "entry " + std::to_string(entry) + " has an impossible offset";
}
inline std::string CountDisagrees(uint64_t found, uint64_t said) {
  // Without ZIP64, said has only 16 bits: 65537 found against 1 passes, 65538 against 1 gives this
  // text.
  return "the central directory holds " + std::to_string(found) + " entries, its end record says " +
         std::to_string(said);
}

// Reasons a name is refused.
inline constexpr std::string_view NameEmpty = "the name is empty";
inline std::string NameIsFolder(const std::string& name) { return "the name \"" + name + "\" refers to a folder"; }
inline constexpr std::string_view NameControlCharacter = "the name contains a control character";
inline std::string NameForbiddenCharacter(char c) {
  // Starting from a std::string makes + append c; on a bare literal it would move the pointer.
  return std::string("the name contains the character '") + c + "', which Windows forbids";
}
inline constexpr std::string_view NameEndsInDotOrBlank = "the name ends in a dot or a blank";
inline constexpr std::string_view NameReserved = "the name is a reserved device name";

}  // namespace zip_texts
