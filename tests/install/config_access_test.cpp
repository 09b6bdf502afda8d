// The same operations on the same files through every backend of the build:
// natively our reader and writer, under Wine also the profile functions.
// Values must agree everywhere. Bytes must agree too, except where Wine's
// profile functions rewrite the whole file in their own form: they drop
// blank lines and blanks around names and values, and end every line with
// CR LF. Ours keeps every byte it has no reason to change, so those cases
// carry Wine's result separately, with the reason.
#include "install/config_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/install/config_test_support.h"

namespace {

using config_test::ReadBytes;
using config_test::ScratchFolder;
using config_test::WriteBytes;

// One step of a case. The steps run in order on one open access, so a Read placed after a Write
// expects the written value. A Read that expects "" passes for an absent key as well as for an
// empty one, because the test gives "" as the default.
struct Op {
  enum Kind { Read, Has, Write } kind;
  std::string section, key, value;  // for Read the expected value
  bool present = false;             // for Has
};
Op Read(std::string s, std::string k, std::string expected) { return {Op::Read, s, k, expected}; }
// The two empty strings fill key and value, since the members are set by position and present
// comes last.
Op Has(std::string s, bool present) { return {Op::Has, s, "", "", present}; }
Op Write(std::string s, std::string k, std::string v) { return {Op::Write, s, k, v}; }

// A file's starting bytes, the steps taken on it and the bytes it must end with. An unset file
// differs from an empty string: with the first nothing is written to disk, and the backend meets a
// missing file.
struct Case {
  const char* name;
  std::optional<std::string> file;  // nothing: no file at all
  std::vector<Op> ops;
  // Cases that only read list their starting bytes here again, which checks that reading and the
  // closing UpdateFile change nothing.
  std::string after;                           // the bytes our backend leaves
  std::optional<std::string> wine_after = {};  // where Wine's profile functions leave others
};

// Longer than the 2047 characters a read returns, so the case that uses it sees the cut in the
// value but all 3000 characters still in the file.
const std::string kLong(3000, 'v');

// The table both backends are held to, built once on the first call. To follow a case, take the
// section that stands twice: y is first read as "" because the search stops at the first [a],
// which has only x; the write then adds y=3 below x=1, and y=2 under [A] stays as it was.
const std::vector<Case>& Cases() {
  // Strings with NUL bytes inside carry an explicit length, since a plain literal would end at the
  // first NUL. The UTF-16LE file has 2 bytes of mark and 10 characters of 2 bytes, 22 in all;
  // three more lines of 5 characters bring it to 52. Digits are written as \x31 and the like
  // because a digit straight after \0 would become part of that octal escape.
  static const std::vector<Case> cases{
      {"blanks around names and values",
       "[ fltsim.0 ]\r\n  sim  =  Orvex  \r\n",
       {Read("fltsim.0", "sim", "Orvex"), Read(" FLTSIM.0 ", "SIM ", "Orvex"), Has("fltsim.0", true)},
       "[ fltsim.0 ]\r\n  sim  =  Orvex  \r\n"},
      {"quotes around values",
       "[a]\r\nd=\"Quell Air Lines\"\r\ns='x y'\r\nhalf=\"x\r\nmixed=\"x'\r\none=\"\r\n",
       {Read("a", "d", "Quell Air Lines"), Read("a", "s", "x y"), Read("a", "half", "\"x"), Read("a", "mixed", "\"x'"),
        Read("a", "one", "\"")},
       "[a]\r\nd=\"Quell Air Lines\"\r\ns='x y'\r\nhalf=\"x\r\nmixed=\"x'\r\none=\"\r\n"},
      {"comments and lines without equals sign are no keys",
       "[a]\r\n;x=1\r\n[b]\r\njustname\r\n[c]\r\nk=\r\n",
       {Has("a", false), Read("a", "x", ""), Has("b", false), Read("b", "justname", ""), Has("c", true)},
       "[a]\r\n;x=1\r\n[b]\r\njustname\r\n[c]\r\nk=\r\n"},
      {"header without keys is absent",
       "[fltsim.1]\r\n[fltsim.2]\r\nui_variation=X\r\n",
       {Has("fltsim.1", false), Has("fltsim.2", true), Has("fltsim.3", false)},
       "[fltsim.1]\r\n[fltsim.2]\r\nui_variation=X\r\n"},
      {"values cut at 2047 characters",
       "[a]\r\nv=" + kLong + "\r\n",
       {Read("a", "v", kLong.substr(0, 2047))},
       "[a]\r\nv=" + kLong + "\r\n"},
      {"LF, lone CR and no break at the end",
       "[a]\nx=1\ry=2\r\nz=3",
       {Read("a", "x", "1"), Read("a", "y", "2"), Read("a", "z", "3")},
       "[a]\nx=1\ry=2\r\nz=3"},
      {"NUL ends a value, Ctrl-Z is a blank",
       std::string("[a]\r\nn=x\0y\r\nz=1\x1a\r\n", 19),
       {Read("a", "n", "x"), Read("a", "z", "1")},
       std::string("[a]\r\nn=x\0y\r\nz=1\x1a\r\n", 19)},
      {"the header's last bracket ends the name; no bracket, no header",
       "[a]b]\r\nk=1\r\n[c\r\nm=2\r\n",
       {Read("a]b", "k", "1"), Read("a]b", "m", "2"), Has("c", false)},
       "[a]b]\r\nk=1\r\n[c\r\nm=2\r\n"},
      {"a section twice: the first one counts, and takes the write",
       "[a]\r\nx=1\r\n[A]\r\ny=2\r\n",
       {Read("a", "y", ""), Write("a", "y", "3"), Read("a", "y", "3")},
       "[a]\r\nx=1\r\ny=3\r\n[A]\r\ny=2\r\n"},
      {"a header twice, the first without keys",
       "[a]\r\n[a]\r\ny=2\r\n",
       {Has("a", false), Read("a", "y", "")},
       "[a]\r\n[a]\r\ny=2\r\n"},
      {"new section at the end",
       "[fltsim.0]\r\nsim=Orvex\r\n",
       {Write("fltsim.1", "title", "X"), Write("fltsim.1", "model", ""), Read("fltsim.1", "title", "X"),
        Has("fltsim.1", true)},
       "[fltsim.0]\r\nsim=Orvex\r\n[fltsim.1]\r\ntitle=X\r\nmodel=\r\n"},
      {"new section after a last line without break",
       "[fltsim.0]\r\nsim=Orvex",
       {Write("fltsim.1", "title", "X")},
       "[fltsim.0]\r\nsim=Orvex\r\n[fltsim.1]\r\ntitle=X\r\n"},
      {"new section after blank lines",
       "[fltsim.0]\r\nsim=Orvex\r\n\r\n",
       {Write("fltsim.1", "title", "X")},
       "[fltsim.0]\r\nsim=Orvex\r\n\r\n[fltsim.1]\r\ntitle=X\r\n",
       "[fltsim.0]\r\nsim=Orvex\r\n[fltsim.1]\r\ntitle=X\r\n"},
      {"new key after the section's last line, before the blank line",
       "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n",
       {Write("A", "z", "3"), Read("a", "z", "3")},
       "[a]\r\nx=1\r\n; note\r\nz=3\r\n\r\n[b]\r\ny=2\r\n",
       "[a]\r\nx=1\r\n; note\r\nz=3\r\n[b]\r\ny=2\r\n"},
      {"replaced key takes the file's spelling of its name",
       "[a]\r\n  X = 1 \r\n[b]\r\ny=2\r\n",
       {Write("a", "x", "9"), Read("a", "x", "9")},
       "[a]\r\nX=9\r\n[b]\r\ny=2\r\n"},
      {"LF file keeps its line ends",
       "[a]\nx=1\n\n[b]\ny=2\n",
       {Write("b", "z", "3"), Write("c", "k", "v")},
       "[a]\nx=1\n\n[b]\ny=2\nz=3\n[c]\nk=v\n",
       "[a]\r\nx=1\r\n[b]\r\ny=2\r\nz=3\r\n[c]\r\nk=v\r\n"},
      {"the same raw value leaves the file alone", "[a]\nx = 1 \n", {Write("a", "x", "1")}, "[a]\nx = 1 \n"},
      {"a quoted value is replaced by the bare one", "[a]\r\nx=\"1\"\r\n", {Write("a", "x", "1")}, "[a]\r\nx=1\r\n"},
      {"a value with CR LF is stored as it is and reads back without it",
       "[a]\r\nx=1\r\n",
       {Write("a", "d", "v\r\n"), Read("a", "d", "v")},
       "[a]\r\nx=1\r\nd=v\r\n\r\n"},
      {"empty value and leading blanks of a value",
       "[a]\r\nx=1\r\n",
       {Write("a", "e", ""), Write("a", "l", "  lead"), Read("a", "e", ""), Read("a", "l", "lead"), Has("a", true)},
       "[a]\r\nx=1\r\ne=\r\nl=lead\r\n"},
      {"no file: the first write makes it",
       std::nullopt,
       {Read("a", "y", ""), Has("a", false), Write("a", "y", "2"), Read("a", "y", "2")},
       "[a]\r\ny=2\r\n"},
      {"UTF-16LE with its byte-order mark, read and written as UTF-16LE",
       std::string("\xFF\xFE[\0a\0]\0\r\0\n\0x\0=\0\x31\0\r\0\n\0", 22),
       {Read("a", "x", "1"), Write("a", "y", "2"), Write("b", "z", "3"), Read("a", "y", "2")},
       std::string("\xFF\xFE[\0a\0]\0\r\0\n\0x\0=\0\x31\0\r\0\n\0y\0=\0\x32\0\r\0\n\0"
                   "[\0b\0]\0\r\0\n\0z\0=\0\x33\0\r\0\n\0",
                   52)},
      {"UTF-8 with its byte-order mark keeps the mark",
       "\xEF\xBB\xBF[a]\r\nx=1\r\n",
       {Read("a", "x", "1"), Write("a", "x", "2")},
       "\xEF\xBB\xBF[a]\r\nx=2\r\n"},
  };
  return cases;
}

// Makes line ends and other unprintable bytes visible in a failed comparison: CR LF shows as \r\n,
// and byte 0xfe as \xfe, from its halves 15 and 14.
std::string Show(const std::string& bytes) {
  std::string out;
  // The bytes must be taken unsigned: where char is signed, 0xfe would be negative and its shifted
  // half would index before the digit string.
  for (unsigned char c : bytes) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c > 0x7e)
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else
      out += static_cast<char>(c);
  }
  return out;
}

// Runs each case on each backend from a fresh folder, so no file is carried over from one case to
// the next.
TEST(ConfigAccess, SameValuesAndBytesOnEveryBackend) {
  for (const auto& backend : config_test::Backends()) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      ScratchFolder folder;
      if (c.file) WriteBytes("Aircraft.cfg", *c.file);
      auto ini = backend.open(".\\Aircraft.cfg");
      for (const Op& op : c.ops) {
        switch (op.kind) {
          case Op::Read:
            // Each value is looked up twice, directly and through the parsed whole file, and the
            // two ways must agree. value_or("") turns a missing key into the same "" that the
            // direct read gets as its default.
            EXPECT_EQ(ini->ReadString(op.section, op.key, ""), op.value) << op.section << "/" << op.key;
            EXPECT_EQ(ini->ReadWholeFile().Read(op.section, op.key).value_or(""), op.value) << "whole file";
            break;
          case Op::Has:
            // A header alone does not count: in a file of [fltsim.1] followed directly by
            // [fltsim.2] and its key, fltsim.1 must come out as absent in both ways of asking.
            EXPECT_EQ(ini->SectionExists(op.section), op.present) << op.section;
            EXPECT_EQ(ini->ReadWholeFile().HasKeys(op.section), op.present) << "whole file";
            break;
          case Op::Write:
            // Not released here. Reads later in the same case come before UpdateFile and must
            // still see this value.
            ini->WriteString(op.section, op.key, op.value);
            break;
        }
      }
      // The bytes are compared after this release, so what counts is the final file, not its state
      // between the steps.
      ini->UpdateFile();
      // Any backend not named "portable" is held to wine_after where the case has one, and
      // otherwise to the same bytes as ours. The LF case, for one, expects CR LF throughout and no
      // blank line from it.
      const bool wine = std::string(backend.name) != "portable";
      EXPECT_EQ(Show(ReadBytes("Aircraft.cfg")), Show(wine && c.wine_after ? *c.wine_after : c.after));
    }
  }
}

// Tells an empty value from an absent one, which the table cannot do with its "" default. The key
// that is there without a value gives "", while a missing key and a missing section both give
// "def". Nothing is written, so one file serves all backends.
TEST(ConfigAccess, ReadDefaultOnlyWhenAbsent) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", "[a]\r\nempty=\r\n");
  for (const auto& backend : config_test::Backends()) {
    SCOPED_TRACE(backend.name);
    auto ini = backend.open(".\\Aircraft.cfg");
    EXPECT_EQ(ini->ReadString("a", "empty", "def"), "");
    EXPECT_EQ(ini->ReadString("a", "missing", "def"), "def");
    EXPECT_EQ(ini->ReadString("none", "x", "def"), "def");
    // The name comes back exactly as it was passed to open, with its folder part and backslash.
    EXPECT_EQ(ini->FileName(), ".\\Aircraft.cfg");
  }
}

// The file changes under an open access: same size, then gone. Our reader
// keeps a parse of the file, and must notice both at once.
TEST(ConfigAccess, EveryReadSeesTheFileOfThatMoment) {
  for (const auto& backend : config_test::Backends()) {
    SCOPED_TRACE(backend.name);
    // Made anew for each backend, as the test ends by deleting the file.
    ScratchFolder folder;
    WriteBytes("Aircraft.cfg", "[a]\r\nx=1\r\n");
    auto ini = backend.open(".\\Aircraft.cfg");
    EXPECT_EQ(ini->ReadString("a", "x", ""), "1");
    // Both versions are 10 bytes long, so the size cannot give the change away.
    WriteBytes("Aircraft.cfg", "[a]\r\nx=2\r\n");
    EXPECT_EQ(ini->ReadString("a", "x", ""), "2");
    // This write is followed by no UpdateFile. The file is then replaced from outside, and x must
    // come from the new bytes, 4 and not 2.
    ini->WriteString("a", "y", "3");
    WriteBytes("Aircraft.cfg", "[a]\r\nx=4\r\ny=5\r\n");
    EXPECT_EQ(ini->ReadString("a", "x", ""), "4");
    WriteBytes("Aircraft.cfg", "[a]\r\nx=6\r\ny=7\r\n");
    // Expects 7, not the 3 written through the access above: bytes put into the file later win
    // over that earlier write. The whole-file way is asked first here, so it has to notice the
    // change by itself and not lean on a ReadString before it.
    EXPECT_EQ(ini->ReadWholeFile().Read("a", "y"), "7");
    EXPECT_EQ(ini->ReadWholeFile().Read("a", "x"), "6");
    std::filesystem::remove("Aircraft.cfg");
    // A file that has gone reads as one without keys: the default comes back, no exception is
    // expected, and neither the last parse nor the earlier write of y may bring section a back.
    EXPECT_EQ(ini->ReadString("a", "x", ""), "");
    EXPECT_FALSE(ini->SectionExists("a"));
    EXPECT_FALSE(ini->ReadWholeFile().HasKeys("a"));
  }
}

}  // namespace
