// What the checks of a livery's description file say. Each message names
// the file, the section and the key, so the author finds the line.
#pragma once

#include <string>
#include <string_view>

namespace livery_value_texts {

// At("package", "name") gives "livery.cfg, [package] name: ". It ends in a blank so that a reason
// can follow directly.
inline std::string At(std::string_view section, std::string_view key) {
  return "livery.cfg, [" + std::string(section) + "] " + std::string(key) + ": ";
}
inline std::string Missing(std::string_view section, std::string_view key) {
  return At(section, key) + "the key is missing";
}
// ReadLiveryValues passes names in their NameKey form, so the message shows them in lower case
// however the file spells them.
inline std::string Unknown(std::string_view section, std::string_view key) {
  return At(section, key) + "no such key; the known keys are listed in the kit's README.txt";
}
inline std::string Empty(std::string_view section, std::string_view key) {
  return At(section, key) + "the value is empty";
}
// The line is counted from 1, and a lone CR ends a line as well, so the number can run ahead of an
// editor that does not break there.
inline std::string Stray(size_t line) {
  return "livery.cfg, line " + std::to_string(line) + ": neither a [section], a key=value nor a ; comment";
}
// The texts that start with a verb are not whole messages: ReadLiveryValues puts At before them,
// and for a package name or version the quoted value too.
inline constexpr std::string_view ControlCharacter =
    "holds a line break or another control character, which would end the line in Aircraft.cfg";
inline constexpr std::string_view Bracket = "holds a '[' or ']', which would read as a section header in Aircraft.cfg";
inline std::string TooLong(size_t limit) {
  return "is longer than " + std::to_string(limit) + " characters, which Aircraft.cfg's readers cut short";
}
// Serves a single description line and the whole description alike; for the whole, the caller puts
// the subject before it.
inline std::string DescriptionTooLong(size_t limit) {
  return "is longer than " + std::to_string(limit) +
         " characters, which with the line break the installer's window adds is more than Aircraft.cfg's readers "
         "take";
}
// The doubled backslash is C++ escaping; the user sees \n.
inline constexpr std::string_view Backslash =
    "holds a backslash, which the simulator would read as the start of a line break (\\n)";
// A whole message with its own place in it, added to the errors without At.
inline constexpr std::string_view NoDescription =
    "livery.cfg, [description] line1: the key is missing; the description has at least one line";
inline constexpr std::string_view Version =
    "is not a version of one to four numbers from 0 to 65535 joined by dots, such as 1.0";
inline constexpr std::string_view NoFileText = "livery.cfg is empty or not a text file";
// The packer writes the description in Windows-1252 without a mark.
inline constexpr std::string_view UnicodeFile =
    "livery.cfg is kept as Unicode (UTF-8 with a byte-order mark, or UTF-16), not as the packer writes it";
// The program file carries no description, or one too large to be ours.
inline constexpr std::string_view NoLivery = "This installer carries no livery description.";

// Why a package name cannot name the package's files.
inline constexpr std::string_view NameEmpty = "is empty";
// Repeats the characters that PackageNameProblem lets through, so the two must be changed
// together.
inline constexpr std::string_view NameNotAscii =
    "may hold only ASCII letters, digits, blanks and - _ ( ) + , ; = ! # & ' @ $ % ~";
// Called only for the characters of PackageNameProblem's forbidden list, which are all printable,
// so c can stand in the message as it is.
inline std::string NameCharacter(char c) {
  return std::string("holds the character '") + c + "', which Windows does not allow in a file name";
}
inline constexpr std::string_view NameDot =
    "holds a dot, which would cut the installer's title short (its text is the file name before the first dot)";
inline constexpr std::string_view NameEnds = "begins or ends with a blank, which Windows drops from a file name";
inline constexpr std::string_view NameDevice = "is the name of a Windows device, which cannot name a file";
inline std::string NameTooLong(size_t limit) { return "is longer than " + std::to_string(limit) + " characters"; }

}  // namespace livery_value_texts
