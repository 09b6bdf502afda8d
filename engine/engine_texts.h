// The engine's messages and skip texts, in its own words. A skip text reads
// Skipped "NAME": REASON, which the archive component quotes; the reasons
// below complete it and also follow a damaged entry's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine_texts {

// Adds the quotes and leaves the text between them as it is; an empty text gives a bare pair of
// quotes.
inline std::string Quoted(std::string_view text) {
  // The parentheses make one quote character; braces would make a string of two characters, the
  // first of value 1.
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// Skipped("a.txt", NoMemory) gives: Skipped "a.txt": out of memory. The reason is made a string
// first, since C++17 has no operator+ for a string and a view.
inline std::string Skipped(std::string_view name, std::string_view reason) {
  return "Skipped " + Quoted(name) + ": " + std::string(reason);
}
// A whole sentence of its own, not a reason for Skipped. "Not older" also covers a file of the
// same time.
inline std::string KeptNotOlder(const std::string& target) {
  return "Kept " + Quoted(target) + ": it is not older than the archive's file";
}
// Says nothing about times, unlike KeptNotOlder, so it holds for a file kept whatever its age.
inline std::string KeptExisting(const std::string& target) { return "Kept the existing file " + Quoted(target); }

// Messages.
inline std::string CannotOpenArchive(const std::string& path) { return "Cannot open the archive " + Quoted(path); }
inline std::string CannotReadArchive(const std::string& detail) { return "Cannot read the archive: " + detail; }
inline std::string NotZip(const std::string& detail) { return "Not a ZIP archive: " + detail; }
inline std::string DirectoryDamaged(const std::string& detail) {
  return "The archive's directory is damaged: " + detail;
}
// A view of a literal, so naming this fault allocates nothing; making a std::string of it may.
inline constexpr std::string_view DirectoryOutOfMemory = "Out of memory reading the archive's directory";
// The count is 64 bits wide and printed in plain decimal, so an archive that starts past 4 GiB
// still gets its full number.
inline std::string DataInFront(uint64_t bytes) {
  return std::to_string(bytes) + " bytes of other data in front of the archive";
}
inline std::string DataBehind(uint64_t bytes) {
  return std::to_string(bytes) + " bytes of other data behind the archive";
}
inline std::string BaseFolderMissing(const std::string& folder) {
  return "The folder " + Quoted(folder) + " does not exist";
}
inline constexpr std::string_view OutOfMemory = "Out of memory";
// Names the entry, but builds a string and so may need memory itself; OutOfMemory needs none.
inline std::string OutOfMemoryExtracting(std::string_view name) { return "Out of memory extracting " + Quoted(name); }
// The path stands without quotes here, as the folder does in CannotCreateFolder and
// CannotCreateFile.
inline std::string NotAFolder(const std::string& path) {
  return path + " is a file or a link, not a folder to write into";
}
inline std::string CannotCreateFolder(const std::string& folder) { return "Cannot create the folder " + folder; }
// Takes the folder, not the file's path: two files that fail in one folder give the same text.
inline std::string CannotCreateFile(const std::string& folder) { return "Cannot create a file in " + folder; }
inline std::string CannotWrite(const std::string& target) { return "Cannot write " + Quoted(target); }
// Unlike CannotWrite, this takes the entry's name. The words in brackets are usual causes, not a
// finding: no error code comes in to tell them apart.
inline std::string CannotWriteEntry(std::string_view name) {
  return "Cannot write " + Quoted(name) + " (disk full or access denied)";
}
// The reason is a std::string, to which a view does not convert by itself: a constant goes in as
// std::string(CrcMismatch), while the result of CompressedDamagedBy fits directly.
inline std::string Damaged(std::string_view name, const std::string& reason) {
  return Quoted(name) + " is damaged: " + reason;
}
inline std::string EndedEarly(const std::string& what) { return "The extraction ended early: " + what; }
// Worded to end EndedEarly's sentence: The extraction ended early: a fault of unknown kind.
inline constexpr std::string_view UnknownFault = "a fault of unknown kind";

// Reasons an entry is skipped.
inline std::string IsShortName(const std::string& path) { return Quoted(path) + " is another file's short name"; }
// "Its" points back to the name that Skipped has quoted, so this text does not stand alone as a
// message.
inline constexpr std::string_view FolderCannotBeCreated = "its folder cannot be created";
inline constexpr std::string_view NotAFile = "something other than a file has its name";
inline constexpr std::string_view EncryptionNotSupported = "its encryption is not supported";
// The number is printed as digits, with the name behind it: 12 and "bzip2" give "the compression
// method 12 (bzip2) is not supported".
inline std::string MethodNotSupported(uint16_t method, const std::string& method_name) {
  return "the compression method " + std::to_string(method) + " (" + method_name + ") is not supported";
}
inline constexpr std::string_view EncryptionHeaderUnreadable = "its encryption header cannot be read";
inline constexpr std::string_view NoOrWrongPassword = "no password or a wrong one";
inline constexpr std::string_view NotWritten = "the file could not be written";
// Says the same as OutOfMemory, but in lower case, to follow a colon.
inline constexpr std::string_view NoMemory = "out of memory";
inline constexpr std::string_view SharesData = "its data belongs to another entry too";
inline constexpr std::string_view RunsIntoNext = "its data runs into the next entry";

// Reasons an entry's data is damaged.
inline constexpr std::string_view MoreThanDeclared = "the entry holds more data than its declared size";
inline constexpr std::string_view LessThanDeclared = "the entry holds less data than its declared size";
inline constexpr std::string_view CrcMismatch = "the CRC of the data does not match";
inline constexpr std::string_view Unreadable = "the archive could not be read";
inline constexpr std::string_view CutShort = "the compressed data is cut short";
inline constexpr std::string_view CompressedDamaged = "the compressed data is damaged";
// What was found in it, in brackets behind those words.
inline std::string CompressedDamagedBy(std::string_view found) {
  // With DistanceTooFar this gives "the compressed data is damaged (a distance reaches before the
  // start of the file)".
  return std::string(CompressedDamaged) + " (" + std::string(found) + ")";
}
inline constexpr std::string_view InvalidBlockType = "a block of an invalid type";
inline constexpr std::string_view StoredLengthCheck = "a stored block's length fails its check";
// The case in which BuildTable returns false: the lengths ask for more codes than the bits allow,
// or leave some over outside the exceptions it accepts.
inline constexpr std::string_view InvalidCodeLengths = "a block's code lengths make no valid code";
// Differs from InvalidCodeLengths: the table could be built, but the stream holds bits that it
// maps to kInvalid.
inline constexpr std::string_view CodeNotInTable = "a code its block does not define";
// After 10 bytes of output, distance 10 still reaches the first byte; 11 is too far.
inline constexpr std::string_view DistanceTooFar = "a distance reaches before the start of the file";
inline constexpr std::string_view EndsBeforeItsData = "its last block ends before its compressed bytes do";
// States two mismatches at once, the size and the CRC; LessThanDeclared speaks of the size alone.
inline constexpr std::string_view DecodesShorter = "it decodes to fewer bytes than declared, and another CRC";
inline constexpr std::string_view DescriptorMissing = "the data descriptor is missing";
inline constexpr std::string_view DescriptorDisagrees = "the data descriptor disagrees with the central directory";
inline constexpr std::string_view LocalHeaderOutside = "the local header lies outside the archive";
inline constexpr std::string_view LocalHeaderMissing = "the local header is missing";
inline constexpr std::string_view LocalHeaderDisagrees = "the local header disagrees with the central directory";
inline constexpr std::string_view LocalHeaderOtherName =
    "the local header names another file than the central directory";
inline constexpr std::string_view DataPastEnd = "the entry's data runs past the end of the archive";
inline constexpr std::string_view EncryptionHeaderCut = "the encryption header is cut short";
// Carries no method number or name, so unlike MethodNotSupported it is a constant and needs no
// arguments.
inline constexpr std::string_view MethodUnsupported = "unsupported compression method";

}  // namespace engine_texts
