// What the packer says: the checks of the author's folder, the notes of
// files left out, and the outcome.
#pragma once

#include <string>
#include <vector>

namespace packer_texts {

inline constexpr char Usage[] =
    "usage: orx-pack.exe LIVERY_FOLDER [OUT_FOLDER]\n"
    "Makes the installer package of the livery in LIVERY_FOLDER (its livery.cfg and its folder texture)\n"
    "in OUT_FOLDER, the current folder when none is given.";

// Begins with the path as the caller passes it, because no file inside the folder can be named
// yet.
inline std::string NotAFolder(const std::string& folder) { return folder + ": there is no such folder"; }
inline std::string NoDescription(const std::string& folder) {
  return "livery.cfg: there is no such file in " + folder + "; the kit's sample livery shows one";
}
// The 60 KB is plain text, not tied to a constant in this header; when the limit changes, this
// sentence has to change with it.
inline constexpr char LargeDescription[] = "livery.cfg: the file is larger than 60 KB; a description is a few lines";
inline constexpr char NoTextureFolder[] = "texture: there is no folder texture beside livery.cfg";
inline constexpr char NoTextures[] = "texture: the folder holds no texture files";
// `name` is the entry below texture, without the folder; the doubled backslash prints as one, so
// "night" reads texture\night.
inline std::string SubFolder(const std::string& name) {
  return "texture\\" + name +
         ": a sub-folder; the installer puts every file directly into texture.N, so move its files up or take it out";
}
// `why` ends the sentence, so it should be a phrase without a file name or a full stop.
inline std::string BadName(const std::string& name, const std::string& why) {
  return "texture\\" + name + ": the installer's engine refuses the name: " + why;
}
inline std::string EmptyFile(const std::string& name) { return "texture\\" + name + ": the file is empty (0 bytes)"; }
// `why` takes the form TextureHeaderProblem returns, such as "its header gives 1000 bytes, the
// file has 900". That function's empty result means no problem and has no place here.
inline std::string BadHeader(const std::string& name, const std::string& why) {
  return "texture\\" + name + ": the file is damaged or cut short: " + why;
}
inline std::string TooLarge(const std::string& name) { return "texture\\" + name + ": the file is larger than 256 MB"; }
// `name` is the file that takes the running total over the limit, which need not be a large one
// itself.
inline std::string TooLargeTogether(const std::string& name) {
  return "texture\\" + name + ": with it the texture files are larger than 256 MB together, more than the packer holds";
}
// `name` is the file complained of and `other` the one it collides with: "Wing.bmp" and "wing.bmp"
// give "texture\Wing.bmp: the name differs from texture\wing.bmp only in case".
inline std::string SameNameAs(const std::string& name, const std::string& other) {
  return "texture\\" + name + ": the name differs from texture\\" + other +
         " only in case, and Windows keeps one of them";
}
// A bare reason that starts in mid-sentence; the caller has to put the file's name in front of it.
inline constexpr char AircraftCfgInTextures[] =
    "the aircraft's own file, no texture; the installer writes the livery into the aircraft's Aircraft.cfg, so take "
    "it out of texture";
// Also a reason without a file name, to be put after one.
inline constexpr char ProgramInTextures[] =
    "a program or script, no part of a livery; the user's simulator never runs it, so take it out of texture";
// `known` is printed as it comes, so the caller joins the names first; NameList gives a fitting
// form.
inline std::string UnknownName(size_t line, const std::string& name, const std::string& known) {
  return "welcome.txt, line " + std::to_string(line) + ": " + name + " stands for no value; the known ones are " +
         known;
}
// `length` counts the line after its values are filled in, so it can be larger than what the
// author typed.
inline std::string WrappedLine(size_t line, size_t length, size_t width) {
  return "note: welcome.txt, line " + std::to_string(line) + ": " + std::to_string(length) +
         " characters filled in; the welcome window shows about " + std::to_string(width) +
         " a line and wraps the rest";
}
// The author's emblem.bmp and icon.ico.
inline constexpr char EmblemIs[] =
    "the emblem is a BMP file of exactly 103 x 84 pixels, uncompressed, of 1, 4, 8, 24 or 32 bits a pixel";
// `is` closes the message with what the file should be, so it must belong to the same picture as
// `file`: EmblemIs for the emblem, IconIs for the icon.
inline std::string PictureTooLarge(const std::string& file, const char* is) {
  return file + ": the file is larger than 1 MB; " + is;
}
// The first literal is made a std::string because two character arrays cannot be joined with +.
inline std::string EmblemNotBmp() { return std::string("emblem.bmp: not a BMP file; ") + EmblemIs; }
// The signed type keeps a negative height readable; a BMP stored from the top row down has one.
inline std::string EmblemSize(long long width, long long height) {
  return "emblem.bmp: " + std::to_string(width) + " x " + std::to_string(height) + " pixels; " + EmblemIs +
         ", the box the welcome window shows it in";
}
// Compression 0 is plain pixels and adds no words; 8 bits with compression 1 reads "8 bits a
// pixel, compressed". The parentheses are needed, as + binds tighter than ?:.
inline std::string EmblemFormat(unsigned bits, unsigned compression) {
  return "emblem.bmp: " + std::to_string(bits) + " bits a pixel" + (compression ? ", compressed" : "") + "; " +
         EmblemIs;
}
// `need` is wider than size_t can be in a 32-bit build, so a size worked out from large header
// values still prints in full.
inline std::string EmblemCutShort(unsigned long long need, size_t size) {
  return "emblem.bmp: the file is damaged or cut short: its pixels need " + std::to_string(need) +
         " bytes, the file has " + std::to_string(size);
}
inline constexpr char IconIs[] =
    "the icon is an ICO file that holds a 16 x 16 and a 32 x 32 image (bitmaps or PNG), as icon editors save it";
inline std::string IconNotIco() { return std::string("icon.ico: not an ICO file; ") + IconIs; }
// `why` stands in the middle here, before the description of a good icon, so it must not end in a
// full stop.
inline std::string IconDamaged(const std::string& why) {
  return "icon.ico: the file is damaged or cut short: " + why + "; " + IconIs;
}
// `missing` is only the measure, such as "16 x 16"; the word pixels follows it.
inline std::string IconSizes(const std::string& missing) {
  return "icon.ico: holds no image of " + missing + " pixels; " + IconIs;
}
inline constexpr char EmptyWelcome[] = "welcome.txt: the file is empty; take it out for the standard welcome text";
inline constexpr char BadWelcome[] = "welcome.txt: not a text file of at most 32 KB";
// Meant for a file that carries the UTF-8 mark; text without a mark would make the sentence
// untrue.
inline std::string NotUtf8(const std::string& file) {
  return file + ": begins with the mark of UTF-8 but is not UTF-8 text; save it again as UTF-8 or ANSI";
}
inline std::string NotUtf16(const std::string& file) {
  return file + ": begins with the mark of UTF-16 but is not UTF-16 text; save it again as UTF-8 or ANSI";
}
// `character` arrives as printable text, so the caller decides how a character outside the code
// page is shown.
inline std::string NotWindows1252(const std::string& file, size_t line, const std::string& character) {
  return file + ", line " + std::to_string(line) + ": the character " + character +
         " is not in Windows-1252, the code page of the simulator's files; put another in its place";
}
inline std::string LeftOut(const std::string& name) {
  return "note: texture\\" + name + " left out: a file of the system or of an editor, not of the livery";
}
inline std::string CannotRead(const std::string& name) { return name + ": the file cannot be read"; }

// 1 gives "1 problem", 2 gives "2 problems".
inline std::string Refused(size_t problems) {
  return "Nothing was made: " + std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
         " to mend in the livery's folder.";
}
inline std::string CannotReadFolder(const std::string& why) {
  return "Nothing was made: the livery's folder could not be read: " + why;
}
// `what` is the thing being written and `why` the cause, for example the text of a caught
// exception.
inline std::string CannotWrite(const std::string& what, const std::string& why) {
  return "Nothing was made: " + what + " could not be written: " + why;
}
inline std::string KitIncomplete(const std::string& file) {
  return "The kit is incomplete: " + file + " is not beside orx-pack.exe; unpack the whole kit again";
}
inline std::string KitInstallerPacked(const std::string& file) {
  return "The kit is not whole: " + file +
         " beside orx-pack.exe already carries a livery, so it is a packed "
         "installer, not the kit's; unpack the whole kit again";
}
inline std::string Made(const std::string& program, size_t textures) {
  return "Made " + program + " and its data folder with " + std::to_string(textures) + " texture files.";
}

// The separator goes before each name but the first, so "a" and "b" give "a, b", and no names give
// an empty string.
inline std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}
// Suits Placed::replaced. Call it only with at least one name, or the sentence has a gap in the
// middle.
inline std::string Replaced(const std::vector<std::string>& names) {
  return "note: the earlier pack's " + NameList(names) + " replaced";
}
// Suits Placed::others, and likewise needs at least one name.
inline std::string OthersKept(const std::vector<std::string>& names) {
  return "note: the output folder also holds " + NameList(names) + ", not of this package; left as they are";
}

}  // namespace packer_texts
