/*
 * Tests ReadLiveryFolder against real folders on disk. The sample livery is read as it stands, or
 * copied into a scratch folder, changed in one respect and read again; the errors, notes, texts
 * and bytes that come back are compared whole. Small builders put together DDS, BMP and ICO data
 * byte by byte, so that a size, offset or length in a header can be made right or wrong at will. A
 * ScratchFolder has to exist before the sample is copied, because the copy and all later writes
 * use paths relative to the current folder.
 */
#include "packer/livery_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::ScratchFolder;
using test_support::WriteBytes;

// The build passes this path in as a macro. It has to be absolute, since it is used again after a
// ScratchFolder has changed the current folder. The tests only read from it; whatever they change
// is a copy.
const fs::path kSample = ORX_SAMPLE_LIVERY;

// The sample livery, copied into the current folder as "livery".
fs::path CopyOfSample() {
  // The relative target is why a ScratchFolder must already be alive: without one the copy would
  // land wherever the test program was started.
  fs::copy(kSample, "livery", fs::copy_options::recursive);
  return "livery";
}

// Replaces the first occurrence of `from` only, so the text given must be long enough to hit the
// intended line: "name=orx-qal" and "name=Quell Air" are two different keys called name.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadBytes(file);
  const size_t at = text.find(from);
  // A fatal assertion in a helper leaves only the helper. The calling test goes on with an
  // unchanged file, but is already marked as failed, so a sample that was reworded cannot pass
  // unnoticed.
  ASSERT_NE(at, std::string::npos) << from;
  WriteBytes(file, text.replace(at, from.size(), to));
}

// Gives `size` bytes that begin with the hex digits, two for each byte, and go on as 0x7F. `size`
// must be at least half the number of digits, since the loop writes without a check. In the
// 64-byte BMP below, byte 2 is 0x40, the true size, and byte 10 is 0xFF, so only the pixel offset,
// 255, is wrong.
std::string Bytes(const std::string& hex_head, size_t size) {
  std::string b(size, '\x7f');
  for (size_t i = 0; i + 1 < hex_head.size(); i += 2)
    b[i / 2] = static_cast<char>(std::stoi(hex_head.substr(i, 2), nullptr, 16));
  return b;
}

// A DXT1 DDS of 64 x 64 pixels without mipmaps: 128 header bytes, 2048 of blocks.
std::string Dds(size_t size) {
  // `size` is the real length, while the header describes the same picture whatever it is; a size
  // other than 2176 therefore gives a file that contradicts its header. It must be at least 88,
  // the end of the last field written. The zero fill also leaves the mipmap count at 0.
  std::string b(size, '\0');
  // Stores the low byte first, as DDS does on any host: 0x1007 becomes 07 10 00 00. Offsets count
  // from the start of the file, so they include the 4 bytes of "DDS ".
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b.replace(0, 4, "DDS ");
  // The header's own size, which leaves out the 4 bytes before it: 4 + 124 gives the 128 after
  // which the blocks begin.
  put(4, 124);
  put(8, 0x1007);  // caps, height, width, pixel format
  put(12, 64);
  put(16, 64);
  // The size of the pixel format structure, which starts here; its flags and the FourCC follow at
  // 80 and 84.
  put(76, 32);
  put(80, 0x4);  // a FourCC code
  b.replace(84, 4, "DXT1");
  return b;
}

// Writes the lowest `bytes` bytes of `v`, low byte first, over what is there. It never lengthens
// the string, so the caller has to make room first.
void Put(std::string& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap's BITMAPINFOHEADER, palette and pixels, every byte of them 0x33.
std::string Dib(int width, int height, int bits, uint32_t compression = 0) {
  // A palette has one 4-byte entry for each value a pixel can take: 8 bytes at 1 bit, 64 at 4
  // bits, 1024 at 8 bits. Above 8 bits the pixels hold their colours themselves.
  const size_t colours = bits <= 8 ? (size_t{1} << bits) * 4 : 0;
  // Rows are padded to a multiple of 4 bytes. For 103 pixels of 24 bits: 2472 bits, plus 31 is
  // 2503, divided by 32 is 78, times 4 is 312 bytes. 84 such rows and 54 header bytes make the
  // 26262 that the test of the emblem cut short expects.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // A negative height means rows stored top down, so the size is taken from its absolute value,
  // while the field below keeps the sign. The fill stays in the header fields that are not set,
  // such as image size and resolution, so a reader cannot rely on those.
  std::string b(40 + colours + stride * static_cast<size_t>(std::abs(height)), '\x33');
  Put(b, 0, 40, 4);
  Put(b, 4, static_cast<uint32_t>(width), 4);
  Put(b, 8, static_cast<uint32_t>(height), 4);
  Put(b, 12, 1, 2);
  Put(b, 14, static_cast<uint32_t>(bits), 2);
  // Only the field changes. The pixels are laid out as uncompressed ones whatever value is given,
  // which is enough for a test of the refusal.
  Put(b, 16, compression, 4);
  // Must be cleared, or the fill would claim 0x33333333 palette entries.
  Put(b, 32, 0, 4);  // all colours of the bit count
  return b;
}

// A BMP file: BITMAPFILEHEADER before the bitmap.
std::string Bmp(int width, int height, int bits, uint32_t compression = 0) {
  const std::string dib = Dib(width, height, bits, compression);
  std::string b = "BM" + std::string(12, '\0') + dib;
  // Set after the parts are joined, as it is the length of the whole file with its 14-byte header.
  Put(b, 2, static_cast<uint32_t>(b.size()), 4);
  // Where the pixels begin: byte 54 at 24 bits, 1078 at 8 bits. The palette term has to agree with
  // the one in Dib.
  Put(b, 10, static_cast<uint32_t>(14 + 40 + (bits <= 8 ? (1u << bits) * 4 : 0)), 4);
  return b;
}

// An icon image as a bitmap: twice the height for the AND mask below it.
std::string IconBitmap(int side) {
  // Dib makes all 2 * side rows at 32 bits, but the lower half is a mask of 1 bit a pixel, so the
  // surplus is cut off. At side 16 that leaves 40 + 1024 + 64 = 1128 bytes, the mask rows being
  // padded to 4 bytes each.
  return Dib(side, 2 * side, 32).substr(0, 40 + static_cast<size_t>(side) * side * 4 + ((side + 31) / 32 * 4) * side);
}
// Just enough of a PNG to be known as one and to tell its size: signature, IHDR and the word IEND,
// with no checksums and no image data. A reader that decoded the picture would refuse it.
std::string IconPng(int side) {
  // The length 16 is needed because the literal holds zero bytes, at the first of which a plain
  // conversion would stop.
  std::string b = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(13, '\0') + "IEND";
  // PNG numbers have their high byte first, unlike those Put writes. Width takes bytes 16 to 19
  // and height 20 to 23, and the upper two bytes of each stay 0. A side of 256 is stored as 01 00.
  b[18] = static_cast<char>(side >> 8), b[19] = static_cast<char>(side);
  b[22] = static_cast<char>(side >> 8), b[23] = static_cast<char>(side);
  return b;
}

// An ICO file of the images, each listed as `listed` x `listed` pixels (0 for 256).
std::string Ico(const std::vector<std::pair<int, std::string>>& images) {
  // Room for the 6-byte header and all 16-byte directory entries comes first, so the images can
  // simply be appended and their offsets are final at once.
  std::string b(6 + 16 * images.size(), '\0');
  Put(b, 2, 1, 2);
  Put(b, 4, static_cast<uint32_t>(images.size()), 2);
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    // Width and height have one byte each, which is why 256 has to be listed as 0.
    b[entry] = b[entry + 1] = static_cast<char>(images[i].first & 0xFF);
    Put(b, entry + 4, 1, 2);
    Put(b, entry + 6, 32, 2);
    Put(b, entry + 8, static_cast<uint32_t>(images[i].second.size()), 4);
    // The image starts at the present end of the file, so this must run before the append below.
    // With two images the first starts at 6 + 32 = 38; after a 16 x 16 bitmap of 1128 bytes the
    // second starts at 1166.
    Put(b, entry + 12, static_cast<uint32_t>(b.size()), 4);
    b += images[i].second;
  }
  return b;
}

TEST(LiveryFolder, TheSampleIsReadWhole) {
  const LiveryFolder folder = ReadLiveryFolder(kSample);
  // Compared with an empty list rather than tested for emptiness, so that a failure prints the
  // messages themselves.
  EXPECT_EQ(folder.errors, std::vector<std::string>{});
  EXPECT_EQ(folder.notes, std::vector<std::string>{});
  std::vector<std::string> names;
  for (const ZipEntry& e : folder.textures) {
    names.push_back(e.name);
    EXPECT_EQ(e.data, ReadBytes(kSample / "texture" / e.name)) << e.name;
  }
  // The order is part of the test: a directory is listed in no fixed order, so the reader has to
  // sort the names for the result to be the same everywhere.
  EXPECT_EQ(names, (std::vector<std::string>{"orvex_t.bmp", "orvex_t_l.bmp", "texture.cfg", "thumbnail.jpg"}));
  EXPECT_EQ(folder.values.name, "orx-qal");
  EXPECT_EQ(folder.description, ReadBytes(kSample / "livery.cfg"));
  EXPECT_EQ(folder.welcome, "");
  EXPECT_EQ(folder.emblem, "");
  EXPECT_EQ(folder.icon, "");
}

TEST(LiveryFolder, SystemAndEditorFilesAreLeftOutWithANote) {
  ScratchFolder scratch;
  const fs::path livery = CopyOfSample();
  for (const char* junk :
       {"Thumbs.db", "desktop.ini", ".DS_Store", "orvex_t.bmp~", ".texture.cfg.swp", "thumbnail.bak"})
    WriteBytes(livery / "texture" / junk, "junk");
  const LiveryFolder folder = ReadLiveryFolder(livery);
  EXPECT_EQ(folder.errors, std::vector<std::string>{});
  // Notes come in byte order of the names, not in the order written above: a dot sorts before
  // capitals, and capitals before small letters, so Thumbs.db precedes desktop.ini.
  EXPECT_EQ(folder.notes,
            (std::vector<std::string>{
                "note: texture\\.DS_Store left out: a file of the system or of an editor, not of the livery",
                "note: texture\\.texture.cfg.swp left out: a file of the system or of an editor, not of the livery",
                "note: texture\\Thumbs.db left out: a file of the system or of an editor, not of the livery",
                "note: texture\\desktop.ini left out: a file of the system or of an editor, not of the livery",
                "note: texture\\orvex_t.bmp~ left out: a file of the system or of an editor, not of the livery",
                "note: texture\\thumbnail.bak left out: a file of the system or of an editor, not of the livery"}));
  // The sample's own four files remain, so leaving out orvex_t.bmp~ has not taken orvex_t.bmp with
  // it.
  EXPECT_EQ(folder.textures.size(), 4u);
}

// The window's text box is about 55 characters wide; a line is counted as
// the user sees it, its names filled in.
TEST(LiveryFolder, AWelcomeLineTheWindowWrapsGetsANote) {
  ScratchFolder scratch;
  const fs::path livery = CopyOfSample();
  WriteBytes(livery / "welcome.txt",
             "Short.\n"
             "Copy the install file into the main folder of {aircraft}.\n"
             "Copy the install file into the main folder of the 58.\n");
  const LiveryFolder folder = ReadLiveryFolder(livery);
  EXPECT_EQ(folder.errors, std::vector<std::string>{});
  EXPECT_EQ(folder.notes, std::vector<std::string>{"note: welcome.txt, line 2: 59 characters filled in; the welcome "
                                                   "window shows about 55 a line and wraps the rest"});
}

TEST(LiveryFolder, AnAuthorsWelcomeTextIsTaken) {
  ScratchFolder scratch;
  const fs::path livery = CopyOfSample();
  WriteBytes(livery / "welcome.txt", "Welcome!\r\n");
  // The line end has to come back as the author wrote it, carriage return included.
  EXPECT_EQ(ReadLiveryFolder(livery).welcome, "Welcome!\r\n");
}

// Every way an author's folder can be wrong, each with what the packer says.
TEST(LiveryFolder, EveryBadFolderIsRefusedWithItsMessage) {
  // One way to spoil a good copy and the full list of errors it must give. As the whole list is
  // compared, an extra error or another order fails too; notes are not looked at here.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    std::vector<std::string> errors;
    bool windows_can_hold_it = true;  // the Windows file system refuses some names itself
  };
  const std::vector<Case> cases = {
      {"no description file",
       [](const fs::path& l) { fs::remove(l / "livery.cfg"); },
       {"livery.cfg: there is no such file in livery; the kit's sample livery shows one"}},
      {"a description too large for the installer",
       [](const fs::path& l) {
         // 61 KB of semicolons is over the 60 KB limit by itself. As they start a comment line,
         // the size is all there is to complain about.
         WriteBytes(l / "livery.cfg", ReadBytes(l / "livery.cfg") + std::string(61 << 10, ';'));
       },
       {"livery.cfg: the file is larger than 60 KB; a description is a few lines"}},
      {"a key missing",
       [](const fs::path& l) { Edit(l / "livery.cfg", "atc_airline=QUELL", ""); },
       {"livery.cfg, [variation] atc_airline: the key is missing"}},
      {"a line break in a name",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=Quell Air", "name=Quell\rAir"); },
       {"livery.cfg, line 21: neither a [section], a key=value nor a ; comment"}},
      {"a tab in a name",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=Quell Air", "name=Quell\tAir"); },
       {"livery.cfg, [variation] name: holds a line break or another control character, which would end the line "
        "in Aircraft.cfg"}},
      {"a bracket in a name",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=Quell Air", "name=[Quell] Air"); },
       {"livery.cfg, [variation] name: holds a '[' or ']', which would read as a section header in Aircraft.cfg"}},
      {"a value too long",
       [](const fs::path& l) { Edit(l / "livery.cfg", "atc_id=KR58106", "atc_id=" + std::string(3000, '7')); },
       {"livery.cfg, [variation] atc_id: is longer than 2047 characters, which Aircraft.cfg's readers cut short"}},
      {"a program name Windows refuses",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=orx-qal", "name=orx|qal"); },
       {"livery.cfg, [package] name: the package name \"orx|qal\" holds the character '|', which Windows does not "
        "allow in a file name"}},
      {"no texture folder",
       [](const fs::path& l) { fs::remove_all(l / "texture"); },
       {"texture: there is no folder texture beside livery.cfg"}},
      {"no texture files",
       [](const fs::path& l) {
         // The folder is made again with nothing but a file that is left out, so the error must be
         // about missing textures, not about a missing folder.
         fs::remove_all(l / "texture");
         fs::create_directory(l / "texture");
         WriteBytes(l / "texture" / "Thumbs.db", "junk");
       },
       {"texture: the folder holds no texture files"}},
      {"a sub-folder",
       [](const fs::path& l) { fs::create_directory(l / "texture" / "night"); },
       {"texture\\night: a sub-folder; the installer puts every file directly into texture.N, so move its files up "
        "or take it out"}},
      {"a device name",
       [](const fs::path& l) { WriteBytes(l / "texture" / "aux.bmp", "x"); },
       {"texture\\aux.bmp: the installer's engine refuses the name: the name is a reserved device name"},
       false},
      {"a trailing dot",
       [](const fs::path& l) { WriteBytes(l / "texture" / "orvex.bmp.", "x"); },
       {"texture\\orvex.bmp.: the installer's engine refuses the name: the name ends in a dot or a blank"},
       false},
      {"a trailing blank",
       [](const fs::path& l) { WriteBytes(l / "texture" / "orvex.cfg ", "x"); },
       {"texture\\orvex.cfg : the installer's engine refuses the name: the name ends in a dot or a blank"},
       false},
      {"a character Windows forbids",
       [](const fs::path& l) { WriteBytes(l / "texture" / "a?b.cfg", "x"); },
       {"texture\\a?b.cfg: the installer's engine refuses the name: the name contains the character '?', which "
        "Windows forbids"},
       false},
      {"names that differ only in case",
       [](const fs::path& l) { WriteBytes(l / "texture" / "Texture.cfg", "x"); },
       {"texture\\texture.cfg: the name differs from texture\\Texture.cfg only in case, and Windows keeps one of them"},
       false},
      {"a 0-byte file",
       [](const fs::path& l) { WriteBytes(l / "texture" / "orvex_t.bmp", ""); },
       {"texture\\orvex_t.bmp: the file is empty (0 bytes)"}},
      {"a BMP cut short",
       [](const fs::path& l) {
         // The first 1000 bytes keep the header whole, so the size it gives can be set against the
         // real one.
         WriteBytes(l / "texture" / "orvex_t_l.bmp", ReadBytes(l / "texture" / "orvex_t_l.bmp").substr(0, 1000));
       },
       {"texture\\orvex_t_l.bmp: the file is damaged or cut short: its header gives 262198 bytes, the file has 1000"}},
      {"a BMP whose pixels lie past its end",
       [](const fs::path& l) { WriteBytes(l / "texture" / "odd.bmp", Bytes("424d4000000000000000ff000000", 64)); },
       {"texture\\odd.bmp: the file is damaged or cut short: its pixels would begin at byte 255, past its end"}},
      {"not a BMP",
       [](const fs::path& l) { WriteBytes(l / "texture" / "odd.bmp", "GIF89a and more bytes after it"); },
       {"texture\\odd.bmp: the file is damaged or cut short: it does not start with a BMP header"}},
      {"a DDS cut short",
       [](const fs::path& l) { WriteBytes(l / "texture" / "orvex_t.dds", Dds(2000)); },
       {"texture\\orvex_t.dds: the file is damaged or cut short: its header gives 2176 bytes, the file has 2000"}},
      // Sparse, so the test writes almost nothing; refused before it is read.
      {"textures together larger than the packer holds",
       [](const fs::path& l) {
         // The file alone stays 1000 bytes below 256 MB; the sample's textures take the sum over
         // it. The name sorts last, so the limit is passed at this file and the message names it.
         WriteBytes(l / "texture" / "zz_large.cfg", "x");
         fs::resize_file(l / "texture" / "zz_large.cfg", (256u << 20) - 1000);
       },
       {"texture\\zz_large.cfg: with it the texture files are larger than 256 MB together, more than the packer "
        "holds"}},
      {"the aircraft's Aircraft.cfg among the textures",
       [](const fs::path& l) { WriteBytes(l / "texture" / "Aircraft.cfg", "[fltsim.0]\r\n"); },
       {"texture\\Aircraft.cfg: the aircraft's own file, no texture; the installer writes the livery into the "
        "aircraft's Aircraft.cfg, so take it out of texture"}},
      {"a program and a script among the textures",
       [](const fs::path& l) {
         // The capitals show that the extension is matched without regard to case. Both files have
         // to be reported in one reading, sorted by name, so paint.js comes first although it is
         // written second.
         WriteBytes(l / "texture" / "setup.EXE", "MZ");
         WriteBytes(l / "texture" / "paint.js", "x");
       },
       {"texture\\paint.js: a program or script, no part of a livery; the user's simulator never runs it, so take "
        "it out of texture",
        "texture\\setup.EXE: a program or script, no part of a livery; the user's simulator never runs it, so take "
        "it out of texture"}},
      {"a backslash in the title",
       [](const fs::path& l) { Edit(l / "livery.cfg", "title=Keswin Orvex", "title=Keswin\\Orvex"); },
       {"livery.cfg, [variation] title: holds a backslash, which the simulator would read as the start of a line "
        "break (\\n)"}},
      {"names in the welcome text that stand for no value",
       [](const fs::path& l) { WriteBytes(l / "welcome.txt", "Hello from {author}\r\n{maker} { } {x y} {Sim}\r\n"); },
       {"welcome.txt, line 1: {author} stands for no value; the known ones are {name} {version} {maker} {sim} "
        "{manufacturer} {aircraft} {variation} {data_folder}",
        "welcome.txt, line 2: {Sim} stands for no value; the known ones are {name} {version} {maker} {sim} "
        "{manufacturer} {aircraft} {variation} {data_folder}"}},
      {"an emblem that is no BMP",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", "\x89PNG\r\n\x1A\n" + std::string(100, '\0')); },
       {"emblem.bmp: not a BMP file; the emblem is a BMP file of exactly 103 x 84 pixels, uncompressed, of 1, 4, 8, "
        "24 or 32 bits a pixel"}},
      {"an emblem of another size",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", Bmp(104, 84, 24)); },
       {"emblem.bmp: 104 x 84 pixels; the emblem is a BMP file of exactly 103 x 84 pixels, uncompressed, of 1, 4, 8, "
        "24 or 32 bits a pixel, the box the welcome window shows it in"}},
      {"an emblem compressed",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", Bmp(103, 84, 8, 1)); },
       {"emblem.bmp: 8 bits a pixel, compressed; the emblem is a BMP file of exactly 103 x 84 pixels, "
        "uncompressed, of 1, 4, 8, 24 or 32 bits a pixel"}},
      {"an emblem of 16 bits a pixel",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", Bmp(103, -84, 16)); },
       {"emblem.bmp: 16 bits a pixel; the emblem is a BMP file of exactly 103 x 84 pixels, uncompressed, of 1, 4, "
        "8, 24 or 32 bits a pixel"}},
      {"an emblem cut short",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", Bmp(103, 84, 24).substr(0, 20000)); },
       {"emblem.bmp: the file is damaged or cut short: its pixels need 26262 bytes, the file has 20000"}},
      {"an emblem too large to be one",
       [](const fs::path& l) { WriteBytes(l / "emblem.bmp", std::string((1 << 20) + 1, 'B')); },
       {"emblem.bmp: the file is larger than 1 MB; the emblem is a BMP file of exactly 103 x 84 pixels, "
        "uncompressed, of 1, 4, 8, 24 or 32 bits a pixel"}},
      {"an icon that is no ICO",
       [](const fs::path& l) { WriteBytes(l / "icon.ico", Bmp(32, 32, 24)); },
       {"icon.ico: not an ICO file; the icon is an ICO file that holds a 16 x 16 and a 32 x 32 image (bitmaps or "
        "PNG), as icon editors save it"}},
      {"an icon without its small image",
       [](const fs::path& l) {
         // The 32 x 32 image is there, so the message may name only the size that is missing; the
         // 48 x 48 one is no fault.
         WriteBytes(l / "icon.ico", Ico({{32, IconBitmap(32)}, {48, IconBitmap(48)}}));
       },
       {"icon.ico: holds no image of 16 x 16 pixels; the icon is an ICO file that holds a 16 x 16 and a 32 x 32 "
        "image (bitmaps or PNG), as icon editors save it"}},
      {"an icon with neither size",
       [](const fs::path& l) {
         // Listed as 0, which stands for 256, so neither of the two needed sizes is found and the
         // message names both.
         WriteBytes(l / "icon.ico", Ico({{0, IconPng(256)}}));
       },
       {"icon.ico: holds no image of 16 x 16 and 32 x 32 pixels; the icon is an ICO file that holds a 16 x 16 and "
        "a 32 x 32 image (bitmaps or PNG), as icon editors save it"}},
      {"an icon cut short",
       [](const fs::path& l) {
         const std::string ico = Ico({{16, IconBitmap(16)}, {32, IconBitmap(32)}});
         // One byte is enough: the whole file has 38 + 1128 + 4264 = 5430 bytes, and the second
         // image now ends one past the end.
         WriteBytes(l / "icon.ico", ico.substr(0, ico.size() - 1));
       },
       {"icon.ico: the file is damaged or cut short: an image lies past its end; the icon is an ICO file that "
        "holds a 16 x 16 and a 32 x 32 image (bitmaps or PNG), as icon editors save it"}},
      {"an icon whose image is not of its listed size",
       [](const fs::path& l) {
         // The directory lists 32 while the bitmap's own header says 24 wide and 48 high, twice
         // its side as usual for an icon.
         WriteBytes(l / "icon.ico", Ico({{16, IconBitmap(16)}, {32, IconBitmap(24)}}));
       },
       {"icon.ico: the file is damaged or cut short: an image is not of the size its directory gives; the icon is "
        "an ICO file that holds a 16 x 16 and a 32 x 32 image (bitmaps or PNG), as icon editors save it"}},
      {"an icon whose image is neither bitmap nor PNG",
       [](const fs::path& l) {
         // The 66 bytes lie where the directory says and are as long as it says, which leaves the
         // kind of image as the only thing to refuse.
         WriteBytes(l / "icon.ico", Ico({{16, IconBitmap(16)}, {32, "GIF89a" + std::string(60, '\0')}}));
       },
       {"icon.ico: the file is damaged or cut short: an image is neither a bitmap nor a PNG; the icon is an ICO "
        "file that holds a 16 x 16 and a 32 x 32 image (bitmaps or PNG), as icon editors save it"}},
      {"a welcome text of 0 bytes",
       [](const fs::path& l) { WriteBytes(l / "welcome.txt", ""); },
       {"welcome.txt: the file is empty; take it out for the standard welcome text"}},
      // The packer reports in UTF-8, whatever the file's encoding.
      {"a package name outside ASCII, in ANSI",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=orx-qal", "name=orx-\xE9\x96"); },
       {"livery.cfg, [package] name: the package name \"orx-\xC3\xA9\xE2\x80\x93\" may hold only ASCII letters, "
        "digits, blanks and - _ ( ) + , ; = ! # & ' @ $ % ~"}},
      {"a letter Windows-1252 lacks, in UTF-8",
       [](const fs::path& l) { Edit(l / "livery.cfg", "name=Quell Air", "name=Kvet\xC5\x99ina Air"); },
       {"livery.cfg, line 20: the character U+0159 '\xC5\x99' is not in Windows-1252, the code page of the "
        "simulator's files; put another in its place"}},
      {"a sign beyond the first 65536, in UTF-16",
       [](const fs::path& l) { WriteBytes(l / "welcome.txt", std::string("\xFF\xFEH\0i\0\n\0\x3D\xD8\x00\xDE", 12)); },
       {"welcome.txt, line 2: the character U+1F600 '\xF0\x9F\x98\x80' is not in Windows-1252, the code page of the "
        "simulator's files; put another in its place"}},
      {"a control character of Unicode, in UTF-8",
       [](const fs::path& l) { WriteBytes(l / "welcome.txt", "caf\xC3\xA9 \xC2\x81"); },
       {"welcome.txt, line 1: the character U+0081 is not in Windows-1252, the code page of the simulator's files; "
        "put another in its place"}},
      {"a description with the mark of UTF-8 and other bytes",
       [](const fs::path& l) {
         // 0xC5 opens a two-byte UTF-8 character, but the "l" after it cannot continue one.
         // Without the mark the same bytes would be taken as ANSI; with it the file contradicts
         // itself and is refused.
         WriteBytes(l / "livery.cfg", "\xEF\xBB\xBF" + ReadBytes(l / "livery.cfg") + "\xC5lesund");
       },
       {"livery.cfg: begins with the mark of UTF-8 but is not UTF-8 text; save it again as UTF-8 or ANSI"}},
      {"a welcome text with the mark of UTF-16 and an odd length",
       [](const fs::path& l) { WriteBytes(l / "welcome.txt", std::string("\xFF\xFEW\0e", 5)); },
       {"welcome.txt: begins with the mark of UTF-16 but is not UTF-16 text; save it again as UTF-8 or ANSI"}},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Skipped, as the file could not be made there under that name and the expected message would
    // never come.
    if (!c.windows_can_hold_it) continue;
#endif
    // A new folder and a new copy for each case, so that what one case spoils cannot show in the
    // next.
    ScratchFolder scratch;
    const fs::path livery = CopyOfSample();
    c.spoil(livery);
    const LiveryFolder folder = ReadLiveryFolder(livery);
    EXPECT_EQ(folder.errors, c.errors) << c.name;
  }
}

// UTF-16 code units of `text`, little or big end first.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string out;
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

// Every form an editor saves in gives the Windows-1252 bytes that the
// simulator and the welcome window read; text that is not UTF-8 is taken
// as the ANSI bytes it is.
TEST(LiveryFolder, TheAuthorsTextIsTakenInWindows1252) {
  // The dash and the euro sign matter most here: Windows-1252 has them at 0x96 and 0x80, while
  // keeping just the low byte of U+2013 and U+20AC would give 0x13 and 0xAC.
  const std::u16string_view wide = u"\u00C5lesund \u2013 \u00F8y \u20AC caf\u00E9";
  // `letters` is the test text already in the form's encoding. `wide` says that the ASCII text
  // around it has to be turned into UTF-16 as well, or the file would mix two encodings.
  struct Case {
    const char* form;
    std::string mark, letters;
    bool wide = false, big_endian = false;
  };
  const std::vector<Case> cases = {
      {"ANSI", "", "\xC5lesund \x96 \xF8y \x80 caf\xE9"},
      {"UTF-8 without a mark", "", "\xC3\x85lesund \xE2\x80\x93 \xC3\xB8y \xE2\x82\xAC caf\xC3\xA9"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF", "\xC3\x85lesund \xE2\x80\x93 \xC3\xB8y \xE2\x82\xAC caf\xC3\xA9"},
      {"UTF-16 with its mark, little end first", "\xFF\xFE", Utf16(wide, false), true},
      {"UTF-16 with its mark, big end first", "\xFE\xFF", Utf16(wide, true), true, true},
  };
  // A hex escape takes in all hex digits that follow it. These literals work because "l", "y" and
  // the blank are none; a letter from a to f after an escape would need the string split there.
  const std::string expected = "\xC5lesund \x96 \xF8y \x80 caf\xE9";
  const std::string sample = ReadBytes(kSample / "livery.cfg");
  // The search includes the line feed, but the 15 leaves it out, so it stays in the part after the
  // name. The sample must therefore have plain line feeds.
  const size_t name_at = sample.find("Quell Air Lines\n"), name_end = name_at + 15;
  ASSERT_NE(name_at, std::string::npos);
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const fs::path livery = CopyOfSample();
    // Widens byte by byte, which is right for ASCII only, so the sample description must hold
    // nothing else. `letters` must not pass through here, being encoded already.
    auto encode = [&](const std::string& ascii) {
      return c.wide ? Utf16(std::u16string(ascii.begin(), ascii.end()), c.big_endian) : ascii;
    };
    // Puts the letters in two places: as the variation's name, and as a new last line of the
    // description text. The second works because the sample ends with a line break inside the
    // section that takes the line keys.
    WriteBytes(livery / "livery.cfg", c.mark + encode(sample.substr(0, name_at)) + c.letters +
                                          encode(sample.substr(name_end) + "line8=") + c.letters + encode("\n"));
    WriteBytes(livery / "welcome.txt", c.mark + c.letters + encode("\r\n{variation}\r\n"));
    const LiveryFolder folder = ReadLiveryFolder(livery);
    EXPECT_EQ(folder.errors, std::vector<std::string>{}) << c.form;
    EXPECT_EQ(folder.values.variation, expected) << c.form;
    EXPECT_EQ(folder.values.description_lines.back(), expected) << c.form;
    // The description comes back without its mark and in Windows-1252, with every other byte of
    // the sample unchanged.
    EXPECT_EQ(folder.description,
              sample.substr(0, name_at) + expected + sample.substr(name_end) + "line8=" + expected + "\n")
        << c.form;
    // {variation} is still there: the reader checks such names but leaves them in the text it
    // returns.
    EXPECT_EQ(folder.welcome, expected + "\r\n{variation}\r\n") << c.form;
  }
}

// The emblem may be stored bottom up or top down, in any of the bit
// counts LoadImage takes; the icon's images as bitmaps or PNG, more sizes
// beside the two it needs.
TEST(LiveryFolder, AnAuthorsEmblemAndIconAreTaken) {
  ScratchFolder scratch;
  const fs::path livery = CopyOfSample();
  // Each emblem is tried with each icon, eight readings in all. One scratch folder will do,
  // because both files are overwritten every time.
  for (const std::string& emblem : {Bmp(103, 84, 4), Bmp(103, -84, 24), Bmp(103, 84, 32), Bmp(103, 84, 1)}) {
    // The second icon lists 256 first and 32 before 16, so the images needed are found wherever
    // they stand in the directory.
    for (const std::string& icon : {Ico({{16, IconBitmap(16)}, {32, IconBitmap(32)}}),
                                    Ico({{0, IconPng(256)}, {32, IconPng(32)}, {16, IconPng(16)}})}) {
      WriteBytes(livery / "emblem.bmp", emblem);
      WriteBytes(livery / "icon.ico", icon);
      const LiveryFolder folder = ReadLiveryFolder(livery);
      EXPECT_EQ(folder.errors, std::vector<std::string>{});
      // Both files must come back byte for byte, not converted or rebuilt.
      EXPECT_EQ(folder.emblem, emblem);
      EXPECT_EQ(folder.icon, icon);
    }
  }
}

TEST(LiveryFolder, AWholeDdsIsTaken) {
  ScratchFolder scratch;
  const fs::path livery = CopyOfSample();
  // Exactly the length the header gives, 128 + 2048; the same header with 2000 bytes is refused
  // above.
  WriteBytes(livery / "texture" / "orvex_t.dds", Dds(2176));
  EXPECT_EQ(ReadLiveryFolder(livery).errors, std::vector<std::string>{});
}

}  // namespace
